// Runs the Linux programs that the tests of the Windows build need, which run
// under Wine and cannot start a Linux program themselves: the test sshd of the
// tunnel tests, and git. Prints "port N" once it listens on 127.0.0.1; each
// connection asks, one line at a time:
//   start ALLOW_FORWARDING(0|1) GATEWAY_PORTS  ->  ready PORT FINGERPRINT | failed
//   log                                        ->  log BASE64
//   end (ends the server's client connections) ->  ok
//   password                                   ->  password BASE64
//   unavailable                                ->  reason BASE64 (empty: available)
//   git FOLDER ARGUMENT...  (each BASE64)      ->  exit CODE OUTPUT ERRORS (BASE64) | failed
// and the server it started stops when the connection ends.

#include "test_sshd.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <memory>

namespace {

// git in `words`' folder with their arguments, with nothing on its input.
QByteArray runGit(const QList<QByteArray> &words)
{
    QStringList arguments;
    for (const QByteArray &word : words.mid(2))
        arguments.append(QString::fromUtf8(QByteArray::fromBase64(word)));
    QProcess git;
    git.setWorkingDirectory(QString::fromUtf8(QByteArray::fromBase64(words.at(1))));
    git.setStandardInputFile(QProcess::nullDevice());
    git.start(QStringLiteral("git"), arguments);
    if (!git.waitForFinished(60000) || git.exitStatus() != QProcess::NormalExit)
        return "failed";
    return "exit " + QByteArray::number(git.exitCode()) + ' ' + git.readAllStandardOutput().toBase64() + ' '
           + git.readAllStandardError().toBase64();
}

QByteArray answer(const QByteArray &request, std::unique_ptr<TestSshd> &sshd)
{
    // Only the line end goes: an empty last word (base64 of nothing) stays a word.
    const QList<QByteArray> words = QByteArray(request).replace('\n', "").split(' ');
    const QByteArray &command = words.first();
    if (command == "start" && words.size() == 3 && !sshd) {
        sshd = std::make_unique<TestSshd>(
            TestSshd::Options{.allowForwarding = words.at(1) == "1", .gatewayPorts = QString::fromUtf8(words.at(2))});
        if (!sshd->isRunning())
            return "failed";
        return "ready " + QByteArray::number(sshd->port()) + ' ' + sshd->hostKeyFingerprint().toUtf8();
    }
    if (command == "log")
        return "log " + (sshd ? sshd->log().toBase64() : QByteArray());
    if (command == "end") {
        if (sshd)
            sshd->endConnections();
        return "ok";
    }
    if (command == "git" && words.size() >= 2)
        return runGit(words);
    if (command == "password")
        return "password " + TestSshd::password().toUtf8().toBase64();
    if (command == "unavailable")
        return "reason " + TestSshd::unavailableReason().toUtf8().toBase64();
    return "unknown";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket *connection = server.nextPendingConnection()) {
            auto sshd = std::make_shared<std::unique_ptr<TestSshd>>();
            QObject::connect(connection, &QTcpSocket::readyRead, connection, [connection, sshd] {
                while (connection->canReadLine())
                    connection->write(answer(connection->readLine(), *sshd) + '\n');
            });
            QObject::connect(connection, &QTcpSocket::disconnected, connection, [connection, sshd] {
                sshd->reset();
                connection->deleteLater();
            });
        }
    });
    std::printf("port %d\n", server.serverPort());
    std::fflush(stdout);
    return QCoreApplication::exec();
}
