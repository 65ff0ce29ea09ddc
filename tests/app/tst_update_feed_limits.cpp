// The update check against a feed server that never answers, or answers too much.

#include "app/app_router.h"
#include "app/update_check.h"
#include "app/view_models/splash_view_model.h"
#include "commons/locator.h"
#include "dev_log_capture.h"
#include "fake_platform.h"
#include "test_http_server.h"
#include "user/user_provider.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QByteArray feedPath = "/tarnix-desktop/tarnix-desktop-appcast/";

// A feed that offers a newer version, then runs on past any sensible size.
QByteArray oversizedFeed()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\" "
           "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
           "<item><title>tarnix-desktop 9.0.0</title><sparkle:version>9.0.0</sparkle:version>"
           "<enclosure url=\"https://tarnix.io/download/9.0.0\" sparkle:os=\"linux\" length=\"1\"/></item>"
           "<!--"
           + QByteArray(32 * 1024 * 1024, ' ') + "--></channel></rss>";
}

} // namespace

class TestUpdateFeedLimits : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    TestHttpServer m_feed;

private slots:
    void initTestCase() { qputenv("TARNIX_BASE_URL", m_feed.address().toUtf8()); }

    void init()
    {
        m_feed.setReply("GET", feedPath, TestHttpServer::Reply{.stall = TestHttpServer::Stall::beforeAnswer});
    }

    void silentFeed_splashGoesOnAsIfNoUpdate()
    {
        locator().reset();
        FakePlatform platform;
        QSettings preferences(m_folder.filePath("silent.ini"), QSettings::IniFormat);
        UpdateCheck check(preferences, {"linux", "12"}, "1.0.4", false);
        check.setFeedTimeLimit(300ms);
        UserProvider users;
        SplashViewModel splash(users, check);

        QCoro::waitFor(splash.load());

        QCOMPARE(m_feed.requests().size(), 1);
        QVERIFY(platform.updates->offers.isEmpty());
        QCOMPARE(locator().get<AppRouter>().top(), AppRouter::Route::LoginRoute);
    }

    void oversizedFeed_isDropped_andNotReadToItsEnd_data()
    {
        QTest::addColumn<TestHttpServer::Framing>("framing");
        QTest::newRow("announced by its Content-Length") << TestHttpServer::Framing::contentLength;
        QTest::newRow("sent until the connection closes") << TestHttpServer::Framing::close;
    }

    void oversizedFeed_isDropped_andNotReadToItsEnd()
    {
        QFETCH(TestHttpServer::Framing, framing);
        m_feed.clearRequests();
        m_feed.setReply(
            "GET", feedPath,
            TestHttpServer::Reply{.body = oversizedFeed(), .contentType = "application/xml", .framing = framing});
        QSettings preferences(m_folder.filePath("oversized.ini"), QSettings::IniFormat);
        UpdateCheck check(preferences, {"linux", "12"}, "1.0.4", false);
        DevLogCapture log;

        const UpdateDecision decision = QCoro::waitFor(check.run());

        QVERIFY(!decision.showDialog);
        QVERIFY(log.contains(QStringLiteral("update feed ignored: its answer is larger than 4194304 bytes")));
        QTRY_VERIFY(m_feed.deliveries().value(0).ended);
        const TestHttpServer::Delivery delivery = m_feed.deliveries().first();
        QVERIFY2(delivery.sent < delivery.size / 2,
                 qPrintable(QStringLiteral("%1 of %2 bytes sent").arg(delivery.sent).arg(delivery.size)));
    }

    void checkGoneWhileTheFeedIsAwaited_decidesFromWhatItHadRead()
    {
        auto preferences = std::make_unique<QSettings>(m_folder.filePath("gone.ini"), QSettings::IniFormat);
        auto check = std::make_unique<UpdateCheck>(*preferences, SystemInfo{"linux", "12"}, "1.0.4", false);
        check->setFeedTimeLimit(300ms);

        auto pending = check->run();
        check.reset();
        preferences.reset();
        const UpdateDecision decision = QCoro::waitFor(std::move(pending));

        QVERIFY(!decision.showDialog);
        QCOMPARE(decision.installedVersion, QStringLiteral("1.0.4"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateFeedLimits)
#include "tst_update_feed_limits.moc"
