// Wiring of the team pages and their dialogs against the local service, on the
// offscreen platform; with TARNIX_SCREENSHOTS set, their pictures.

#include "app/app_router.h"
#include "apple_holders.h"
#include "commons/locator.h"
#include "commons/platform/qt_dialog_presenter.h"
#include "commons/widgets/data_table.h"
#include "commons/widgets/default_modal.h"
#include "commons/widgets/text_form_input.h"
#include "fake_platform.h"
#include "local_service.h"
#include "screenshots.h"
#include "styles/theme.h"
#include "team/team_detail_route_args.h"
#include "team/team_provider.h"
#include "team/team_services.h"
#include "team/view_models/team_detail_view_model.h"
#include "team/views/team_detail_view.h"
#include "team/views/team_list_view.h"
#include "user/view_models/login_view_model.h"
#include "user/view_models/register_view_model.h"
#include "widget_queries.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using Route = AppRouter::Route;
using Section = AppRouter::Section;

namespace {

// Finds the first label with exactly this text that is not hidden within root, or returns null.
// isVisibleTo() looks only at the widgets up to root, so the result does not depend on root itself
// being on screen.
QLabel *labelWithText(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text() == text && label->isVisibleTo(root))
            return label;
    }
    return nullptr;
}

} // namespace

// Runs the real pages, view models and dialogs against one local service, and keeps fakes for the
// rest of the platform, such as the toasts. init() signs in the demo user before each test, show()
// puts a page in a window and installs the real dialog presenter for it, and the helpers then
// open, fill and close dialogs. Pausing the service holds a request in flight, which is how the
// tests reach the waiting states reliably.
class TestTeamScreens : public QObject {
    Q_OBJECT

private:
    // Started once for the whole run, unlike the members below, so teams made by one test are
    // still in the service for the next.
    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<AppleHolders> m_holders;
    std::unique_ptr<TeamProvider> m_teams;
    // Owns the page under test. It is declared last, so it is also destroyed before the providers
    // its page uses.
    std::unique_ptr<QWidget> m_window;
    // Keeps counting across tests, because the service does too: the first team is named "Screens
    // 1", the next "Screens 2", and no name repeats.
    int m_created = 0;

    AppRouter &router() { return locator().get<AppRouter>(); }

