// Uploads over TLS, to a loopback server with a certificate that the test makes
// (with the openssl program) and trusts only once it says so.

#include "app/setup_locator.h"
#include "commons/http/api_request.h"
#include "commons/locator.h"
#include "user/token_model.h"

#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

namespace {

// Takes each request whole, by its Content-Length, and answers 201 with the size of its body.
class TlsSink : public QSslServer {
public:
    explicit TlsSink(const QSslConfiguration &configuration)
    {
        setSslConfiguration(configuration);
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
        listen(QHostAddress::LocalHost);
    }

    QList<qint64> bodySizes;

private:
    void serve(QTcpSocket *socket)
    {
        auto head = std::make_shared<QByteArray>();
        auto body = std::make_shared<qint64>(-1);
        auto expected = std::make_shared<qint64>(0);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head, body, expected] {
            const QByteArray received = socket->readAll();
            if (*body < 0) {
                *head += received;
                const qsizetype end = head->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const qsizetype length = head->toLower().indexOf("content-length:");
                *expected = head->mid(length + 15, head->indexOf('\r', length) - length - 15).trimmed().toLongLong();
                *body = head->size() - end - 4;
            } else {
                *body += received.size();
            }
            if (*body < *expected)
                return;
            bodySizes.append(*body);
            const QByteArray answer = "{\"received\":" + QByteArray::number(*body) + '}';
            socket->write("HTTP/1.1 201 Created\r\nContent-Length: " + QByteArray::number(answer.size()) + "\r\n\r\n"
                          + answer);
            socket->disconnectFromHost();
        });
    }
};

} // namespace

class TestUploadTls : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;

private slots:
    void upload_overTls_goesWhole_toATrustedServerOnly()
    {
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                  m_folder.filePath("key.pem"), "-out", m_folder.filePath("cert.pem")});
        if (!openssl.waitForFinished(60'000) || openssl.exitCode() != 0)
            QSKIP("the openssl program cannot make a certificate here");
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(m_folder.filePath("cert.pem"));
        QFile keyFile(m_folder.filePath("key.pem"));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        QSslConfiguration serverConfiguration = QSslConfiguration::defaultConfiguration();
        serverConfiguration.setLocalCertificate(certificates.value(0));
        serverConfiguration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        TlsSink sink(serverConfiguration);
        QVERIFY(sink.isListening());

        qputenv("TARNIX_API_URL", "https://127.0.0.1:" + QByteArray::number(sink.serverPort()));
        setupLocator();
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{QStringLiteral("token")}));
        QTemporaryFile archive;
        QVERIFY(archive.open());
        QVERIFY(archive.resize(8 * 1024 * 1024)); // sparse: no disk space used
        const auto upload = [&](UploadMonitor *monitor) {
            return QCoro::waitFor(APIRequest::multiPartRequest(
                QStringLiteral("api/v1/builds/"), {{QStringLiteral("source"), archive.fileName()}}, {}, monitor));
        };

        const auto untrusted = upload(nullptr);
        QVERIFY(untrusted.error);
        QCOMPARE(untrusted.errorType, std::optional(APIErrors::socketError));
        QVERIFY(sink.bodySizes.isEmpty());

        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificates(certificates);
        QSslConfiguration::setDefaultConfiguration(trusting);
        UploadMonitor monitor;
        qint64 lastReport = 0;
        connect(&monitor, &UploadMonitor::progressed, this, [&lastReport](qint64 sent, qint64) { lastReport = sent; });
        const auto trusted = upload(&monitor);

        QVERIFY(!trusted.error);
        QCOMPARE(sink.bodySizes.size(), 1);
        QVERIFY(sink.bodySizes.first() > archive.size());
        QCOMPARE(trusted.data->toObject().value("received").toInteger(), sink.bodySizes.first());
        QCOMPARE(lastReport, sink.bodySizes.first());
    }
};

QTEST_GUILESS_MAIN(TestUploadTls)
#include "tst_upload_tls.moc"
