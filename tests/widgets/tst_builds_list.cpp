// The builds list page on the offscreen platform, over lists that a test server on
// 127.0.0.1 answers.

#include "app/app_router.h"
#include "builds/build_provider.h"
#include "builds/views/builds_list_view.h"
#include "builds/views/welcome_card.h"
#include "commons/locator.h"
#include "commons/settings.h"
#include "fake_platform.h"
#include "styles/theme.h"
#include "test_http_server.h"
#include "user/token_model.h"
#include "user/user_provider.h"
#include "widget_queries.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using Route = AppRouter::Route;
using Section = AppRouter::Section;
using State = BuildsListViewModel::State;

namespace {

// Path and query as the client asks for them. The "/service" part comes from the base address that
// initTestCase() sets, so the two must change together.
const QByteArray buildsTarget = "/service/api/v1/builds/?all=true";

// Numbers are padded to three digits: 1 gives key "B001" and name "Build 1", 11 gives "B011" and
// "Build 11". Tests find a row by these texts.
QJsonObject finishedBuild(int number)
{
    return {{"key", QStringLiteral("B%1").arg(number, 3, 10, QLatin1Char('0'))},
            {"name", QStringLiteral("Build %1").arg(number)},
            {"application", "Weather"},
            {"build_type", "Ad Hoc"},
            {"creator", "alice"},
            {"status", "Succeeded"},
            {"status_code", "succeeded"},
            {"finish_time", "2026-03-04T05:06:07+02:00"}};
}

// Builds are numbered from 1 up to `count`, in that order; 0 gives an empty array, which is the
// welcome page's case.
QByteArray listOf(int count)
{
    QJsonArray builds;
    for (int number = 1; number <= count; ++number)
        builds.append(finishedBuild(number));
    return QJsonDocument(builds).toJson();
}

// Several widgets may bear the same object name, for instance in views that are hidden at the
// time, so this goes through all of them and returns the first not hidden below `root`, or null.
template<typename Widget = QWidget>
Widget *visible(QWidget *root, const char *name)
{
    for (Widget *widget : root->findChildren<Widget *>(name)) {
        if (widget->isVisibleTo(root))
            return widget;
    }
    return nullptr;
}

QString pageTitle(QWidget *root)
{
    // A missing label gives "<no title>", so that it can be told from a visible label whose text
    // is empty, which the refresh test expects.
    QLabel *title = visible<QLabel>(root, "sectionTitleLabel");
    return title ? title->text() : QStringLiteral("<no title>");
}

// The visible label showing exactly `text`.
QLabel *labelShowing(QWidget *root, const QString &text)
{
    // The whole text has to match, so "Build 1" does not find "Build 11".
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root) && label->text() == text)
            return label;
    }
    return nullptr;
}

} // namespace

// Each test sets the server's answer first and then calls showPage(), which fetches it. Providers
// and window are made anew for each test, while the server stays for the whole run because its
// address is set once.
class TestBuildsList : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;
    // Each of the next members is used by a later one: the users by the builds, the builds by the
    // page in the window. Members are destroyed in reverse order, so the window goes first.
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<UserProvider> m_users;
    std::unique_ptr<BuildProvider> m_builds;
    std::unique_ptr<QWidget> m_window;
    // The builds that the page has reported as opened, in order of the clicks.
    QList<Build> m_opened;

    // Looked up at each call, because init() resets the locator between tests and a kept reference
    // would outlive its router.
    AppRouter &router() { return locator().get<AppRouter>(); }

    // Sets what the next fetch gets. A page already shown keeps its list until it fetches again,
    // which the refresh test relies on.
    void answer(const QByteArray &body, int status = 200)
    {
        m_server.setReply("GET", buildsTarget, TestHttpServer::json(status, status == 200 ? "OK" : "Error", body));
    }

    // The page over the list the server answers now, in a window of the usual size.
    BuildsListView *showPage()
    {
        // The fetch is over before the page is built, so the page starts in its final state: list,
        // empty or error. A test can check it at once, without waiting.
        QCoro::waitFor(m_builds->fetchBuilds());
        m_window = std::make_unique<QWidget>();
        m_window->resize(1200, 800);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *page = new BuildsListView(*m_builds, [this](const Build &build) { m_opened.append(build); });
        // The layout hands the page to the window, which then owns it. The returned pointer is
        // good until cleanup() or another showPage() replaces the window.
        layout->addWidget(page);
        m_window->show();
        return page;
    }