    // Takes ownership of the page, since the layout gives it the window as parent. A window from
    // an earlier call is destroyed together with its page.
    template<typename Page>
    Page *show(Page *page)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1200, 800);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        // Replaces the dialog presenter for this window, so confirmations open real dialogs as its
        // children, where openDialog() looks for them. This must happen before a test clicks
        // anything that asks.
        locator().registerSingleton<DialogPresenter>(std::make_shared<QtDialogPresenter>(m_window.get()));
        return page;
    }

    // Signs in through the login view model and returns once the teams and applications of that
    // user are loaded. A failing check in here leaves only this helper, not the calling test.
    void signIn(const QString &email, const QString &password)
    {
        LoginViewModel login(m_holders->users);
        login.email = email;
        login.password = password;
        QCoro::waitFor(login.onLogin([] {}));
        // The login finishes before the lists do, because the providers fetch on the user's change
        // signal. Checking loading() as well rules out a list that is still being fetched.
        QTRY_VERIFY(m_teams->teams() && !m_teams->loading());
        QTRY_VERIFY(m_holders->applications.applications() && !m_holders->applications.loading());
    }

    // Builds the page with the current providers and waits until it has loaded, so callers can
    // look for controls at once.
    TeamDetailView *showDetail(const Team &team)
    {
        auto *view =
            show(new TeamDetailView(team, {m_holders->users, *m_teams, m_holders->applications, m_holders->accounts}));
        // QVERIFY contains a plain return and does not compile in a function that returns a value,
        // so a failure ends the run with qFatal here and in the helpers below.
        if (!QTest::qWaitFor([view] { return !view->viewModel().isLoading(); }))
            qFatal("the team page did not load");
        return view;
    }

    // Reads the list already loaded by signIn() and makes no request, so it also works while the
    // service is paused.
    Team demoTeam()
    {
        for (const Team &team : *m_teams->teams()) {
            if (team.name == u"Demo team")
                return team;
        }
        // qFatal does not return, which is why no value is needed after the loop.
        qFatal("no demo team");
    }

    // Asks the service directly and bypasses the team provider. Tests that need the new team in
    // the provider's list call fetchTeams() afterwards.
    Team newTeam()
    {
        return *QCoro::waitFor(TeamServices::createTeam(QStringLiteral("Screens %1").arg(++m_created))).data;
    }

    // Waits for a dialog under the current window and returns the first one found, so an earlier
    // dialog must be gone before the next is opened. closeDialog() takes care of that.
    DefaultModal *openDialog()
    {
        DefaultModal *dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = m_window->findChild<DefaultModal *>()) != nullptr; }))
            qFatal("no dialog opened");
        return dialog;
    }

    void closeDialog(DefaultModal *dialog, const char *button)
    {
        // QPointer becomes null when the dialog is destroyed, which happens after the click, once
        // events are processed. The caller's own pointer must not be used after this.
        QPointer gone(dialog);
        dialog->findChild<QAbstractButton *>(button)->click();
        QTRY_VERIFY(!gone);
    }

    // Types at the cursor and keeps what the input already holds, so a second use on the same
    // input needs a clear() first.
    void typeInto(DefaultModal *dialog, const char *input, const QString &text)
    {
        QTest::keyClicks(dialog->findChild<TextFormInput *>(input)->lineEdit(), text);
    }

    // Confirms, checks the spinner replaced the text while the paused service
    // keeps the request waiting, closes the dialog with its close icon and lets
    // the service answer.
    void confirmThenCloseWhileWaiting(DefaultModal *dialog)
    {
        // Pausing before the click makes sure no answer can arrive before the waiting state has
        // been checked and the dialog closed.
        m_service->pause();
        auto *confirm = dialog->findChild<QPushButton *>("confirmDialogButton");
        confirm->click();
        // Checked without running the event loop, so the button has to be disabled within the
        // click itself, which also rules out a second confirmation.
        QVERIFY(!confirm->isEnabled());
        QVERIFY(confirm->text().isEmpty());
        closeDialog(dialog, "closeDialogButton");
        // If a check above fails this line is skipped, and cleanup() resumes the service instead.
        m_service->resume();
    }

