// tarnix-desktop's command line, on the built program: the standard options, and
// --service pointing the client at a service unless TARNIX_BASE_URL does.

#include "app_version.h"
#include "test_http_server.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Both the replies set on the test services and the check of the received request use this path,
// so they cannot drift apart.
const QByteArray feedPath = "/tarnix-desktop/tarnix-desktop-appcast/";

} // namespace

// Runs the real executable as a child process, because exit codes, console output and the
// environment's influence can't be observed from inside the test.
class TestCommandLine : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;

    // The program on the offscreen platform, away from this machine's preferences,
    // keyring and Tarnix variables.
    void start(QProcess &process, const QStringList &arguments, const QString &baseUrl = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // keys() returns a copy, so removing entries during the loop is sound. Every inherited
        // variable with this prefix goes, or a developer's own setting could override what a test
        // passes.
        for (const QString &name : environment.keys()) {
            if (name.startsWith(u"TARNIX_"))
                environment.remove(name);
        }
        // Without a session bus address the child does not inherit a way to the desktop's keyring
        // service.
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", m_home.path());
        // Left unset when empty, so the child sees a missing variable and not an empty one.
        if (!baseUrl.isEmpty())
            environment.insert("TARNIX_BASE_URL", baseUrl);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TARNIX_DESKTOP_PATH), arguments);
    }

private slots:
    // A temporary folder that could not be created would leave the child without its own
    // configuration folder, so the run stops here.
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void answersAndEnds_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutText");
        QTest::addColumn<QString>("stderrText");
        // The string literals are joined at compile time, so the expected text follows the version
        // that was built.
        QTest::newRow("version") << QStringList{"--version"} << 0
                                 << QStringLiteral("tarnix-desktop " TARNIX_VERSION "\n") << QString();
        QTest::newRow("help names the service option and which source wins")
            << QStringList{"--help"} << 0 << "the variable wins when both are given" << QString();
        QTest::newRow("help says where the developer log goes")
            << QStringList{"--help"} << 0 << "The developer log goes to the standard error" << QString();
        // Usage errors are expected to end with code 1 and a message on the standard error, while
        // version and help end with 0 and write to the standard output.
        QTest::newRow("unknown option") << QStringList{"--no-such-option"} << 1 << QString()
                                        << "Unknown option 'no-such-option'";
        QTest::newRow("service without an address")
            << QStringList{"--service"} << 1 << QString() << "Missing value after '--service'";
        QTest::newRow("service that is no web address") << QStringList{"--service", "ftp://127.0.0.1"} << 1 << QString()
                                                        << "--service needs an http:// or https:// address";
    }

    void answersAndEnds()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutText);
        QFETCH(QString, stderrText);
        QProcess process;
        start(process, arguments);
        // Starting a process is asynchronous; the exit code and the full output are available once
        // it has finished, for which it gets 30 seconds.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        // Qt writes a window program's console text with the system's line ends.
        const QString out = QString::fromUtf8(process.readAllStandardOutput()).replace("\r\n", "\n");
        const QString err = QString::fromUtf8(process.readAllStandardError()).replace("\r\n", "\n");
        // contains() is true for an empty text, so a row that leaves one column empty makes no
        // claim about that stream. The actual output is printed on failure.
        QVERIFY2(out.contains(stdoutText), qPrintable(out));
        QVERIFY2(err.contains(stderrText), qPrintable(err));
    }

    void serviceOption_pointsTheClientAtTheService_unlessTheVariableDoes_data()
    {
        QTest::addColumn<bool>("variableSet");
        QTest::newRow("option alone") << false;
        QTest::newRow("option and variable") << true;
    }

    void serviceOption_pointsTheClientAtTheService_unlessTheVariableDoes()
    {
        QFETCH(bool, variableSet);
        TestHttpServer optionService;
        TestHttpServer variableService;
        // Both services can answer the feed request, so a client that asks the wrong one is
        // noticed by its request and not by a failed connection.
        for (TestHttpServer *service : {&optionService, &variableService})
            service->setReply("GET", feedPath, {.body = "<rss/>", .contentType = "application/xml"});
        QProcess process;
        // The option is given in both rows; the second row also sets the variable, which then has
        // to win.
        start(process, {"--service", optionService.address()}, variableSet ? variableService.address() : QString());

        // The update check's feed is the first request the client makes.
        TestHttpServer &asked = variableSet ? variableService : optionService;
        TestHttpServer &other = variableSet ? optionService : variableService;
        // The client runs on its own, so the test keeps polling, with events processed in between,
        // until a request arrives or 30 seconds pass.
        QTRY_VERIFY_WITH_TIMEOUT(!asked.requests().isEmpty(), 30000);
        // The program would stay open at its window, so it is ended by force. Waiting for its end
        // comes before the last check, so no late request can slip in after it.
        process.kill();
        process.waitForFinished();
        QCOMPARE(asked.requests().first().target, feedPath);
        QVERIFY(other.requests().isEmpty());
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