private slots:
    void initTestCase()
    {
        // Has to be set before init() makes the providers that send requests.
        qputenv("TARNIX_API_URL", m_server.address().toUtf8() + "/service");
        // The bundled fonts and images: sizes are those users see, on every system.
        Theme::apply(*qApp);
    }

    void init()
    {
        // Comes first, so that the token registered below goes into the emptied locator and
        // nothing registered by the test before is left.
        locator().reset();
        m_platform = std::make_unique<FakePlatform>();
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"header.payload.signature"}));
        m_users = std::make_unique<UserProvider>();
        m_users->setConnectedUser(User{"alice", "alice@example.com", "free"});
        m_builds = std::make_unique<BuildProvider>(*m_users);
        // Both lists are checked by exact size, so what an earlier test left in them would break
        // the counts.
        m_opened.clear();
        m_server.clearRequests();
    }

    // Takes things down from user to used: the page refers to the builds, and the builds were made
    // over the users. QTest also runs this after a failed test.
    void cleanup()
    {
        m_window.reset();
        m_builds.reset();
        m_users.reset();
    }

    // Each row gives the server's answer and the parts that must and must not be visible. The
    // title does not tell a list from an error, as both say "Builds"; the parts do.
    void pageState_followsTheList_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        const QStringList listParts{"buildsTable", "refreshButton", "buildsListStartBuildButton"};
        const QStringList welcomeParts{"createBuildCard", "linkAccountCard", "linkAppCard", "tutorialsLink"};
        QTest::newRow("one build") << listOf(1) << 200 << State::list << "Builds" << listParts
                                   << (welcomeParts + QStringList{"buildsListError", "buildsListLoading"});
        QTest::newRow("no builds") << listOf(0) << 200 << State::empty << "Welcome to Tarnix" << welcomeParts
                                   << (listParts + QStringList{"buildsListError"});
        QTest::newRow("refused") << QByteArray(R"({"detail":"Down for maintenance."})") << 503 << State::error
                                 << "Builds" << QStringList{"buildsListError"} << (listParts + welcomeParts);
    }

    void pageState_followsTheList()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(State, state);
        QFETCH(QString, title);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        answer(body, status);
        BuildsListView *page = showPage();
        QCOMPARE(pageTitle(page), title);
        for (const QString &name : shown)
            QVERIFY2(shows(page, qPrintable(name)), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!shows(page, qPrintable(name)), qPrintable(name));
        // Checked in all rows: the link has to be there with a list and absent from the other two
        // states.
        QCOMPARE(shows(page, "learnMoreLink"), state == State::list);
        if (state == State::empty)
            QVERIFY(visibleTexts(page).contains("Choose how you would like to start"));
        if (state == State::error)
            QVERIFY(visibleTexts(page).contains("An error has occured during the fetch of the builds"));
    }

    void refresh_showsTheLoadingView_untilTheNewListArrives()
    {
        answer(listOf(1));
        BuildsListView *page = showPage();
        // Replaced before the click, so the first request has brought one build and the second
        // brings two.
        answer(listOf(2));
        visible<QAbstractButton>(page, "refreshButton")->click();

        // No event loop has run since the click, so the new answer cannot have been handled yet:
        // the page must switch to loading within the click itself.
        QVERIFY(shows(page, "buildsListLoading"));
        QVERIFY(visibleTexts(page).contains("Awaiting result..."));
        // Empty, not "<no title>": the title label stays visible but blank while loading.
        QCOMPARE(pageTitle(page), QString());
        for (const char *gone : {"buildsTable", "refreshButton", "buildsListStartBuildButton"})
            QVERIFY2(!shows(page, gone), gone);
        QTRY_VERIFY(shows(page, "buildsTable"));
        QVERIFY(!shows(page, "buildsListLoading"));
        // B002 is in the second list alone, so this shows the new list and not the old one come
        // back.
        QVERIFY(visibleTexts(page).contains("B002"));
        // One request from showPage() and one from the click; init() cleared those before.
        QCOMPARE(m_server.requests().size(), 2);
    }

    void cells_showSlashForAbsentValues_andTheStatusAsABadge()
    {
        // The creator is an explicit null, which has to look the same as a value left out.
        const QJsonObject bare{
            {"key", "B100"}, {"status", "Stopped"}, {"status_code", "stopped"}, {"creator", QJsonValue::Null}};
        answer(QJsonDocument(QJsonArray{finishedBuild(1), bare, QJsonObject()}).toJson());
        BuildsListView *page = showPage();

        const QStringList texts = visibleTexts(page);
        // With seven columns the bare build has "/" for name, application, creator and finish
        // time. The empty object has it in all but the build type, which shows "null".
        QCOMPARE(texts.count("/"), 4 + 6); // all but key and status of the bare one; all but the type of the empty one
        QCOMPARE(texts.count("null"), 2); // no build type
        // The build finished at 05:06:07+02:00, which is 03:06 in UTC. Converting to UTC or to the
        // computer's own zone would show another hour.
        QVERIFY(texts.contains("04/03/2026 05:06")); // in the service's zone
        QLabel *badge = labelShowing(page, "Succeeded");
        QCOMPARE(badge->objectName(), QStringLiteral("statusBadge"));
        QVERIFY(badge->styleSheet().contains("border-radius"));
        QVERIFY(labelShowing(page, "Stopped")->styleSheet() != badge->styleSheet()); // another colour
    }

    void elevenBuilds_showTenRowsAPage()
    {
        answer(listOf(11));
        BuildsListView *page = showPage();
        // Both sides of the page break are checked: the tenth build is on the first page, the
        // eleventh is not. After the click it is the other way round, with no new fetch to wait
        // for.
        QVERIFY(visibleTexts(page).contains("B010"));
        QVERIFY(!visibleTexts(page).contains("B011"));
        visible<QAbstractButton>(page, "nextPageButton")->click();
        QVERIFY(visibleTexts(page).contains("B011"));
        QVERIFY(!visibleTexts(page).contains("B001"));
    }

    void rowClick_opensThatBuild_andStartOpensTheForm()
    {
        answer(listOf(3));
        BuildsListView *page = showPage();
        // The click lands on the label with the name, so the row has to answer a click on one of
        // its cells.
        QTest::mouseClick(labelShowing(page, "Build 2"), Qt::LeftButton);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().key, std::optional<QString>("B002"));

        visible<QAbstractButton>(page, "buildsListStartBuildButton")->click();
        QCOMPARE(router().sectionStack(Section::builds).last().route, Route::BuildsRoute);
    }

    void buildHandedBack_showsInItsRow_onTheSamePage()
    {
        answer(listOf(12));
        BuildsListView *page = showPage();
        // With ten rows a page, builds 11 and 12 make up the second page.
        visible<QAbstractButton>(page, "nextPageButton")->click();
        // Keeps the key "B011" while name and status change, so the row can be matched by nothing
        // but its key.
        Build returned = *Build::fromJson(finishedBuild(11));
        returned.name = "Renamed";
        returned.status = "Failed";
        returned.statusCode = "failed";
        m_builds->replaceBuild(returned);

        const QStringList texts = visibleTexts(page);
        QVERIFY(texts.contains("Renamed") && texts.contains("Failed"));
        QVERIFY(!texts.contains("Build 11"));
        QVERIFY(texts.contains("Build 12")); // still the second page

        // A key that is not in the list must not add a row. The second page has two of its ten
        // rows filled, so an appended build would show here.
        Build unknown = returned;
        unknown.key = "B999";
        unknown.name = "Stranger";
        m_builds->replaceBuild(unknown);
        QVERIFY(!visibleTexts(page).contains("Stranger"));
    }

    void welcomeCards_leadToTheirPages_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<Section>("section");
        QTest::addColumn<Route>("route");
        QTest::newRow("create a build") << "createBuildCard" << Section::builds << Route::BuildsRoute;
        QTest::newRow("link an account") << "linkAccountCard" << Section::apple << Route::AppleAddRoute;
        QTest::newRow("link an application")
            << "linkAppCard" << Section::applications << Route::ApplicationsCreateRoute;
    }

    void welcomeCards_leadToTheirPages()
    {
        QFETCH(QString, card);
        QFETCH(Section, section);
        QFETCH(Route, route);
        answer(listOf(0));
        BuildsListView *page = showPage();
        // The cards are part of the page for an empty list, hence listOf(0) above.
        auto *welcome = visible<WelcomeCard>(page, qPrintable(card));
        QVERIFY(welcome->cursor().shape() == Qt::PointingHandCursor);
        QVERIFY(!welcome->accessibleName().isEmpty());
        welcome->click();
        QCOMPARE(router().sectionStack(section).last().route, route);
        // Reached from elsewhere, the section's list stays under the new page.
        QCOMPARE(router().sectionStack(section).size(), 2);
    }

    void welcomeCard_growsUnderTheMouse_andShrinksBack()
    {
        answer(listOf(0));
        BuildsListView *page = showPage();
        auto *card = visible<WelcomeCard>(page, "createBuildCard");
        // The heights below are plain numbers, 150 at rest and 165 under the mouse, so a change to
        // the card's constants has to be made here as well.
        QCOMPARE(card->imageHeight(), WelcomeCard::restingImageHeight);
        // Sent to the card directly, so the test does not depend on where the platform's mouse
        // pointer is.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), card->mapToGlobal(QPointF(10, 10)));
        QApplication::sendEvent(card, &enter);
        QVERIFY(card->imageHeight() < WelcomeCard::hoveredImageHeight); // animated, not at once
        QTRY_COMPARE_WITH_TIMEOUT(card->imageHeight(), 165, 1000);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(card, &leave);
        QTRY_COMPARE_WITH_TIMEOUT(card->imageHeight(), 150, 1000);
    }

    void welcomeCards_onANarrowWindow_stayInSight_withTitlesOfTwoLinesAtMost()
    {
        answer(listOf(0));
        BuildsListView *page = showPage();
        m_window->resize(680, 600); // the window's least width, less the rail
        // Lets the layouts settle at the new size; the positions read below would otherwise be
        // those of the wide window.
        QCoreApplication::processEvents();
        for (const char *name : {"createBuildCard", "linkAccountCard", "linkAppCard"}) {
            auto *card = visible<WelcomeCard>(page, name);
            // Within what the page's scroll area shows, which has nothing to scroll sideways.
            QWidget *shown = card->parentWidget();
            // Climbs from the card to the scroll area around it. A card must lie inside one, as
            // the loop stops nowhere else.
            while (!qobject_cast<QScrollArea *>(shown))
                shown = shown->parentWidget();
            auto *scroll = static_cast<QScrollArea *>(shown);
            QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
            // The card's rectangle in the viewport's coordinates. It must fit in height too, so a
            // card that needs scrolling down to fails as well.
            const QRect inViewport(card->mapTo(scroll->viewport(), QPoint()), card->size());
            QVERIFY2(scroll->viewport()->rect().contains(inViewport), name);
            const QString title = card->findChild<QLabel *>("welcomeCardTitleLabel")->text();
            // Counts the line breaks in the text: one break makes two lines. Wrapping done by the
            // label itself would not be counted.
            QVERIFY2(title.count(u'\n') <= 1, qPrintable(title));
        }
    }

    void tutorialsLink_opensTheTutorials()
    {
        answer(listOf(0));
        BuildsListView *page = showPage();
        QVERIFY(visibleTexts(page).contains("Feeling lost ? Discover our tutorials "));
        visible<QAbstractButton>(page, "tutorialsLink")->click();
        // The fake platform records the address instead of opening a browser. Comparing the whole
        // list also shows that it was opened once.
        QCOMPARE(m_platform->urls->opened,
                 QList<QUrl>{QUrl("https://" + settings().documentationHost + "/tutorial/index.html")});
    }
};

// Creates the QApplication before the test object, so the server and the other members can count
// on it. The .moc include is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestBuildsList)
#include "tst_builds_list.moc"
