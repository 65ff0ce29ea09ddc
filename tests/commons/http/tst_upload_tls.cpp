// Requests over TLS and through a proxy, to loopback servers with certificates
// that the test makes (with the openssl program) and trusts only once it says so.

#include "app/setup_locator.h"
#include "commons/http/api_request.h"
#include "commons/http/multipart_body.h"
#include "commons/http/upload_connection.h"
#include "commons/locator.h"
#include "connect_proxy.h"
#include "user/token_model.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

namespace {

// A host name that the system's proxy settings do not pass over, as they pass
// over loopback addresses; only the test proxy knows where it leads.
const QString proxiedHost = QStringLiteral("tarnix.test");

// A certificate with its key, as a server presents it.
struct ServerIdentity {
    // Self-signed, so a test that adds it to the trusted authorities makes the server that
    // presents it trusted.
    QSslCertificate certificate;
    QSslConfiguration configuration;
};

// Made with the openssl program for the names in `subjectAltName`; none when it cannot run here.
std::optional<ServerIdentity> makeIdentity(const QTemporaryDir &folder, const QString &name,
                                           const QString &subjectAltName)
{
    // Both files are named after the identity, so two identities can share a folder without
    // overwriting each other.
    const QString keyPath = folder.filePath(name + ".key");
    const QString certificatePath = folder.filePath(name + ".pem");
    QProcess openssl;
    // The -x509 option makes a self-signed certificate instead of a signing request, and -nodes
    // leaves the key without a passphrase, so that it can be read below without one.
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=" + name, "-addext",
                   "subjectAltName=" + subjectAltName, "-keyout", keyPath, "-out", certificatePath});
    // The wait also fails when the program could not be started, so a system without openssl ends
    // here too.
    if (!openssl.waitForFinished(60'000) || openssl.exitCode() != 0)
        return std::nullopt;
    QFile key(keyPath);
    if (!key.open(QIODevice::ReadOnly))
        return std::nullopt;
    // value(0) gives a null certificate when the file holds none, where indexing an empty list
    // would be invalid.
    ServerIdentity identity{QSslCertificate::fromPath(certificatePath).value(0),
                            QSslConfiguration::defaultConfiguration()};
    identity.configuration.setLocalCertificate(identity.certificate);
    identity.configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
    return identity;
}

// Takes each request whole, by its Content-Length, and answers 201 with the size
// of its body; over TLS with the identity given, else in the clear.
class UploadSink : public QObject {
public:
    // A QSslServer is a QTcpServer, so everything after the choice is the same for both kinds. A
    // null identity means a server in the clear.
    explicit UploadSink(const ServerIdentity *identity)
    {
        if (identity) {
            auto *tls = new QSslServer(this);
            tls->setSslConfiguration(identity->configuration);
            m_server = tls;
        } else {
            m_server = new QTcpServer(this);
        }
        // With a QSslServer this signal comes once the encryption is set up, unlike newConnection.
        // The loop takes every connection waiting, as one signal may find several.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                serve(socket);
        });
        // No port is named, so the system picks a free one, which port() then tells.
        m_server->listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return m_server->serverPort(); }
    // Applies to the connections that come next.
    void present(const ServerIdentity &identity)
    {
        // The cast holds only for a sink built with an identity; one in the clear has a plain
        // QTcpServer here.
        static_cast<QSslServer *>(m_server)->setSslConfiguration(identity.configuration);
    }

    // One entry for each request received whole, in the order they were completed; a request cut
    // short leaves none.
    QList<qint64> bodySizes;

