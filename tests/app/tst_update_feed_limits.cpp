// The update check against a feed server that accepts and never answers.

#include "app/app_router.h"
#include "app/update_check.h"
#include "app/view_models/splash_view_model.h"
#include "commons/locator.h"
#include "fake_platform.h"
#include "test_http_server.h"
#include "user/user_provider.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QByteArray feedPath = "/tarnix-desktop/tarnix-desktop-appcast/";

} // namespace

class TestUpdateFeedLimits : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    TestHttpServer m_feed;

private slots:
    void initTestCase()
    {
        qputenv("TARNIX_BASE_URL", m_feed.address().toUtf8());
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