private slots:
    void initTestCase()
    {
        m_service = std::make_unique<LocalService>();
        // A failure here makes Qt Test skip all the tests, so they do not each time out against a
        // service that did not start.
        QVERIFY(m_service->isRunning());
        // The address is known only once the service runs, and it has to be set before init()
        // makes the first request.
        qputenv("TARNIX_API_URL", m_service->address().toUtf8());
        Theme::apply(*qApp);
    }

    void init()
    {
        // Drops what the previous test registered, including the dialog presenter that show() tied
        // to a window now destroyed. The new fakes come after it, or they would be dropped too.
        locator().reset();
        m_platform = std::make_unique<FakePlatform>();
        m_holders = std::make_unique<AppleHolders>();
        m_teams = std::make_unique<TeamProvider>();
        // Connected before signIn(), because the change signal from the login is what makes the
        // team provider fetch. Using m_teams as context ends the connection when it is destroyed.
        connect(&m_holders->users, &UserProvider::changed, m_teams.get(),
                [this] { m_teams->updateProviders(m_holders->users); });
        router().replace(Route::HomeRoute);
        // This user manages the demo team and the teams made by newTeam(), so the manager's
        // controls are the default in these tests.
        signIn("demo@tarnix.local", "tarnix-demo");
    }

    void cleanup()
    {
        // Runs after failed tests as well, which may have left the service paused and would
        // otherwise block the next sign-in.
        m_service->resume();
        // The page goes first because it uses the providers, then the team provider, which is fed
        // by the user provider inside m_holders.
        m_window.reset();
        m_teams.reset();
        m_holders.reset();
    }

    void list_showsTheTeams_refreshes_andARowOpensItsPage()
    {
        auto *view = show(new TeamListView(*m_teams));
        QVERIFY(shows(view, "teamsTable"));
        QVERIFY(visibleTexts(view).contains("Demo team"));
        QVERIFY(visibleTexts(view).contains("Admin"));
        keepScreenshot(view, "team-list");

        view->findChild<QToolButton *>("teamListRefreshButton")->click();
        // No events are processed between the click and these two checks, so the page must swap
        // the table for the loading state right away.
        QVERIFY(shows(view, "listLoading"));
        QVERIFY(!shows(view, "teamsTable"));
        QTRY_VERIFY(shows(view, "teamsTable"));

        // The click lands on the label inside the row, so the row has to react to clicks on its
        // children and not only on its own empty space.
        QTest::mouseClick(labelWithText(view, "Demo team"), Qt::LeftButton);
        const auto &stack = router().sectionStack(Section::team);
        QCOMPARE(stack.last().route, Route::TeamDetailRoute);
        // The team travels with the route arguments, so the detail page can start from it without
        // looking it up.
        QCOMPARE(stack.last().arguments.value<TeamDetailRouteArgs>().team.name, QStringLiteral("Demo team"));
    }

    void list_empty_offersToCreate_andTheDialogKeepsAnEmptyName()
    {
        // Registering signs in a new user who belongs to no team, which is the only way here to
        // reach the empty list.
        RegisterViewModel registration(m_holders->users);
        registration.username = "teamless";
        registration.email = "teamless@example.com";
        registration.password = registration.passwordConfirmation = "a long password";
        QCoro::waitFor(registration.onRegister([] {}));
        QTRY_VERIFY(m_teams->teams() && !m_teams->loading());
        auto *view = show(new TeamListView(*m_teams));
        QVERIFY(shows(view, "teamListCreateLink"));
        QVERIFY(visibleTexts(view).contains("You are not part of any team yet. "));
        keepScreenshot(view, "team-list-empty");

        view->findChild<QPushButton *>("teamListCreateLink")->click();
        DefaultModal *dialog = openDialog();
        QVERIFY(visibleTexts(dialog).contains("Enter the name of your new team"));
        // Confirming without a name shows the message inside the dialog and leaves it open, so it
        // can still be cancelled below.
        dialog->findChild<QPushButton *>("confirmDialogButton")->click();
        QTRY_VERIFY(visibleTexts(dialog).contains("Enter a team name"));
        keepScreenshot(dialog, "team-create-dialog-empty");
        closeDialog(dialog, "cancelDialogButton");
        // The list of the new user is still empty, so the rejected confirmation has not created a
        // team.
        QVERIFY(m_teams->teams()->isEmpty());
    }

    void createDialog_showsItsSpinner_thenOpensTheNewTeam()
    {
        auto *view = show(new TeamListView(*m_teams));
        view->findChild<QPushButton *>("teamAddButton")->click();
        DefaultModal *dialog = openDialog();
        QCOMPARE(dialog->findChild<TextFormInput *>("teamNameInput")->lineEdit()->accessibleName(),
                 QStringLiteral("Your team name"));
        // The spaces around the name are deliberate: " Created here " must arrive as "Created
        // here" in both the toast and the team list.
        typeInto(dialog, "teamNameInput", " Created here ");
        keepScreenshot(dialog, "team-create-dialog");
        // Without the pause the answer could come quickly, and the disabled button would be a
        // matter of timing.
        m_service->pause();
        auto *confirm = dialog->findChild<QPushButton *>("confirmDialogButton");
        confirm->click();
        QVERIFY(!confirm->isEnabled());
        m_service->resume();
        QPointer gone(dialog);
        QTRY_VERIFY(!gone);
        QCOMPARE(m_platform->toasts->toasts.last().title, QStringLiteral("New team Created here created"));
        QCOMPARE(router().sectionStack(Section::team).last().route, Route::TeamDetailRoute);
        QCOMPARE(m_teams->teams()->last().name, QStringLiteral("Created here"));
    }

    // Closing the dialog does not take back the request: the team is still created and listed, but
    // the user is not moved to its page.
    void createDialog_closedWhileItsRequestRuns_opensNothing()
    {
        auto *view = show(new TeamListView(*m_teams));
        view->findChild<QPushButton *>("teamAddButton")->click();
        DefaultModal *dialog = openDialog();
        typeInto(dialog, "teamNameInput", "Closed team");
        confirmThenCloseWhileWaiting(dialog);
        // Waiting for the team to appear comes first. The route checked next was the list page
        // from the start, so checking it earlier would prove nothing.
        QTRY_COMPARE(m_teams->teams()->last().name, QStringLiteral("Closed team"));
        QCOMPARE(router().sectionStack(Section::team).last().route, Route::TeamListRoute);
    }

    void detail_asManager_showsTheControls_andTheManagersRowHasAStarOnly()
    {
        auto *view = showDetail(demoTeam());
        // The control name is passed as the failure message, since the line number alone would not
        // tell which round of the loop failed.
        for (const char *control : {"teamDeleteButton", "teamDetailAddMemberButton",
                                    "teamDetailUpdateApplicationsListButton", "teamDetailUpdateAccountsListButton"})
            QVERIFY2(shows(view, control), control);
        const QStringList texts = visibleTexts(view);
        QVERIFY(texts.contains("Team Demo team"));
        QVERIFY(texts.contains("Manager demo (demo@tarnix.local)"));
        QVERIFY(texts.contains("Actions"));
        QVERIFY(texts.contains("Demo App"));
        QVERIFY(texts.contains("No developer account associated with the team"));
        QCOMPARE(view->findChildren<QLabel *>("managerStar").size(), 1);
        const auto removes = view->findChildren<QToolButton *>("removeMemberButton");
        // The team has a manager and alex. One star and one remove button, named after alex, mean
        // that the manager cannot be removed from this page.
        QCOMPARE(removes.size(), 1);
        QCOMPARE(removes.first()->accessibleName(), QStringLiteral("Remove alex"));
        keepScreenshot(view, "team-detail-manager");
    }

    void detail_asMember_hasNoManagerControls()
    {
        // Replaces the demo user signed in by init() and waits for the member's own lists, so the
        // same team is now seen without manager rights.
        signIn(LocalService::memberEmail, LocalService::memberPassword);
        auto *view = showDetail(demoTeam());
        for (const char *control :
             {"teamDeleteButton", "teamDetailAddMemberButton", "teamDetailUpdateApplicationsListButton",
              "teamDetailUpdateAccountsListButton", "removeMemberButton"})
            QVERIFY2(!shows(view, control), control);
        QVERIFY(!visibleTexts(view).contains("Actions"));
        QVERIFY(visibleTexts(view).contains("Manager demo (demo@tarnix.local)"));
        keepScreenshot(view, "team-detail-member");
    }

    void detailDialogs_askFirst_andNoChangesNothing()
    {
        Team team = newTeam();
        // A new team has only its manager, who has no remove button, so a second member is needed
        // for the removal dialog.
        QVERIFY(!QCoro::waitFor(TeamServices::addMemberToTeam(team, "alex")).error);
        auto *view = showDetail(team);

        view->findChild<QToolButton *>("teamDeleteButton")->click();
        DefaultModal *dialog = openDialog();
        QVERIFY(visibleTexts(dialog).contains("Are you sure to delete the team " + team.name + " ?"));
        keepScreenshot(dialog, "team-delete-dialog");
        closeDialog(dialog, "cancelDialogButton");

        view->findChild<QToolButton *>("removeMemberButton")->click();
        dialog = openDialog();
        QVERIFY(visibleTexts(dialog).contains("Remove alex"));
        QVERIFY(visibleTexts(dialog).contains("Are you sure to remove alex from the team ?"));
        keepScreenshot(dialog, "team-remove-member-dialog");
        closeDialog(dialog, "cancelDialogButton");
        // Both cancelled dialogs left the members as they were, and with no toast either, nothing
        // was reported as done.
        QCOMPARE(view->viewModel().team().members, (QStringList{"demo", "alex"}));
        QVERIFY(m_platform->toasts->toasts.isEmpty());
    }

    void removeMember_andDelete_confirmed()
    {
        Team team = newTeam();
        QVERIFY(!QCoro::waitFor(TeamServices::addMemberToTeam(team, "alex")).error);
        QCoro::waitFor(m_teams->fetchTeams());
        // The page below is shown in the test's own window, not by the router. The route is pushed
        // separately so that deleting the team has a detail page to leave.
        router().navigate(Route::TeamDetailRoute, QVariant::fromValue(TeamDetailRouteArgs{team}));
        auto *view = showDetail(team);

        view->findChild<QToolButton *>("removeMemberButton")->click();
        closeDialog(openDialog(), "confirmDialogButton");
        QCOMPARE(m_platform->toasts->toasts.last().title, QStringLiteral("Member alex removed"));
        // Only the manager remains after alex is removed, so no row has a remove button any more.
        QVERIFY(!view->findChild<QToolButton *>("removeMemberButton"));

        view->findChild<QToolButton *>("teamDeleteButton")->click();
        closeDialog(openDialog(), "confirmDialogButton");
        QCOMPARE(m_platform->toasts->toasts.last().title, "Team " + team.name + " delete");
        QCOMPARE(router().sectionStack(Section::team).last().route, Route::TeamListRoute);
    }

    // The page outlives these two dialogs: it shows what the service did.
    void removeAndDeleteDialogs_closedWhileWaiting_stillLeaveThePageRight()
    {
        Team team = newTeam();
        QVERIFY(!QCoro::waitFor(TeamServices::addMemberToTeam(team, "alex")).error);
        QCoro::waitFor(m_teams->fetchTeams());
        router().navigate(Route::TeamDetailRoute, QVariant::fromValue(TeamDetailRouteArgs{team}));
        auto *view = showDetail(team);

        view->findChild<QToolButton *>("removeMemberButton")->click();
        confirmThenCloseWhileWaiting(openDialog());
        // The dialog is already gone when the service answers, so the page's view model has to
        // take in the new members by itself: demo and alex become demo alone.
        QTRY_COMPARE(view->viewModel().team().members, QStringList{"demo"});
        // Polled separately from the members, because the rows may be rebuilt a little after the
        // data changes.
        QTRY_VERIFY(!view->findChild<QToolButton *>("removeMemberButton"));

        view->findChild<QToolButton *>("teamDeleteButton")->click();
        confirmThenCloseWhileWaiting(openDialog());
        QTRY_COMPARE(router().sectionStack(Section::team).last().route, Route::TeamListRoute);
        QCOMPARE(m_platform->toasts->toasts.last().title, "Team " + team.name + " delete");
        // Compared by key, which identifies the team even if another one had the same name.
        for (const Team &listed : *m_teams->teams())
            QVERIFY(listed.key != team.key);
    }

    void addMemberDialog_showsTheServiceText_andClosedWhileWaitingStillUpdatesThePage()
    {
        auto *view = showDetail(newTeam());
        view->findChild<QPushButton *>("teamDetailAddMemberButton")->click();
        DefaultModal *dialog = openDialog();
        QCOMPARE(dialog->findChild<TextFormInput *>("usernameInput")->lineEdit()->accessibleName(),
                 QStringLiteral("Username"));
        // A name the service does not know leaves the dialog open with the service's own text in
        // it. The failure is not shown as a toast, so it stays next to the input.
        typeInto(dialog, "usernameInput", "nobody");
        dialog->findChild<QPushButton *>("confirmDialogButton")->click();
        QTRY_VERIFY(visibleTexts(dialog).contains("There is no user named nobody."));
        QVERIFY(m_platform->toasts->toasts.isEmpty());
        keepScreenshot(dialog, "team-add-member-dialog");

        // typeInto() adds to the text already there, so without this the name sent would be
        // "nobodyalex".
        dialog->findChild<TextFormInput *>("usernameInput")->lineEdit()->clear();
        typeInto(dialog, "usernameInput", "alex");
        confirmThenCloseWhileWaiting(dialog);
        QTRY_VERIFY(view->viewModel().team().members.contains("alex"));
        QTRY_COMPARE(view->findChildren<QToolButton *>("removeMemberButton").size(), 1);
    }

    void manageApplications_showsLockedRows_andClosedWhileSavingChangesNothingShown()
    {
        Team team = newTeam();
        // Linking the account first gives the team an application it has only through that
        // account, which is what makes a row locked in the dialog.
        QVERIFY(
            !QCoro::waitFor(TeamServices::linkDeveloperAccount(m_holders->accounts.developerAccounts()->first(), team))
                 .error);
        auto *view = showDetail(team);
        QVERIFY(visibleTexts(view).contains("Weather"));
        view->findChild<QPushButton *>("teamDetailUpdateApplicationsListButton")->click();
        DefaultModal *dialog = openDialog();
        // The rows appear some time after the dialog opens, so the first label is waited for
        // before its text is read.
        QTRY_VERIFY(dialog->findChild<QLabel *>("lockMessageLabel"));
        const QString lock =
            "(available via the account " + m_holders->accounts.developerAccounts()->first().toString() + ")";
        QCOMPARE(dialog->findChildren<QLabel *>("lockMessageLabel").first()->text(), lock);
        keepScreenshot(dialog, "team-manage-applications-dialog");
        closeDialog(dialog, "cancelDialogButton");

        view->findChild<QPushButton *>("teamDetailUpdateAccountsListButton")->click();
        dialog = openDialog();
        QTRY_VERIFY(dialog->findChild<QCheckBox *>("teamShareCheckBox"));
        QCheckBox *box = dialog->findChild<QCheckBox *>("teamShareCheckBox");
        // The box starts checked because the account was linked above. Clicking it asks for the
        // link to be removed when the dialog is confirmed.
        QVERIFY(box->isChecked());
        keepScreenshot(dialog, "team-manage-accounts-dialog");
        box->click();
        QVERIFY(!box->isChecked());
        confirmThenCloseWhileWaiting(dialog);
        // There is no change to poll for when the expected result is that nothing changes, so the
        // test gives a late answer 200 ms to arrive.
        QTest::qWait(200);
        QVERIFY(visibleTexts(view).contains("Weather")); // the closed dialog's save is not applied
        // The page still lists the one linked account, in line with the application that is still
        // shown.
        QCOMPARE(view->viewModel().accountsNotifier.value().size(), 1);
    }

    void detailPage_closedWhileItLoads_isFine()
    {
        // Paused before the page is built, so its first requests cannot be answered and it is
        // certain to be loading when it is destroyed.
        m_service->pause();
        auto *view = show(
            new TeamDetailView(demoTeam(), {m_holders->users, *m_teams, m_holders->applications, m_holders->accounts}));
        QVERIFY(view->viewModel().isLoading());
        // Destroys the page together with its window while its requests are waiting. Their answers
        // then arrive with no page left to receive them.
        m_window.reset();
        m_service->resume();
        QCoro::waitFor(m_teams->fetchTeams()); // the service answered everything before it
        QVERIFY(m_teams->teams().has_value());
    }
};

// Provides main() with a QApplication, which the widgets need, and runs the private slots in the
// order they are declared.
QTEST_MAIN(TestTeamScreens)
#include "tst_team_screens.moc"
