// How result downloads reach the disk, against a programmable server on loopback:
// streamed into place only when whole, links replaced, failures reported, and
// the page going away mid-download; and an IPA answer without an address.

#include "builds/results/build_results.h"
#include "builds/build_services.h"
#include "commons/http/network_access.h"
#include "commons/locator.h"
#include "dev_log_capture.h"
#include "fake_platform.h"
#include "hidden_mount_table.h"
#include "test_http_server.h"
#include "user/token_model.h"
#include "system_traits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray rootPath = "/root";
const QByteArray oldContent = "the good file of an earlier download\n";

QByteArray target(const QByteArray &path)
{
    return rootPath + '/' + path;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// 3 MB that are not all alike, so that a piece out of place shows.
QByteArray largeBody()
{
    QByteArray body;
    for (int index = 0; body.size() < 3 * 1024 * 1024; ++index)
        body += QByteArray::number(index) + ',';
    return body;
}

enum class Result { code, patch };

} // namespace

Q_DECLARE_METATYPE(Result)
Q_DECLARE_METATYPE(TestHttpServer::Reply)

class TestResultDownloads : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<QTemporaryDir> m_folder;

    QString fileName(Result result) const { return result == Result::code ? "source.zip" : "tarnix.patch"; }
    QString filePath(Result result) const { return QDir(m_folder->path()).filePath(fileName(result)); }
    QByteArray endpoint(Result result) const
    {
        return target(result == Result::code ? "api/v1/builds/b1/result/" : "api/v1/builds/b1/patch/");
    }

    void download(BuildResults &results, Result result, const QString &folder)
    {
        QCoro::waitFor(result == Result::code ? results.downloadCode("b1", folder)
                                              : results.downloadPatch("b1", folder));
    }

    bool isIdle(const BuildResults &results, Result result) const
    {
        return result == Result::code ? results.codeDownloadStatus() == CodeDownloadStatus::nothing
                                      : results.patchStatus() == PatchStatus::nothing;
    }

    // Nothing but the expected files: no temporary file left behind.
    QStringList folderEntries() const
    {
        return QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QStringList toastTexts() const
    {
        QStringList texts;
        for (const Toast &toast : m_platform->toasts->toasts)
            texts.append(toast.title + toast.message);
        return texts;
    }

    static void addResultColumn()
    {
        QTest::addColumn<Result>("result");
        QTest::newRow("code") << Result::code;
        QTest::newRow("patch") << Result::patch;
    }

private slots:
    void initTestCase() { qputenv("TARNIX_API_URL", m_server.address().toUtf8() + rootPath); }

    void init()
    {
        m_platform = std::make_unique<FakePlatform>();
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"header.payload.signature"}));
        m_folder = std::make_unique<QTemporaryDir>();
        networkAccess().setTransferTimeout(inactivityLimitMilliseconds);
    }

    void download_streamsTheWholeBodyIntoPlace_withProgress_data() { addResultColumn(); }

    void download_streamsTheWholeBodyIntoPlace_withProgress()
    {
        QFETCH(Result, result);
        const QByteArray body = largeBody().left(300);
        TestHttpServer::Reply trickle{200, "OK", body, "application/octet-stream"};
        trickle.byteInterval = 1; // many pieces, so that progress shows between them
        m_server.setReply("GET", endpoint(result), trickle);
        writeFile(filePath(result), oldContent);
        BuildResults results;
        QList<DownloadProgress> seen;
        connect(&results, &BuildResults::changed, this,
                [&] { seen.append(result == Result::code ? results.codeProgress() : results.patchProgress()); });

        download(results, result, m_folder->path());

        QCOMPARE(readAll(filePath(result)), body);
        QCOMPARE(folderEntries(), QStringList{fileName(result)});
        QVERIFY(std::any_of(seen.begin(), seen.end(), [&](const DownloadProgress &progress) {
            return progress.total == body.size() && progress.received > 0 && progress.received < body.size();
        }));
        QCOMPARE(seen.last().received, body.size());
    }

    void failedDownload_leavesTheGoodFile_saysWhy_andAllowsAnotherTry_data()
    {
        QTest::addColumn<Result>("result");
        QTest::addColumn<TestHttpServer::Reply>("reply");
        QTest::addColumn<QString>("toastStart");
        const QByteArray body = largeBody();
        const TestHttpServer::Reply cut{
            200, "OK", body, "application/octet-stream", false, {}, TestHttpServer::Stall::none, 0, body.size() / 2};
        const TestHttpServer::Reply silent{
            200, "OK", body, "application/octet-stream", false, {}, TestHttpServer::Stall::afterHead};
        const TestHttpServer::Reply refused =
            TestHttpServer::json(400, "Bad Request", R"({"non_field_errors":["There is no result for this build."]})");
        const TestHttpServer::Reply redirect{302,          "Found", {},
                                             "text/plain", false,   {{"Location", "http://127.0.0.1:1/elsewhere"}}};
        const QString service = QStringLiteral("127.0.0.1:%1").arg(m_server.port());
        for (const Result result : {Result::code, Result::patch}) {
            const char *name = result == Result::code ? "code" : "patch";
            QTest::addRow("%s cut off", name) << result << cut << "Error: The connection to " + service + " failed: ";
            QTest::addRow("%s silent after its head", name)
                << result << silent << "Error: " + service + " did not answer in time. Please try again.";
            QTest::addRow("%s refused", name) << result << refused << "Error: There is no result for this build.";
            QTest::addRow("%s redirected", name)
                << result << redirect
                << "Error: " + service
                       + " answered with a redirect (http://127.0.0.1:1/elsewhere), which the client does not follow.";
        }
    }

    void failedDownload_leavesTheGoodFile_saysWhy_andAllowsAnotherTry()
    {
        QFETCH(Result, result);
        QFETCH(TestHttpServer::Reply, reply);
        QFETCH(QString, toastStart);
        networkAccess().setTransferTimeout(300);
        m_server.setReply("GET", endpoint(result), reply);
        writeFile(filePath(result), oldContent);
        BuildResults results;

        download(results, result, m_folder->path());

        QCOMPARE(readAll(filePath(result)), oldContent);
        QCOMPARE(folderEntries(), QStringList{fileName(result)});
        QCOMPARE(toastTexts().size(), 1);
        QVERIFY2(toastTexts().first().startsWith(toastStart), qPrintable(toastTexts().first()));
        QVERIFY(isIdle(results, result));
        QVERIFY(!results.patchFilePath());
    }

    void download_replacesALinkOfItsName_withoutWritingThroughIt_data() { addResultColumn(); }

    void download_replacesALinkOfItsName_withoutWritingThroughIt()
    {
        if (const QString why = SystemTraits::withoutSymbolicLinks(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QFETCH(Result, result);
        m_server.setReply("GET", endpoint(result), {200, "OK", "new content", "application/octet-stream"});
        QTemporaryDir elsewhere;
        const QString victim = QDir(elsewhere.path()).filePath("victim");
        writeFile(victim, oldContent);
        QVERIFY(QFile::link(victim, filePath(result)));
        BuildResults results;

        download(results, result, m_folder->path());

        QCOMPARE(readAll(victim), oldContent);
        QVERIFY(!QFileInfo(filePath(result)).isSymLink());
        QCOMPARE(readAll(filePath(result)), QByteArray("new content"));
    }

    void unwritableFolder_isReported_andClearsTheDownload_data() { addResultColumn(); }

    void unwritableFolder_isReported_andClearsTheDownload()
    {
        QFETCH(Result, result);
        m_server.setReply("GET", endpoint(result), {200, "OK", "content", "application/octet-stream"});
        m_server.clearRequests();
        BuildResults results;

        download(results, result, QDir(m_folder->path()).filePath("missing"));

        QCOMPARE(m_platform->toasts->toasts.size(), 1);
        const Toast toast = m_platform->toasts->toasts.first();
        QCOMPARE(toast.kind, Toast::Kind::plain);
        QVERIFY2(toast.message.startsWith("Error: " + fileName(result) + " could not be written: "),
                 qPrintable(toast.message));
        QVERIFY(isIdle(results, result));
        QVERIFY(m_server.requests().isEmpty()); // nothing is fetched that could not be kept
    }

    void announcedSizeBeyondTheFreeSpace_isRefused_beforeAnythingIsWritten_data() { addResultColumn(); }

    void announcedSizeBeyondTheFreeSpace_isRefused_beforeAnythingIsWritten()
    {
        QFETCH(Result, result);
        // Larger than any disk; only the head comes, so nothing but the size can end the wait.
        const qint64 announced = 4'000'000'000'000'000'000;
        networkAccess().setTransferTimeout(2000);
        m_server.setReply("GET", endpoint(result),
                          {200,
                           "OK",
                           {},
                           "application/octet-stream",
                           false,
                           {{"Content-Length", QByteArray::number(announced)}},
                           TestHttpServer::Stall::afterHead});
        BuildResults results;
        DevLogCapture log;

        download(results, result, m_folder->path());

        const QString size = QLocale().formattedDataSize(announced, 1, QLocale::DataSizeSIFormat);
        QCOMPARE(toastTexts(), QStringList{"Error: " + fileName(result) + " (" + size
                                           + ") is larger than the free space on the folder's disk."});
        QVERIFY(folderEntries().isEmpty());
        QVERIFY(isIdle(results, result));
        QVERIFY2(log.contains(fileName(result) + ": " + QString::number(announced) + " bytes announced, "),
                 qPrintable(log.joined()));
    }

    void freeSpaceCheck_worksWhereTheMountTableDoesNotShowTheFolder()
    {
        if (const QString why = HiddenMountTable::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));

        const HiddenMountTable::Run run =
            HiddenMountTable::runTestFunction("announcedSizeBeyondTheFreeSpace_isRefused_beforeAnythingIsWritten");

        QVERIFY2(run.exitCode == 0, run.output.constData());
    }

    void ipaAnswer_withoutAnAddress_isAFailureThatSaysSo_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("null") << QByteArray(R"({"url":null})");
        QTest::newRow("absent") << QByteArray("{}");
        QTest::newRow("empty") << QByteArray(R"({"url":""})");
    }

    void ipaAnswer_withoutAnAddress_isAFailureThatSaysSo()
    {
        QFETCH(QByteArray, answer);
        m_server.setReply("GET", target("api/v1/builds/b1/ipa/"), TestHttpServer::json(200, "OK", answer));
        BuildResults results;

        const auto response = QCoro::waitFor(BuildServices::getIPA("b1"));
        QCoro::waitFor(results.fetchIPA("b1"));

        QVERIFY(response.error);
        QVERIFY(!response.data);
        QCOMPARE(response.detail, QStringLiteral("The service gave no IPA address for this build."));
        QVERIFY(!results.ipaAddress()); // the panel stays empty
    }

    void resultsGone_whileDownloading_abandonTheTransfer_andKeepTheGoodFile_data() { addResultColumn(); }

    void resultsGone_whileDownloading_abandonTheTransfer_andKeepTheGoodFile()
    {
        QFETCH(Result, result);
        TestHttpServer::Reply slow{200, "OK", QByteArray(400, 'x'), "application/octet-stream"};
        slow.byteInterval = 10;
        m_server.setReply("GET", endpoint(result), slow);
        writeFile(filePath(result), oldContent);
        DevLogCapture log;
        auto results = std::make_unique<BuildResults>();
        bool ended = false;
        QCoro::connect(result == Result::code ? results->downloadCode("b1", m_folder->path())
                                              : results->downloadPatch("b1", m_folder->path()),
                       this, [&] { ended = true; });
        QVERIFY(QTest::qWaitFor([&] {
            const DownloadProgress progress =
                result == Result::code ? results->codeProgress() : results->patchProgress();
            return progress.received > 0;
        }));

        results.reset();

        QVERIFY(QTest::qWaitFor([&] { return ended; }, 2000)); // long before the 4 s the body takes
        QCOMPARE(readAll(filePath(result)), oldContent);
        QCOMPARE(folderEntries(), QStringList{fileName(result)});
        QVERIFY(m_platform->toasts->toasts.isEmpty());
        QVERIFY2(!log.joined().contains("ERROR"), qPrintable(log.joined()));
    }
};

QTEST_GUILESS_MAIN(TestResultDownloads)
#include "tst_result_downloads.moc"
