// `tarnix ipa KEY --output FILE` against a test server standing in for the service
// and for the host of its signed addresses: only a whole 2xx answer is saved, a
// failure names the host and never the signed address, the free space is checked
// before anything is written. And --debug, which traces the requests without their
// credential or query.

#include "tarnix_run.h"
#include "test_http_server.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs tarnix ipa against a scripted HTTP server that plays both the service and the file's host.
// The service's reply carries a signed address on that same server, and a test scripts what this
// address answers before it starts the command. The checks then cover the exit code, the messages,
// the saved file and the requests the server recorded. init restores the first reply and clears
// file and requests, so the rows do not affect each other.
constexpr int runLimit = 30000;
// The secrets are distinctive texts, so that a plain search of the output finds a leak.
const QByteArray token = "token-that-stays-secret";
// The part before the question mark may appear in a trace; the query after it carries the
// signature and may not.
const QByteArray ipaTarget = "/media/ipa/k1/app.ipa?expires=99&signature=signature-that-stays-secret";

TestHttpServer::Reply json(const QByteArray &body)
{
    return {.body = body};
}

} // namespace

// QTest needs the type registered to carry it in a data column and fetch it again. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(TestHttpServer::Reply)

class TestTarnixDownloads : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;
    QTemporaryDir m_folder;

    QString output() const { return m_folder.filePath("app.ipa"); }

private slots:
    // QTest calls this before each data row too, so a file saved by one row cannot pass for the
    // result of the next.
    void init()
    {
        QFile::remove(output());
        m_server.clearRequests();
        // The address is put together at run time because it contains the server's own, giving
        // {"url": "<server address>/media/ipa/k1/app.ipa?..."}.
        m_server.setReply("GET", "/api/v1/builds/k1/ipa/",
                          json(R"({"url": ")" + m_server.address().toUtf8() + ipaTarget + R"("})"));
    }

    void ipaOutput_answers_data()
    {
        QTest::addColumn<TestHttpServer::Reply>("answer");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("200 is saved") << TestHttpServer::Reply{.body = "IPA bytes",
                                                               .contentType = "application/octet-stream"}
                                      << 0 << "";
        QTest::newRow("a redirect is not followed, and not saved")
            << TestHttpServer::Reply{.status = 302,
                                     .reason = "Found",
                                     .headers = {{"Location", "http://elsewhere.example/app.ipa"}}}
            << 4 << "302, a redirect to elsewhere.example; nothing was saved";
        QTest::newRow("an error names host and status")
            << TestHttpServer::Reply{.status = 403, .reason = "Forbidden", .body = "expired"} << 4
            << "The IPA download from 127.0.0.1 failed: 403";
        // The announced length is just under 10^18 bytes while the body has 9, and the reply
        // stalls after its head, so the refusal has to come from the Content-Length alone.
        QTest::newRow("more than the disk holds is refused before writing")
            << TestHttpServer::Reply{.body = "IPA bytes",
                                     .contentType = "application/octet-stream",
                                     .headers = {{"Content-Length", "999999999999999999"}},
                                     .stall = TestHttpServer::Stall::afterHead}
            << 5 << "There is not enough free space in";
    }

    void ipaOutput_answers()
    {
        QFETCH(TestHttpServer::Reply, answer);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        m_server.setReply("GET", ipaTarget, answer);
        TarnixRun run({"ipa", "k1", "--output", output()}, m_server.address(), token);
        QVERIFY(run.finishes(runLimit));
        QCOMPARE(run.exitCode(), exitCode);
        QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
        QVERIFY2(!run.err.contains("signature-that-stays-secret"), run.err.constData());
        // Exit code 0 and a saved file go together: each failing row must leave no file at the
        // output path.
        QCOMPARE(QFileInfo::exists(output()), exitCode == 0);
        if (exitCode == 0) {
            QFile saved(output());
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), answer.body);
        }
        // Nothing half written is left beside it either.
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files).size(), exitCode == 0 ? 1 : 0);
    }

    void debug_tracesEachRequest_withoutCredentialOrQuery()
    {
        m_server.setReply("GET", ipaTarget,
                          TestHttpServer::Reply{.body = "IPA bytes", .contentType = "application/octet-stream"});
        TarnixRun run({"--debug", "ipa", "k1", "--output", output()}, m_server.address(), token);
        QVERIFY(run.finishes(runLimit));
        QCOMPARE(run.exitCode(), 0);
        QVERIFY2(run.err.contains("[debug] GET 127.0.0.1/api/v1/builds/k1/ipa/ 200 "), run.err.constData());
        QVERIFY2(run.err.contains("[debug] GET 127.0.0.1/media/ipa/k1/app.ipa 200 "), run.err.constData());
        QVERIFY(!run.err.contains(token));
        // Searching for the bare word covers the parameter's name as well as its value.
        QVERIFY(!run.err.contains("signature"));
        // The credential went to the service, and the signed address alone to the file's host.
        const QList<TestHttpServer::Request> requests = m_server.requests();
        // Also guards the indexing below: request 0 asks the service for the address, request 1
        // fetches the file.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].header("Authorization"), "JWT " + token);
        QVERIFY(requests[1].header("Authorization").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTarnixDownloads)
#include "tst_tarnix_downloads.moc"