private:
    // Each connection has its own counters, shared by the calls of its readyRead handler and freed
    // with it when the socket is deleted. A body count of -1 means that the end of the head has
    // not been seen yet.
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
                // The head may come in several pieces, so the search runs over all that was
                // gathered. Bytes after the blank line already belong to the body: with 150 bytes
                // gathered and the blank line found at 120, 150 - 120 - 4 = 26 are counted.
                const qsizetype end = head->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // Header names may come in either case, and lowering them moves no position, so
                // the index also fits the original head. The 15 added below is the length of
                // "content-length:". Without that header the expected size is 0, and a GET is
                // answered as soon as its head is complete.
                const qsizetype length = head->toLower().indexOf("content-length:");
                *expected =
                    length < 0
                        ? 0
                        : head->mid(length + 15, head->indexOf('\r', length) - length - 15).trimmed().toLongLong();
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
            // Closes only after the answer has been written out; the disconnected signal then
            // deletes the socket.
            socket->disconnectFromHost();
        });
    }

    QTcpServer *m_server = nullptr;
};

// Trusts, for as long as the guard lives, the certificates given besides the system's.
auto trusting(const QList<QSslCertificate> &certificates)
{
    // The default configuration belongs to the whole process, so the guard puts the earlier one
    // back. The caller must keep the guard in a variable: dropped at once, it would end the trust
    // before any request.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(trusting);
    return qScopeGuard([before] { QSslConfiguration::setDefaultConfiguration(before); });
}

// Sets one proxy variable for as long as the guard lives, with no other proxy setting beside it.
auto onlyProxyVariable(const char *name, const QString &proxy)
{
    const QList<QByteArray> names{"http_proxy", "https_proxy", "all_proxy", "no_proxy",
                                  "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"};
    // An empty optional stands for a variable that was not set, which is not the same as one set
    // to an empty text; each is restored as it was.
    QList<std::optional<QByteArray>> before;
    for (const QByteArray &each : names) {
        before.append(qEnvironmentVariableIsSet(each) ? std::optional(qgetenv(each)) : std::nullopt);
        qunsetenv(each);
    }
    // Set only after the loop, which would otherwise clear it along with the rest.
    qputenv(name, proxy.toUtf8());
    return qScopeGuard([names, before] {
        for (qsizetype index = 0; index < names.size(); ++index) {
            if (before.at(index))
                qputenv(names.at(index), *before.at(index));
            else
                qunsetenv(names.at(index));
        }
    });
}

} // namespace

class TestUploadTls : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QTemporaryFile m_archive;
    // Valid for the address the requests go to, and for the proxied host.
    std::optional<ServerIdentity> m_service;
    // Valid for another host only.
    std::optional<ServerIdentity> m_elsewhere;
    // Shared by the tests that go through APIRequest; init() returns it to a known state before
    // each of them.
    std::unique_ptr<UploadSink> m_sink;

    // The wait runs the event loop until the response is there. The sink lives in this same thread
    // and needs that loop to answer, so a plain blocking wait would never end.
    APIResponse<QJsonValue> upload(UploadMonitor *monitor = nullptr)
    {
        return QCoro::waitFor(APIRequest::multiPartRequest(
            QStringLiteral("api/v1/builds/"), {{QStringLiteral("source"), m_archive.fileName()}}, {}, monitor));
    }

