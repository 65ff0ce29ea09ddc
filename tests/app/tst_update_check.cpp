/*
 * Checks the update path from feed text to the splash screen's next step. The first tests work on
 * versions and decisions alone, with feeds built in memory. The later ones publish items to a
 * local service, let the splash view model load them, and compare the prompts shown, addresses
 * opened and route reached on a fake platform. Each decision uses preferences from a temporary
 * folder, since an ignored or offered version is remembered there.
 */
#include "app/app_router.h"
#include "commons/locator.h"
#include "app/update_check.h"
#include "commons/utils/web_address.h"
#include "app/view_models/splash_view_model.h"
#include "dev_log_capture.h"
#include "fake_platform.h"
#include "local_service.h"
#include "user/user_provider.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using Route = AppRouter::Route;

namespace {

// Marks an item as critical inside a tags element. Other tests place the critical element directly
// in the item, so both forms have to be understood.
const QString critical = QStringLiteral("<sparkle:tags><sparkle:criticalUpdate/></sparkle:tags>");

// An item whose download address is `url`, by default the site's page of the version.
QString item(const QString &version, const QString &os, const QString &extra = {}, const QString &url = {})
{
    const QString address = url.isEmpty() ? "https://tarnix.io/download/" + version : url;
    // The version fills two places, the title and the version element. All four values are
    // inserted in one pass, so a percent sign in an address is not taken for a placeholder, and
    // escaping keeps an address such as one with "<b>" from breaking the XML.
    return QStringLiteral("<item><title>tarnix-desktop %1</title><sparkle:version>%1</sparkle:version>%3"
                          "<enclosure url=\"%4\" sparkle:os=\"%2\" length=\"1\"/></item>")
        .arg(version, os, extra, address.toHtmlEscaped());
}

// Wraps items in a complete feed; the namespace declaration is needed for the sparkle prefix to be
// valid XML.
QString feed(const QString &items)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\" "
               "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>%1</channel></rss>")
        .arg(items);
}

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    // The service starts with this object, before any test runs, and is shared by all of them, so
    // each splash test publishes its own items first.
    LocalService m_service{{"--no-demo"}};

    void publish(const QString &items)
    {
        // Replaces the whole file, so items from an earlier row are gone. The file is closed on
        // return, which puts its content on disk before the splash asks for the feed.
        QFile file(QDir(m_service.dataFolder()).filePath("appcast-items.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(items.toUtf8());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        // Set before any splash test, so that the feed is fetched from the local service.
        qputenv("TARNIX_BASE_URL", m_service.address().toUtf8());
    }

    void versions_compareSemantically_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("patch") << "1.0.5"
                               << "1.0.4" << 1;
        // As text "1.0.10" would sort before "1.0.9"; compared as numbers, 10 is above 9.
        QTest::newRow("numbers, not text") << "1.0.10"
                                           << "1.0.9" << 1;
        QTest::newRow("equal") << "1.0.4"
                               << "1.0.4" << 0;
        // A pre-release comes before its release, so the result is negative although the first
        // text is longer.
        QTest::newRow("pre-release first") << "1.1.0-beta.2"
                                           << "1.1.0" << -1;
        QTest::newRow("pre-release numbers") << "1.1.0-beta.10"
                                             << "1.1.0-beta.9" << 1;
        QTest::newRow("build ignored") << "1.0.4+7"
                                       << "1.0.4" << 0;
    }

    void versions_compareSemantically()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int result = SemanticVersion::compare(*SemanticVersion::parse(a), *SemanticVersion::parse(b));
        // compare() promises a sign and not a size, so the result is reduced to -1, 0 or 1: a
        // result of 5 gives 1 - 0 = 1.
        QCOMPARE((result > 0) - (result < 0), sign);
    }

    void decide_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("items");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("blocking");
        // Where nothing suits this system, the offered version stays at the installed 1.0.4.
        QTest::newRow("only for another system") << "windows" << item("1.0.5", "macos") << false << "1.0.4" << false;
        // The installed version is 1.0.4, so 1.0.3 is no update and 1.0.5 is the one to offer.
        QTest::newRow("newest of two") << "windows" << item("1.0.3", "windows") + item("1.0.5", "windows") << true
                                       << "1.0.5" << false;
        QTest::newRow("system name in any case") << "windows" << item("1.0.5", "Windows") << true << "1.0.5" << false;
        QTest::newRow("equal version") << "linux" << item("1.0.4", "linux") << false << "1.0.4" << false;
        QTest::newRow("critical") << "linux" << item("1.0.6", "", critical) << true << "1.0.6" << true;
        // The test's system is version 12, below the required 99, so the item is passed over.
        QTest::newRow("system too old") << "linux"
                                        << item("1.0.6", "linux",
                                                "<sparkle:minimumSystemVersion>99</sparkle:minimumSystemVersion>")
                                        << false << "1.0.4" << false;
        QTest::newRow("unreadable version skipped") << "linux" << item("soon", "linux") << false << "1.0.4" << false;
        QTest::newRow("not xml") << "linux"
                                 << "<rss><channel><item>" << false << "1.0.4" << false;
        // Being critical does not help an item whose address is refused: nothing is shown and
        // nothing blocks.
        QTest::newRow("critical item with a file address")
            << "linux" << item("1.0.6", "linux", critical, "file:///tmp/evil.sh") << false << "1.0.4" << false;
        QTest::newRow("http address outside the local environment")
            << "linux" << item("1.0.6", "linux", {}, "http://tarnix.io/download/1.0.6") << false << "1.0.4" << false;
        QTest::newRow("item without an address")
            << "linux" << item("1.0.6", "linux", {}, " ") << false << "1.0.4" << false;
        // The newer item is refused for its address, so the choice falls back to 1.0.5. Its
        // critical mark is dropped with it, hence no blocking.
        QTest::newRow("newer item with a custom scheme, older one with https")
            << "linux" << item("1.0.5", "linux") + item("1.0.6", "linux", critical, "ms-settings:windowsupdate") << true
            << "1.0.5" << false;
    }

    void decide()
    {
        QFETCH(QString, system);
        QFETCH(QString, items);
        QFETCH(bool, shown);
        QFETCH(QString, offered);
        QFETCH(bool, blocking);
        QSettings preferences(m_folder.filePath("decide.ini"), QSettings::IniFormat);
        preferences.clear();
        UpdateCheck check(preferences, {system, "12"}, "1.0.4", false);
        // A row that starts with its own rss element is parsed as it stands, which lets the
        // malformed feed through unwrapped; other rows are wrapped first.
        const UpdateDecision decision = check.decide(parseAppcast(items.startsWith("<rss") ? items : feed(items)));
        QCOMPARE(decision.showDialog, shown);
        QCOMPARE(decision.offeredVersion, offered);
        QCOMPARE(decision.blocking, blocking);
    }

    void ignoredVersion_isNotOfferedAgain_unlessCritical()
    {
        QSettings preferences(m_folder.filePath("ignore.ini"), QSettings::IniFormat);
        UpdateCheck check(preferences, {"linux", "12"}, "1.0.4", false);
        // Ignoring covers exactly that version: 1.0.5 stays quiet as an ordinary update, comes
        // back when critical, and 1.0.6 is offered as usual.
        check.ignore("1.0.5");
        QVERIFY(!check.decide(parseAppcast(feed(item("1.0.5", "linux")))).showDialog);
        QVERIFY(check.decide(parseAppcast(feed(item("1.0.5", "linux", "<sparkle:criticalUpdate/>")))).showDialog);
        QVERIFY(check.decide(parseAppcast(feed(item("1.0.6", "linux")))).showDialog);
    }

    void splash_withPublishedUpdate_asksFirst_data()
    {
        using Choices = QList<std::optional<UpdateChoice>>;
        QTest::addColumn<Choices>("choices");
        QTest::addColumn<bool>("critical");
        QTest::addColumn<Route>("landing");
        QTest::addColumn<int>("asked");
        QTest::newRow("later goes on") << Choices{UpdateChoice::later} << false << Route::LoginRoute << 1;
        // After choosing to update, the user stays on the splash and does not move on to login.
        QTest::newRow("update now stays") << Choices{UpdateChoice::updateNow} << false << Route::SplashRoute << 1;
        // A blocking update is asked again after each "update now", so three choices make three
        // prompts, and the last one, "later", ends the loop and leads to login.
        QTest::newRow("blocking asks again")
            << Choices{UpdateChoice::updateNow, UpdateChoice::updateNow, UpdateChoice::later} << true
            << Route::LoginRoute << 3;
        QTest::newRow("prompt gone goes on") << Choices{std::nullopt} << false << Route::LoginRoute << 1;
        // A missing answer counts as going on for an ordinary update, but must not open a way
        // round a blocking one.
        QTest::newRow("prompt gone of a blocking update stays")
            << Choices{std::nullopt} << true << Route::SplashRoute << 1;
    }

    void splash_withPublishedUpdate_asksFirst()
    {
        QFETCH(QList<std::optional<UpdateChoice>>, choices);
        QFETCH(bool, critical);
        QFETCH(Route, landing);
        QFETCH(int, asked);
        // Clears the previous row's router and fakes before the new platform is set up, so that
        // the route checked at the end belongs to this row.
        locator().reset();
        FakePlatform platform;
        platform.updates->choices = choices;
        publish(item("1.0.5", "linux", critical ? "<sparkle:criticalUpdate/>" : ""));
        QSettings preferences(m_folder.filePath("splash.ini"), QSettings::IniFormat);
        // The rows share one preferences file, so a version remembered by the row before would
        // otherwise still be there.
        preferences.clear();
        UpdateCheck check(preferences, {"linux", "12"}, "1.0.4", false);
        UserProvider users;
        SplashViewModel splash(users, check);
        // Runs the event loop until the coroutine ends, so the checks below see the final state,
        // including answers to repeated prompts.
        QCoro::waitFor(splash.load());

        QCOMPARE(platform.updates->offers.size(), asked);
        QCOMPARE(platform.updates->offers.first().offeredVersion, QStringLiteral("1.0.5"));
        QCOMPARE(platform.updates->offers.first().installedVersion, QStringLiteral("1.0.4"));
        QVERIFY(!platform.updates->offers.first().showIgnoreAndLater); // shipped client: "UPDATE NOW" alone
        QCOMPARE(locator().get<AppRouter>().top(), landing);
        // Each "update now" opens the download once: the blocking row has two of them among three
        // choices, so two addresses. The value is wrapped because the list holds optionals.
        QCOMPARE(platform.urls->opened.size(), int(choices.count(std::optional(UpdateChoice::updateNow))));
        QCOMPARE(preferences.value("updateCheck/lastOfferedVersion").toString(), QStringLiteral("1.0.5"));
    }

    void splash_withAFeedItemThatIsNoWebAddress_offersNothing_andLogsIt_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///tmp/tarnix/evil.sh";
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("data") << "data:text/html,<b>1</b>";
        QTest::newRow("https without host") << "https:///tmp/tarnix/evil.sh";
        QTest::newRow("http outside the local environment") << "http://tarnix.io/download/1.0.5";
    }

    void splash_withAFeedItemThatIsNoWebAddress_offersNothing_andLogsIt()
    {
        QFETCH(QString, address);
        locator().reset();
        FakePlatform platform;
        // An answer is ready although no prompt is expected, so if one did appear, the address
        // would be opened and the checks below would fail.
        platform.updates->choices = {UpdateChoice::updateNow};
        // Critical: were it offered, only "UPDATE NOW" would lead past the splash.
        publish(item("1.0.5", "linux", critical, address));
        QSettings preferences(m_folder.filePath("unsafe.ini"), QSettings::IniFormat);
        preferences.clear();
        UpdateCheck check(preferences, {"linux", "12"}, "1.0.4", false);
        UserProvider users;
        SplashViewModel splash(users, check);
        // Created before the load, so that the message written during it is captured.
        DevLogCapture log;

        QCoro::waitFor(splash.load());

        QVERIFY(platform.updates->offers.isEmpty());
        QVERIFY(platform.urls->opened.isEmpty());
        QCOMPARE(locator().get<AppRouter>().top(), Route::LoginRoute);
        // The expected line passes the address through loggableAddress(), so the log is held to
        // the form that function gives and not to the raw feed text.
        QVERIFY2(log.contains("update feed: version 1.0.5 not offered, its address cannot be opened: "
                              + loggableAddress(address)),
                 qPrintable(log.joined()));
        // A refused item leaves no trace in the preferences, in contrast to one that was really
        // offered.
        QVERIFY(!preferences.contains("updateCheck/lastOfferedVersion"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
