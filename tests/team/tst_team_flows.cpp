// Teams, their members and what they share, through the holders and view models,
// against the local service: the demo user manages "Demo team", whose member
// "alex" sees it without the manager's rights.

#include "app/app_router.h"
#include "apple_development/apple_services.h"
#include "apple_development/application_services.h"
#include "apple_holders.h"
#include "commons/locator.h"
#include "dev_log_capture.h"
#include "fake_platform.h"
#include "local_service.h"
#include "team/team_detail_route_args.h"
#include "team/team_provider.h"
#include "team/team_services.h"
#include "team/view_models/team_add_member_view_model.h"
#include "team/view_models/team_create_view_model.h"
#include "team/view_models/team_detail_view_model.h"
#include "team/view_models/team_manage_accounts_view_model.h"
#include "team/view_models/team_manage_applications_view_model.h"
#include "user/view_models/login_view_model.h"

#include <QTemporaryDir>
#include <QTest>

using Route = AppRouter::Route;
using Section = AppRouter::Section;

namespace {

const QString uniqueSetError = QStringLiteral("The fields application, team must make a unique set.");

// The Apple holders and the teams, wired as the application root wires them.
struct TeamHolders : AppleHolders {
    TeamProvider teams;

    TeamHolders()
    {
        QObject::connect(&users, &UserProvider::changed, &teams, [this] { teams.updateProviders(users); });
    }
};

// Sorted: the service lists an account's applications in no set order.
QStringList namesOf(const QList<Application> &applications)
{
    QStringList names;
    for (const Application &application : applications)
        names.append(application.name);
    names.sort();
    return names;
}

QStringList toastTitles(const FakePlatform &platform)
{
    QStringList titles;
    for (const Toast &toast : platform.toasts->toasts)
        titles.append(toast.kind == Toast::Kind::error ? toast.message : toast.title);
    return titles;
}

} // namespace

class TestTeamFlows : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LocalService> m_service;
    QTemporaryDir m_files;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<TeamHolders> m_holders;
    int m_teams = 0;

    TeamProvider &teams() { return m_holders->teams; }
    AppRouter &router() { return locator().get<AppRouter>(); }

    void signIn(const QString &email, const QString &password)
    {
        LoginViewModel login(m_holders->users);
        login.email = email;
        login.password = password;
        QCoro::waitFor(login.onLogin([] {}));
        QVERIFY(m_holders->users.isConnected());
        QTRY_VERIFY(teams().teams() && !teams().loading());
        QTRY_VERIFY(m_holders->accounts.developerAccounts() && !m_holders->accounts.loading());
        QTRY_VERIFY(m_holders->applications.applications() && !m_holders->applications.loading());
        m_platform->toasts->toasts.clear();
    }

    // A team of its own for one test, managed by the demo user.
    Team newTeam()
    {
        const auto created = QCoro::waitFor(TeamServices::createTeam(QStringLiteral("Team %1").arg(++m_teams)));
        if (created.error)
            qFatal("team not created: %s", qPrintable(created.detail));
        return *created.data;
    }

    // The page's view model, opened on `team` and loaded.
    std::unique_ptr<TeamDetailViewModel> openDetail(const Team &team)
    {
        auto detail = std::make_unique<TeamDetailViewModel>(team, m_holders->users, teams());
        QCoro::waitFor(detail->init());
        return detail;
    }

    const Application &application(const QString &name)
    {
        const auto &list = *m_holders->applications.applications();
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const Application &application) { return application.name == name; });
        if (found == list.end())
            qFatal("no application %s", qPrintable(name));
        return *found;
    }

    const DeveloperAccount &demoStudio()
    {
        const auto &accounts = *m_holders->accounts.developerAccounts();
        return *std::find_if(accounts.begin(), accounts.end(),
                             [](const DeveloperAccount &account) { return account.name == "Demo Studio"; });
    }

    // The row of `name` in a manage dialog.
    template<typename ViewModel>
    qsizetype rowOf(const ViewModel &manage, const QString &name)
    {
        return manage.rowNames().indexOf(name);
    }

    // A second developer account of the demo user, with one application.
    void addSideAccount()
    {
        const QString key = m_files.filePath("AuthKey_SIDE000001.p8");
        QFile file(key);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("-----BEGIN PRIVATE KEY-----\nMIGTAgEAMBMGByqGSM49AgEGCCqGSM49\n-----END PRIVATE KEY-----\n");
        file.close();
        QVERIFY(!QCoro::waitFor(AppleServices::developerAccountAdd(key, "57246542-96fe-1a63-e053-0824d011072a",
                                                                   "SIDE000001", "Side Studio", "B1B2C3D4E5"))
                     .error);
        QCoro::waitFor(m_holders->accounts.fetchDeveloperAccounts());
        const auto &accounts = *m_holders->accounts.developerAccounts();
        const auto side = std::find_if(accounts.begin(), accounts.end(),
                                       [](const DeveloperAccount &account) { return account.name == "Side Studio"; });
        QVERIFY(side != accounts.end());
        for (const char *name : {"Side App", "Side Two"}) {
            const QString bundle = QStringLiteral("io.tarnix.") + QString::fromLatin1(name).remove(u' ').toLower();
            QVERIFY(!QCoro::waitFor(ApplicationServices::importApplication(bundle, side->key, name)).error);
        }
        QTRY_VERIFY(m_holders->applications.applications() && !m_holders->applications.loading());
        QCoro::waitFor(m_holders->applications.fetchApplications());
    }