private slots:
    void initTestCase()
    {
        m_service = makeIdentity(m_folder, "service", "IP:127.0.0.1,DNS:" + proxiedHost);
        m_elsewhere = makeIdentity(m_folder, "elsewhere", "DNS:elsewhere.test");
        // Skipping here skips every test of the class, as none can do without the two identities.
        if (!m_service || !m_elsewhere)
            QSKIP("the openssl program cannot make a certificate here");
        m_sink = std::make_unique<UploadSink>(&*m_service);
        // The port is known only once the sink listens, so the sink comes first and the address is
        // set before the locator is set up.
        qputenv("TARNIX_API_URL", "https://127.0.0.1:" + QByteArray::number(m_sink->port()));
        setupLocator();
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{QStringLiteral("token")}));
        QVERIFY(m_archive.open());
        QVERIFY(m_archive.resize(8 * 1024 * 1024)); // sparse: no disk space used
    }

    void init()
    {
        // A row of the untrusted test may have left the other certificate in place, and the sizes
        // of an earlier test would spoil the counts.
        m_sink->present(*m_service);
        m_sink->bodySizes.clear();
    }

    void upload_overTls_goesWhole_toATrustedServer()
    {
        const auto trusted = trusting({m_service->certificate});
        UploadMonitor monitor;
        qint64 lastReport = 0;
        connect(&monitor, &UploadMonitor::progressed, this, [&lastReport](qint64 sent, qint64) { lastReport = sent; });

        const auto response = upload(&monitor);

        QVERIFY(!response.error);
        QCOMPARE(m_sink->bodySizes.size(), 1);
        // The boundaries and part headers come on top of the file, so the body must be larger than
        // the 8 MiB archive.
        QVERIFY(m_sink->bodySizes.first() > m_archive.size());
        QCOMPARE(response.data->toObject().value("received").toInteger(), m_sink->bodySizes.first());
        // Progress counts the bytes of the whole body, not of the file alone, and its last report
        // must reach the end.
        QCOMPARE(lastReport, m_sink->bodySizes.first());
    }

    void untrustedConnection_stopsTheRequestBeforeAnyByte_andSaysWhy_data()
    {
        QTest::addColumn<bool>("isUpload");
        QTest::addColumn<bool>("mismatchedName");
        QTest::addColumn<QString>("qtReason");
        for (const bool isUpload : {true, false}) {
            const char *request = isUpload ? "upload" : "get";
            QTest::addRow("%s, certificate not trusted", request)
                << isUpload << false << "The certificate is self-signed, and untrusted";
            QTest::addRow("%s, certificate of another host", request)
                << isUpload << true << "The host name did not match any of the valid hosts for this certificate";
        }
    }

    void untrustedConnection_stopsTheRequestBeforeAnyByte_andSaysWhy()
    {
        QFETCH(bool, isUpload);
        QFETCH(bool, mismatchedName);
        QFETCH(QString, qtReason);
        if (mismatchedName)
            m_sink->present(*m_elsewhere);
        const auto trusted = trusting(mismatchedName ? QList{m_elsewhere->certificate} : QList<QSslCertificate>{});

        const auto response = isUpload ? upload() : QCoro::waitFor(APIRequest::get(QStringLiteral("api/v1/builds/")));

        QVERIFY(response.error);
        QCOMPARE(response.errorType, std::optional(APIErrors::socketError));
        QCOMPARE(response.detail, "The connection to 127.0.0.1:" + QString::number(m_sink->port())
                                      + " could not be trusted: " + qtReason);
        QVERIFY(m_sink->bodySizes.isEmpty());
    }

    void upload_goesThroughTheProxyOfItsScheme_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("http, through http_proxy") << "http";
        QTest::newRow("https, through https_proxy") << "https";
    }

    void upload_goesThroughTheProxyOfItsScheme()
    {
        QFETCH(QString, scheme);
        const bool secure = scheme == u"https";
        // A sink of its own, because the http row needs a server in the clear and the shared one
        // speaks TLS.
        UploadSink sink(secure ? &*m_service : nullptr);
        ConnectProxy proxy;
        const auto proxied = onlyProxyVariable(secure ? "https_proxy" : "http_proxy", proxy.address());
        const auto trusted = trusting({m_service->certificate});
        MultipartBody body({{QStringLiteral("mode"), "release"}}, {});
        const QUrl address(scheme + "://" + proxiedHost + ':' + QString::number(sink.port()) + "/api/v1/builds/");
        UploadConnection connection(address, {}, body, 1024, 10'000);
        // Watches from before the start, so that a signal sent early is not missed.
        QSignalSpy finished(&connection, &UploadConnection::finished);

        connection.start();

        QVERIFY(finished.wait(10'000));
        QVERIFY2(!connection.failure(), qPrintable(connection.failure() ? connection.failure()->message : QString()));
        QCOMPARE(connection.takeAnswer().statusCode, 201);
        // The proxy was asked for the host by name, which shows that the connection went through
        // it and that the name was not looked up here first.
        QCOMPARE(proxy.targets(), QStringList{proxiedHost + ':' + QString::number(sink.port())});
        QCOMPARE(sink.bodySizes, QList{body.size()});
    }
};

QTEST_GUILESS_MAIN(TestUploadTls)
#include "tst_upload_tls.moc"