private slots:
    void initTestCase()
    {
        m_service = std::make_unique<LocalService>();
        QVERIFY(m_service->isRunning());
        qputenv("TARNIX_API_URL", m_service->address().toUtf8());
        QVERIFY(m_files.isValid());
    }

    void init()
    {
        locator().reset();
        m_platform = std::make_unique<FakePlatform>();
        m_holders = std::make_unique<TeamHolders>();
        signIn("demo@tarnix.local", "tarnix-demo");
    }

    void signIn_fetchesTheTeams()
    {
        const auto &list = *teams().teams();
        const auto demo =
            std::find_if(list.begin(), list.end(), [](const Team &team) { return team.name == "Demo team"; });
        QVERIFY(demo != list.end());
        QCOMPARE(demo->manager->username, QStringLiteral("demo"));
        QVERIFY(demo->members.contains("alex"));
    }

    void fetch_refused_logsTheListLine_andShowsTheDetail()
    {
        DevLogCapture log;
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"not.a.token"}));
        QCoro::waitFor(teams().fetchTeams());
        QVERIFY(!teams().teams());
        QVERIFY(!teams().loading());
        QVERIFY(log.contains("Team list not retrieved Error decoding signature."));
        QCOMPARE(m_platform->toasts->toasts.size(), 1);
        QCOMPARE(m_platform->toasts->toasts.first().kind, Toast::Kind::error);
        QCOMPARE(m_platform->toasts->toasts.first().message, QStringLiteral("Error decoding signature."));
        QCOMPARE(m_platform->toasts->toasts.first().duration, Toast::errorDuration);
    }

    void create_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("created");
        QTest::addColumn<QString>("validation");
        QTest::addColumn<QString>("serviceText");
        QTest::addColumn<QString>("toast");
        QTest::newRow("blanks around") << "  Mobile squad " << true << ""
                                       << ""
                                       << "New team Mobile squad created";
        QTest::newRow("empty") << "" << false << "Enter a team name"
                               << ""
                               << "";
        QTest::newRow("too long") << QString(101, u'x') << false << ""
                                  << "Ensure this field has no more than 100 characters."
                                  << "";
    }

    void create()
    {
        QFETCH(QString, name);
        QFETCH(bool, created);
        QFETCH(QString, validation);
        QFETCH(QString, serviceText);
        QFETCH(QString, toast);
        router().replace(Route::HomeRoute);
        const auto before = teams().teams()->size();
        DevLogCapture log;
        TeamCreateViewModel form(teams());
        form.name = name;

        QCOMPARE(QCoro::waitFor(form.onCreateTeamSubmit()), created);

        QCOMPARE(form.nameValidation().value_or(""), validation);
        QCOMPARE(form.errors() ? form.errors()->name.value_or("") : QString(), serviceText);
        QCOMPARE(toastTitles(*m_platform), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(teams().teams()->size(), before + (created ? 1 : 0));
        if (!validation.isEmpty())
            QVERIFY(log.lines().isEmpty()); // nothing sent
        const auto &stack = router().sectionStack(Section::team);
        QCOMPARE(stack.last().route, created ? Route::TeamDetailRoute : Route::TeamListRoute);
        if (created) {
            const Team added = teams().teams()->last();
            QCOMPARE(added.name, name.trimmed());
            QCOMPARE(stack.last().arguments.value<TeamDetailRouteArgs>().team.key, added.key);
        }
    }

    void create_withTheListAbsent_opensTheTeamWithoutAddingIt()
    {
        router().replace(Route::HomeRoute);
        TeamProvider unfetched;
        TeamCreateViewModel form(unfetched);
        form.name = "Unlisted";
        QVERIFY(QCoro::waitFor(form.onCreateTeamSubmit()));
        QVERIFY(!unfetched.teams());
        QVERIFY(m_platform->toasts->toasts.isEmpty());
        const auto &stack = router().sectionStack(Section::team);
        QCOMPARE(stack.last().route, Route::TeamDetailRoute);
        QCOMPARE(stack.last().arguments.value<TeamDetailRouteArgs>().team.name, QStringLiteral("Unlisted"));
    }

    void detail_showsTheFetchedTeam_andManagerRightsOnlyToTheManager_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("isManager");
        QTest::newRow("manager") << "demo@tarnix.local"
                                 << "tarnix-demo" << true;
        QTest::newRow("member") << LocalService::memberEmail << LocalService::memberPassword << false;
    }

    void detail_showsTheFetchedTeam_andManagerRightsOnlyToTheManager()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, isManager);
        signIn(email, password);
        const auto &list = *teams().teams();
        const Team listed =
            *std::find_if(list.begin(), list.end(), [](const Team &team) { return team.name == "Demo team"; });
        Team stale = listed;
        stale.members.clear();
        TeamDetailViewModel detail(stale, m_holders->users, teams());
        QVERIFY(detail.isLoading());
        QCoro::waitFor(detail.init());

        QVERIFY(!detail.isLoading());
        QCOMPARE(detail.team().members, listed.members); // fetched afresh
        QCOMPARE(detail.isManager(), isManager);
        QCOMPARE(namesOf(detail.applicationsNotifier.value()), QStringList{"Demo App"});
        QVERIFY(detail.accountsNotifier.value().isEmpty());
        if (isManager)
            return;
        // The member's own change is refused by the service, which says why.
        DevLogCapture log;
        QVERIFY(!QCoro::waitFor(detail.onRemoveMemberSubmit("demo")));
        QCOMPARE(toastTitles(*m_platform), QStringList{"Only the team's manager can change it."});
        QVERIFY(log.contains("Team remove member failed Only the team's manager can change it."));
        QCOMPARE(detail.team().members, listed.members);
    }

    void detail_fetchFailing_keepsTheTeamItWasOpenedWith()
    {
        Team gone = newTeam();
        QVERIFY(!QCoro::waitFor(TeamServices::deleteTeam(gone)).error);
        const auto detail = openDetail(gone);
        QVERIFY(!detail->isLoading());
        QCOMPARE(detail->team().key, gone.key);
        QVERIFY(m_platform->toasts->toasts.isEmpty());
    }

    void addMember_data()
    {
        QTest::addColumn<QStringList>("usernames"); // added one after the other
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("validation");
        QTest::addColumn<QString>("serviceText");
        QTest::addColumn<QString>("toast");
        QTest::newRow("the second demo user") << QStringList{"alex"} << true << ""
                                              << ""
                                              << "Member alex added";
        QTest::newRow("unknown") << QStringList{"nobody"} << false << ""
                                 << "There is no user named nobody."
                                 << "";
        QTest::newRow("twice") << QStringList{"alex", "alex"} << false << ""
                               << "alex is already a member of the team."
                               << "Member alex added";
        QTest::newRow("empty") << QStringList{""} << false << "Enter a username"
                               << ""
                               << "";
    }

    void addMember()
    {
        QFETCH(QStringList, usernames);
        QFETCH(bool, added);
        QFETCH(QString, validation);
        QFETCH(QString, serviceText);
        QFETCH(QString, toast);
        const auto detail = openDetail(newTeam());
        bool last = false;
        std::unique_ptr<TeamAddMemberViewModel> form;
        for (const QString &username : usernames) {
            form = std::make_unique<TeamAddMemberViewModel>(*detail);
            form->username = username;
            last = QCoro::waitFor(form->onAddMemberSubmit());
        }
        QCOMPARE(last, added);
        QCOMPARE(form->usernameValidation().value_or(""), validation);
        QCOMPARE(form->errors() ? form->errors()->text.value_or("") : QString(), serviceText);
        QCOMPARE(toastTitles(*m_platform), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(detail->team().members.contains("alex"), toast.contains("added"));
    }

    void removeMember_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("toast");
        QTest::newRow("a member") << "alex" << true << "Member alex removed";
        QTest::newRow("the manager") << "demo" << false << "The manager cannot leave the team.";
        QTest::newRow("not a member") << "casey" << false << "casey is not a member of the team.";
    }

    void removeMember()
    {
        QFETCH(QString, username);
        QFETCH(bool, removed);
        QFETCH(QString, toast);
        Team team = newTeam();
        QVERIFY(!QCoro::waitFor(TeamServices::addMemberToTeam(team, "alex")).error);
        const auto detail = openDetail(team);
        int changes = 0;
        connect(detail.get(), &TeamDetailViewModel::changed, this, [&] { ++changes; });

        QCOMPARE(QCoro::waitFor(detail->onRemoveMemberSubmit(username)), removed);

        QCOMPARE(toastTitles(*m_platform), QStringList{toast});
        QCOMPARE(detail->team().members, removed ? QStringList{"demo"} : QStringList({"demo", "alex"}));
        QCOMPARE(changes, 1);
    }

    void deleteTeam_leavesThePage_andTheList()
    {
        const Team team = newTeam();
        QCoro::waitFor(teams().fetchTeams());
        const auto detail = openDetail(team);
        int left = 0;
        QVERIFY(QCoro::waitFor(detail->onDeleteTeamSubmit([&] { ++left; })));
        QCOMPARE(left, 1);
        QCOMPARE(toastTitles(*m_platform), QStringList{"Team " + team.name + " delete"});
        for (const Team &listed : *teams().teams())
            QVERIFY(listed.key != team.key);
        QVERIFY(QCoro::waitFor(TeamServices::getTeam(team.key)).error);

        // Gone already: refused, and the page stays.
        DevLogCapture log;
        QVERIFY(!QCoro::waitFor(detail->onDeleteTeamSubmit([&] { ++left; })));
        QCOMPARE(left, 1);
        QVERIFY(log.contains("Team delete failed Not found."));
    }

    void manageApplications_locksWhatAnAccountShares_andKeepsRowErrorsToTheirSave()
    {
        addSideAccount();
        const Team team = newTeam();
        QVERIFY(!QCoro::waitFor(TeamServices::linkDeveloperAccount(demoStudio(), team)).error);
        const auto detail = openDetail(team);
        QCOMPARE(namesOf(detail->applicationsNotifier.value()), (QStringList{"Demo App", "Weather"}));
        for (const Application &shown : detail->applicationsNotifier.value())
            QCOMPARE(shown.account->key, demoStudio().key);

        TeamManageApplicationsViewModel manage(m_holders->applications, m_holders->users, *detail);
        QVERIFY(!manage.isLoading());
        CheckBoxListViewController &rows = *manage.checkBoxListViewController();
        const qsizetype demoApp = rowOf(manage, "Demo App");
        QVERIFY(rows.at(demoApp).isLocked());
        QCOMPARE(rows.at(demoApp).value(), std::optional(true));
        QCOMPARE(rows.at(demoApp).isLockedMessage(),
                 std::optional("available via the account " + demoStudio().toString()));
        const qsizetype side = rowOf(manage, "Side App");
        const qsizetype sideTwo = rowOf(manage, "Side Two");
        QCOMPARE(rows.at(side).value(), std::optional(false));
        QVERIFY(!rows.at(side).isLocked());

        // Someone links "Side App" meanwhile: its row fails, "Side Two" is still sent.
        rows.at(side).setValue(true);
        rows.at(sideTwo).setValue(true);
        QVERIFY(!QCoro::waitFor(TeamServices::linkApplication(application("Side App"), team)).error);
        const auto shownBefore = namesOf(detail->applicationsNotifier.value());
        QVERIFY(!QCoro::waitFor(manage.onSaveApplicationListSubmit()));
        QCOMPARE(rows.itemError(side), std::optional(uniqueSetError));
        QVERIFY(!rows.itemError(sideTwo));
        QCOMPARE(namesOf(detail->applicationsNotifier.value()), shownBefore);
        QVERIFY(m_platform->toasts->toasts.isEmpty());
        const auto onService = QCoro::waitFor(TeamServices::getTeam(team.key));
        QVERIFY(namesOf(onService.data->applications).contains("Side Two"));

        // Back to their first state, nothing is sent and the errors go.
        DevLogCapture log;
        rows.at(side).setValue(false);
        rows.at(sideTwo).setValue(false);
        QVERIFY(QCoro::waitFor(manage.onSaveApplicationListSubmit()));
        QVERIFY(!rows.hasErrors());
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(toastTitles(*m_platform), QStringList{"Applications updated successfully"});
    }

    void manageApplications_linkAndUnlink_showOnThePage()
    {
        const auto detail = openDetail(newTeam());
        {
            TeamManageApplicationsViewModel manage(m_holders->applications, m_holders->users, *detail);
            QVERIFY(manage.selectedApplications().isEmpty());
            manage.checkBoxListViewController()->at(rowOf(manage, "Weather")).setValue(true);
            QVERIFY(QCoro::waitFor(manage.onSaveApplicationListSubmit()));
        }
        QCOMPARE(namesOf(detail->applicationsNotifier.value()), QStringList{"Weather"});
        QCOMPARE(namesOf(detail->team().applications), QStringList{"Weather"});

        TeamManageApplicationsViewModel manage(m_holders->applications, m_holders->users, *detail);
        CheckBoxController &weather = manage.checkBoxListViewController()->at(rowOf(manage, "Weather"));
        QCOMPARE(weather.value(), std::optional(true));
        weather.setValue(false);
        QVERIFY(QCoro::waitFor(manage.onSaveApplicationListSubmit()));
        QVERIFY(detail->applicationsNotifier.value().isEmpty());
        QCOMPARE(toastTitles(*m_platform),
                 (QStringList{"Applications updated successfully", "Applications updated successfully"}));
    }

    void manageApplications_waitsForTheList_andRowsKeepTheirRecords()
    {
        const auto detail = openDetail(newTeam());
        auto fetching = m_holders->applications.fetchApplications();
        QVERIFY(!m_holders->applications.applications());
        TeamManageApplicationsViewModel manage(m_holders->applications, m_holders->users, *detail);
        QVERIFY(manage.isLoading());
        QCoro::waitFor(std::move(fetching));
        QVERIFY(!manage.isLoading());

        // The list is fetched again while the dialog is open: the row still links its own record.
        manage.checkBoxListViewController()->at(rowOf(manage, "Weather")).setValue(true);
        auto again = m_holders->applications.fetchApplications();
        QVERIFY(!m_holders->applications.applications());
        QVERIFY(QCoro::waitFor(manage.onSaveApplicationListSubmit()));
        QCOMPARE(namesOf(detail->applicationsNotifier.value()), QStringList{"Weather"});
        QCoro::waitFor(std::move(again));
    }

    void manageApplications_failureWithoutRowText_endsTheSave()
    {
        const Team team = newTeam();
        const auto detail = openDetail(team);
        TeamManageApplicationsViewModel manage(m_holders->applications, m_holders->users, *detail);
        manage.checkBoxListViewController()->at(rowOf(manage, "Demo App")).setValue(true);
        manage.checkBoxListViewController()->at(rowOf(manage, "Weather")).setValue(true);
        QVERIFY(!QCoro::waitFor(TeamServices::deleteTeam(team)).error);
        DevLogCapture log;

        QVERIFY(!QCoro::waitFor(manage.onSaveApplicationListSubmit()));

        QCOMPARE(toastTitles(*m_platform), QStringList{"Not found."});
        QVERIFY(log.contains("Applications list update failed Not found."));
        QCOMPARE(log.lines().filter("api/v1/applications/").size(), 1); // the second row was not sent
        QVERIFY(!manage.checkBoxListViewController()->hasErrors());
        QVERIFY(detail->applicationsNotifier.value().isEmpty());
    }

    void manageAccounts_sharesTheAccountsApplications_andUnsharingKeepsDirectOnes()
    {
        const Team team = newTeam();
        QVERIFY(!QCoro::waitFor(TeamServices::linkApplication(application("Weather"), team)).error);
        const auto detail = openDetail(team);
        // True when the row started in the other state, unlocked, and the save went through.
        const auto save = [&](bool shared) {
            TeamManageAccountsViewModel manage(m_holders->accounts, m_holders->users, *detail);
            CheckBoxController &row = manage.checkBoxListViewController()->at(rowOf(manage, "Demo Studio"));
            if (row.value() != std::optional(!shared) || row.isLocked())
                return false;
            row.setValue(shared);
            return QCoro::waitFor(manage.onSaveAccountsListSubmit());
        };

        QVERIFY(save(true));
        QCOMPARE(detail->accountsNotifier.value().size(), 1);
        QCOMPARE(detail->accountsNotifier.value().first().key, demoStudio().key);
        QCOMPARE(namesOf(detail->applicationsNotifier.value()), (QStringList{"Demo App", "Weather"}));
        for (const Application &shown : detail->applicationsNotifier.value())
            QCOMPARE(shown.account->key, demoStudio().key); // listed once, through the account

        QVERIFY(save(false));
        QVERIFY(detail->accountsNotifier.value().isEmpty());
        QCOMPARE(namesOf(detail->applicationsNotifier.value()), QStringList{"Weather"});
        QCOMPARE(toastTitles(*m_platform),
                 (QStringList{"Developer accounts updated successfully", "Developer accounts updated successfully"}));
    }

    void viewModels_goneWhileTheirRequestRuns_leaveTheSharedStateRight()
    {
        router().replace(Route::HomeRoute);
        // The page: the fetch ends without it.
        auto detail = openDetail(newTeam());
        {
            auto closing = std::make_unique<TeamDetailViewModel>(detail->team(), m_holders->users, teams());
            auto init = closing->init();
            closing.reset();
            QCoro::waitFor(std::move(init));
        }
        // The create dialog: the team exists and is listed, but no page opens.
        auto create = std::make_unique<TeamCreateViewModel>(teams());
        create->name = "Closed early";
        auto creating = create->onCreateTeamSubmit();
        create.reset();
        QVERIFY(!QCoro::waitFor(std::move(creating)));
        QCOMPARE(teams().teams()->last().name, QStringLiteral("Closed early"));
        QCOMPARE(router().sectionStack(Section::team).last().route, Route::TeamListRoute);

        // The add-member dialog: the page still shows the new member.
        auto add = std::make_unique<TeamAddMemberViewModel>(*detail);
        add->username = "alex";
        auto adding = add->onAddMemberSubmit();
        add.reset();
        QVERIFY(QCoro::waitFor(std::move(adding)));
        QVERIFY(detail->team().members.contains("alex"));

        // A manage dialog: the rows after the running one are not sent.
        auto manage =
            std::make_unique<TeamManageApplicationsViewModel>(m_holders->applications, m_holders->users, *detail);
        manage->checkBoxListViewController()->at(rowOf(*manage, "Demo App")).setValue(true);
        manage->checkBoxListViewController()->at(rowOf(*manage, "Weather")).setValue(true);
        DevLogCapture log;
        auto saving = manage->onSaveApplicationListSubmit();
        manage.reset();
        QVERIFY(!QCoro::waitFor(std::move(saving)));
        QCOMPARE(log.lines().filter("api/v1/applications/").size(), 1);

        // The page during a deletion: the team goes from the list, nothing runs on the page.
        QCoro::waitFor(teams().fetchTeams());
        const Team doomed = detail->team();
        auto deleting = detail->onDeleteTeamSubmit([] { QFAIL("the closed page was left again"); });
        detail.reset();
        QVERIFY(QCoro::waitFor(std::move(deleting)));
        for (const Team &listed : *teams().teams())
            QVERIFY(listed.key != doomed.key);
    }
};

QTEST_GUILESS_MAIN(TestTeamFlows)
#include "tst_team_flows.moc"
