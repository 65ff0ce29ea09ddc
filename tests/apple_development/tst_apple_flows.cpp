// Developer accounts and applications, through their holders and view models,
// against the local service.

#include "app/app_router.h"
#include "apple_holders.h"
#include "apple_development/application_services.h"
#include "apple_development/private_key_check.h"
#include "apple_development/view_models/apple_add_view_model.h"
#include "apple_development/view_models/apple_list_view_model.h"
#include "apple_development/view_models/application_form_view_model.h"
#include "apple_development/view_models/applications_list_view_model.h"
#include "commons/locator.h"
#include "dev_log_capture.h"
#include "fake_platform.h"
#include "local_service.h"
#include "user/view_models/login_view_model.h"
#include "user/view_models/register_view_model.h"

#include <QTemporaryDir>
#include <QTest>

using Route = AppRouter::Route;

namespace {

const QByteArray keyBody = "MIGTAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBHkwdwIBAQQgSECRETSECRETSECRET";
const QByteArray pemKey = "-----BEGIN PRIVATE KEY-----\n" + keyBody + "\n-----END PRIVATE KEY-----\n";

QStringList keysOf(const std::optional<QList<DeveloperAccount>> &accounts)
{
    QStringList keys;
    for (const DeveloperAccount &account : accounts.value_or(QList<DeveloperAccount>()))
        keys.append(account.apiKeyId);
    return keys;
}

} // namespace

class TestAppleFlows : public QObject {
    Q_OBJECT

private:
    LocalService m_service;
    QTemporaryDir m_files;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<AppleHolders> m_holders;
    int m_nextKeyId = 0;

    AppleProvider &accounts() { return m_holders->accounts; }
    ApplicationsProvider &applications() { return m_holders->applications; }
    AppRouter &router() { return locator().get<AppRouter>(); }

    void signInAsDemo()
    {
        LoginViewModel login(m_holders->users);
        login.email = "demo@tarnix.local";
        login.password = "tarnix-demo";
        QCoro::waitFor(login.onLogin([] {}));
        QVERIFY(m_holders->users.isConnected());
        QTRY_VERIFY(accounts().developerAccounts() && !accounts().loading());
        QTRY_VERIFY(applications().applications() && !applications().loading());
    }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(content);
        return path;
    }

    // A key ID no other account of this run has.
    QString newKeyId() { return QStringLiteral("NEWKEY%1").arg(m_nextKeyId++, 4, 10, QLatin1Char('0')); }

    // Fills the add form with valid values and the picked `.p8` file.
    void fill(AppleAddViewModel &form, const QString &keyId)
    {
        form.teamId = "A1B2C3D4E5";
        form.name = "Studio " + keyId;
        form.keyId = keyId;
        form.issuerId = "57246542-96fe-1a63-e053-0824d011072a";
        m_platform->files->setNextFile(writeFile("AuthKey_" + keyId + ".p8", pemKey));
        QCoro::waitFor(form.pickPrivateKeyPathFile());
    }

    DeveloperAccount addAccount()
    {
        AppleAddViewModel form(accounts());
        const QString keyId = newKeyId();
        fill(form, keyId);
        QCoro::waitFor(form.addAppleDevAccount([] {}));
        const auto &list = *accounts().developerAccounts();
        return *std::find_if(list.begin(), list.end(), [&](const auto &account) { return account.apiKeyId == keyId; });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
    }

    void init()
    {
        locator().reset();
        m_platform = std::make_unique<FakePlatform>();
        m_holders = std::make_unique<AppleHolders>();
        signInAsDemo();
        m_platform->toasts->toasts.clear();
    }

    void signIn_fetchesTheAccounts_thenTheApplications()
    {
        AppleHolders holders;
        QList<bool> applicationsLoading;
        connect(&holders.applications, &ApplicationsProvider::changed, this,
                [&] { applicationsLoading.append(holders.applications.loading()); });
        holders.users.setConnectedUser(m_holders->users.connectedUser());

        QVERIFY(holders.accounts.loading());
        QVERIFY(holders.applications.loading()); // while the accounts are absent
        QTRY_VERIFY(holders.applications.applications().has_value());
        QCOMPARE(holders.accounts.developerAccounts()->first().name, QStringLiteral("Demo Studio"));
        QCOMPARE(holders.applications.applications()->size(), 2);
        QCOMPARE(holders.applications.applications()->first().account->name, QStringLiteral("Demo Studio"));
        QVERIFY(!holders.applications.loading());
        QCOMPARE(applicationsLoading.last(), false);
    }

    void fetch_refused_logsTheListLine_andShowsTheDetail()
    {
        DevLogCapture log;
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"not.a.token"}));
        QCoro::waitFor(accounts().fetchDeveloperAccounts());

        QVERIFY(!accounts().developerAccounts());
        QVERIFY(!accounts().loading());
        QVERIFY(log.contains("Developer Account list not retrieved Error decoding signature."));
        QCOMPARE(m_platform->toasts->toasts.size(), 1);
        const Toast toast = m_platform->toasts->toasts.first();
        QCOMPARE(toast.kind, Toast::Kind::error);
        QCOMPARE(toast.message, QStringLiteral("Error decoding signature."));
        QCOMPARE(toast.duration, Toast::errorDuration);
    }

    void add_withAP8File_reachesTheList_andTheKeyStaysOutOfLogAndToasts()
    {
        DevLogCapture log;
        AppleAddViewModel form(accounts());
        const QString keyId = newKeyId();
        fill(form, keyId);
        QCOMPARE(*form.privateKeyFile(), m_files.filePath("AuthKey_" + keyId + ".p8"));
        QVERIFY(!form.privateKeyPathValidation());

        int successes = 0;
        QCoro::waitFor(form.addAppleDevAccount([&] {
            ++successes;
            QVERIFY(keysOf(accounts().developerAccounts()).contains(keyId)); // refreshed before leaving
        }));

        QCOMPARE(successes, 1);
        QVERIFY(!form.errors());
        QVERIFY(!form.loading());
        QVERIFY(!log.contains(keyBody) && !log.contains("PRIVATE KEY"));
        for (const Toast &toast : m_platform->toasts->toasts)
            QVERIFY(!toast.message.contains(keyBody));
    }

    void add_refused_showsTheServiceTexts_andKeepsTheForm()
    {
        AppleAddViewModel form(accounts());
        fill(form, newKeyId());
        form.teamId = "team";
        form.issuerId = "issuer";
        QCoro::waitFor(form.addAppleDevAccount([] { QFAIL("added"); }));

        QCOMPARE(form.errors()->apple_id, QStringLiteral("A Team ID is 10 capital letters and digits."));
        QVERIFY(form.errors()->api_issuer_id.has_value());
        QVERIFY(!form.errors()->api_key_id && !form.errors()->name);
        QCOMPARE(form.teamId, QStringLiteral("team"));
        QVERIFY(form.privateKeyFile().has_value());
        QVERIFY(!form.loading());

        // An empty Team ID is caught before sending, and the service's texts go.
        form.teamId.clear();
        DevLogCapture log;
        QCoro::waitFor(form.addAppleDevAccount([] { QFAIL("added"); }));
        QCOMPARE(form.teamIdValidation(), std::optional<QString>("Enter a team ID"));
        QVERIFY(!form.errors());
        QVERIFY(log.lines().isEmpty());
    }

    void add_withEmptyName_sendsIt()
    {
        AppleAddViewModel form(accounts());
        const QString keyId = newKeyId();
        fill(form, keyId);
        form.name.clear();
        bool added = false;
        QCoro::waitFor(form.addAppleDevAccount([&] { added = true; }));
        QVERIFY(added);
        QVERIFY(keysOf(accounts().developerAccounts()).contains(keyId));
    }

    void add_nothingPicked_asksForTheKey_andSendsNothing()
    {
        AppleAddViewModel form(accounts());
        form.teamId = "A1B2C3D4E5";
        form.keyId = newKeyId();
        form.issuerId = "57246542-96fe-1a63-e053-0824d011072a";
        m_platform->files->setNextFile(std::nullopt); // cancelled
        QCoro::waitFor(form.pickPrivateKeyPathFile());
        QVERIFY(!form.privateKeyFile());
        DevLogCapture log;
        QCoro::waitFor(form.addAppleDevAccount([] { QFAIL("added"); }));
        QCOMPARE(form.privateKeyPathValidation(), std::optional<QString>("Enter a private key path"));
        QVERIFY(log.lines().isEmpty());
    }

    void privateKey_isCheckedWhenPicked_andAWrongFileIsNeverSent_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QByteArray pad(privateKeySizeLimit - pemKey.size(), '\n');
        QTest::newRow("PEM") << pemKey << "";
        QTest::newRow("PEM at the limit") << QByteArray(pemKey + pad) << "";
        QTest::newRow("PEM between blank lines") << QByteArray("\n\n" + pemKey + "\n") << "";
        QTest::newRow("over 64 KiB") << QByteArray(pemKey + pad + '\n')
                                     << "This file is too large to be a private key (over 64 KiB): pick the .p8 file "
                                        "downloaded from App Store Connect.";
        QTest::newRow("not PEM") << QByteArray("{\"name\": \"not a key\"}")
                                 << "This file is not a private key: pick the .p8 file downloaded from App Store "
                                    "Connect.";
        QTest::newRow("a certificate") << QByteArray("-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n")
                                       << "This file is not a private key: pick the .p8 file downloaded from App "
                                          "Store Connect.";
        QTest::newRow("end before begin")
            << QByteArray("-----END PRIVATE KEY-----\n-----BEGIN PRIVATE KEY-----\n")
            << "This file is not a private key: pick the .p8 file downloaded from App Store Connect.";
    }

    void privateKey_isCheckedWhenPicked_andAWrongFileIsNeverSent()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        AppleAddViewModel form(accounts());
        const QString keyId = newKeyId();
        fill(form, keyId);
        m_platform->files->setNextFile(writeFile("picked.p8", content));
        QCoro::waitFor(form.pickPrivateKeyPathFile());
        QCOMPARE(form.privateKeyPathValidation().value_or(""), message);

        DevLogCapture log;
        bool added = false;
        QCoro::waitFor(form.addAppleDevAccount([&] { added = true; }));
        QCOMPARE(added, message.isEmpty());
        QCOMPARE(form.privateKeyPathValidation().value_or(""), message);
        if (!message.isEmpty())
            QVERIFY(log.lines().isEmpty()); // nothing went out
    }

    void privateKey_goneAfterPicking_isToldOnSubmit()
    {
        AppleAddViewModel form(accounts());
        fill(form, newKeyId());
        QFile::remove(*form.privateKeyFile());
        QCoro::waitFor(form.addAppleDevAccount([] { QFAIL("added"); }));
        QCOMPARE(form.privateKeyPathValidation(), std::optional<QString>("This file cannot be read."));
    }

    void add_secondSubmitWhileBusy_isIgnored()
    {
        AppleAddViewModel form(accounts());
        const QString keyId = newKeyId();
        fill(form, keyId);
        int successes = 0;
        auto first = form.addAppleDevAccount([&] { ++successes; });
        QVERIFY(form.loading());
        QCoro::waitFor(form.addAppleDevAccount([&] { ++successes; }));
        QCoro::waitFor(std::move(first));
        QCOMPARE(successes, 1);
        QVERIFY(!form.errors()); // a second request would have been refused as a duplicate key
        QCOMPARE(keysOf(accounts().developerAccounts()).count(keyId), 1);
    }

    void picker_secondOpenWhilePicking_isIgnored()
    {
        AppleAddViewModel form(accounts());
        QList<bool> picking;
        connect(&form, &AppleAddViewModel::changed, this, [&] { picking.append(form.picking()); });
        QCoro::waitFor(form.pickPrivateKeyPathFile());
        QCOMPARE(picking, (QList<bool>{true, false}));
        QCOMPARE(m_platform->files->titles, QStringList{"Select a file"});
    }

    void deleteAccount_goesThroughTheConfirmation_data()
    {
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::newRow("Yes") << std::optional(true);
        QTest::newRow("No") << std::optional(false);
        QTest::newRow("dismissed") << std::optional<bool>();
    }

    void deleteAccount_goesThroughTheConfirmation()
    {
        QFETCH(std::optional<bool>, answer);
        const DeveloperAccount account = addAccount();
        m_platform->toasts->toasts.clear();
        m_platform->dialogs->setNextAnswer(answer);
        AppleListViewModel list(accounts());
        QCoro::waitFor(list.deleteDeveloperAccount(account));

        const ConfirmationRequest &asked = m_platform->dialogs->requests.last();
        QCOMPARE(asked.title, QStringLiteral("Are you sure to remove this apple developer account ?"));
        QCOMPARE(asked.content, QStringLiteral("Everything related to the Developer Account %1(%2) will be deleted. "
                                               "Are you sure you want to do this ?")
                                    .arg(account.name, account.key));
        QCOMPARE(asked.cancelText, QStringLiteral("No"));
        QCOMPARE(asked.confirmText, QStringLiteral("Yes"));
        QCOMPARE(asked.width, 544);
        QVERIFY(asked.closeOnConfirm);
        const bool deleted = answer == true;
        QCOMPARE(!keysOf(accounts().developerAccounts()).contains(account.apiKeyId), deleted);
        QCOMPARE(m_platform->toasts->toasts.size(), deleted ? 1 : 0);
        if (deleted)
            QCOMPARE(m_platform->toasts->toasts.first().title, QStringLiteral("Delete completed"));
        // What the service holds, not only the list.
        QCoro::waitFor(accounts().fetchDeveloperAccounts());
        QCOMPARE(!keysOf(accounts().developerAccounts()).contains(account.apiKeyId), deleted);
    }

    void deleteAccount_refused_keepsTheList_andTellsWhy()
    {
        DevLogCapture log;
        const auto before = accounts().developerAccounts();
        const auto response = QCoro::waitFor(accounts().deleteDeveloperAccount("nosuchkey"));
        QVERIFY(response.error);
        QCOMPARE(accounts().developerAccounts()->size(), before->size());
        QVERIFY(log.contains("Failed to delete developer account retrieved Not found."));
        QCOMPARE(m_platform->toasts->toasts.last().message, QStringLiteral("Not found."));
    }

    void accountDeleted_refetchesTheApplications()
    {
        const DeveloperAccount account = addAccount();
        ApplicationsCreateViewModel create(applications(), accounts());
        create.setDeveloperAccountText(account.toString());
        create.name = "Doomed";
        create.bundleId = "io.tarnix.doomed";
        QCoro::waitFor(create.createApplication([] {}));
        QTRY_VERIFY(!applications().loading());
        const auto named = [this](const QString &name) {
            const auto &list = applications().applications().value_or(QList<Application>());
            return std::count_if(list.begin(), list.end(), [&](const Application &app) { return app.name == name; });
        };
        QCOMPARE(named("Doomed"), 1);

        QCoro::waitFor(accounts().deleteDeveloperAccount(account.key));
        QVERIFY(applications().loading()); // fetching again
        // The deletion notified twice, so two fetches overlap; the later one has the last word.
        QTRY_VERIFY(!applications().loading() && applications().applications() && named("Doomed") == 0);
    }

    void createAndImport_sendTheChosenAccount_data()
    {
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("appleName");
        QTest::newRow("create") << true << "Shop";
        QTest::newRow("import") << false << "XC io tarnix shop";
    }

    void createAndImport_sendTheChosenAccount()
    {
        QFETCH(bool, create);
        QFETCH(QString, appleName);
        const DeveloperAccount account = addAccount();
        std::unique_ptr<ApplicationFormViewModel> form;
        std::function<QCoro::Task<>(std::function<void()>)> submit;
        if (create) {
            auto *viewModel = new ApplicationsCreateViewModel(applications(), accounts());
            submit = [viewModel](auto onSuccess) { return viewModel->createApplication(onSuccess); };
            form.reset(viewModel);
        } else {
            auto *viewModel = new ApplicationsImportViewModel(applications(), accounts());
            submit = [viewModel](auto onSuccess) { return viewModel->importApplication(onSuccess); };
            form.reset(viewModel);
        }
        QVERIFY(!form->errors()); // accounts exist
        form->setSelectedDeveloperAccount(account);
        form->name = "Shop";
        form->bundleId = "io.tarnix.shop";
        bool done = false;
        QCoro::waitFor(submit([&] {
            done = true;
            const auto &list = *applications().applications();
            const auto found = std::find_if(list.begin(), list.end(),
                                            [&](const Application &app) { return app.account && app.account->key == account.key; });
            QVERIFY(found != list.end());
            QCOMPARE(found->appleName, appleName);
            QCOMPARE(found->toString(), account.toString());
        }));
        QVERIFY(done);
        QVERIFY(!form->loading());
    }

    void create_refused_showsFieldTexts()
    {
        ApplicationsCreateViewModel form(applications(), accounts());
        form.setSelectedDeveloperAccount(accounts().developerAccounts()->first());
        form.name = "Shop";
        form.bundleId = "not a bundle";
        QCoro::waitFor(form.createApplication([] { QFAIL("created"); }));
        QCOMPARE(form.errors()->bundle_id, QStringLiteral("Enter a bundle ID like com.example.app."));
        QVERIFY(!form.errors()->name);
    }

    void form_checksItsInputsAndTheAccount_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("nameMessage");
        QTest::addColumn<QString>("accountMessage");
        QTest::newRow("valid, no account") << "Shop" << false << "" << "Enter a developer account";
        QTest::newRow("invalid, no account") << "" << false << "Enter a name" << "Enter a developer account";
        QTest::newRow("invalid, account") << "" << true << "Enter a name" << "";
    }

    void form_checksItsInputsAndTheAccount()
    {
        QFETCH(QString, name);
        QFETCH(bool, selected);
        QFETCH(QString, nameMessage);
        QFETCH(QString, accountMessage);
        ApplicationsImportViewModel form(applications(), accounts());
        if (selected)
            form.setSelectedDeveloperAccount(accounts().developerAccounts()->first());
        form.name = name;
        form.bundleId = "io.tarnix.checked";
        const auto before = applications().applications()->size();
        QCoro::waitFor(form.importApplication([] { QFAIL("imported"); }));
        QCOMPARE(form.nameValidation().value_or(""), nameMessage);
        QCOMPARE(form.errors() ? form.errors()->account.value_or("") : QString(), accountMessage);
        QCOMPARE(applications().applications()->size(), before);
    }

    void typedText_selectsTheAccountWithThatLabel()
    {
        ApplicationsCreateViewModel form(applications(), accounts());
        const DeveloperAccount demo = accounts().developerAccounts()->first();
        form.setDeveloperAccountText("Demo");
        QVERIFY(!form.selectedDeveloperAccount());
        form.setDeveloperAccountText(demo.toString());
        QCOMPARE(form.selectedDeveloperAccount()->key, demo.key);
        form.setDeveloperAccountText(demo.toString() + "x");
        QVERIFY(!form.selectedDeveloperAccount());

        // While the accounts are being fetched again, the choice stays.
        form.setDeveloperAccountText(demo.toString());
        auto refetch = accounts().fetchDeveloperAccounts();
        form.setDeveloperAccountText("");
        QCOMPARE(form.selectedDeveloperAccount()->key, demo.key);
        QCoro::waitFor(std::move(refetch));
    }

    void freshUser_getsTheNoAccountDialog_data()
    {
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<Route>("shown");
        QTest::newRow("Add one") << std::optional(true) << Route::AppleAddRoute;
        QTest::newRow("Continue anyway") << std::optional(false) << Route::ApplicationsCreateRoute;
        QTest::newRow("closed") << std::optional<bool>() << Route::ApplicationsCreateRoute;
    }

    void freshUser_getsTheNoAccountDialog()
    {
        QFETCH(std::optional<bool>, answer);
        QFETCH(Route, shown);
        static int users = 0;
        RegisterViewModel registration(m_holders->users);
        registration.username = QStringLiteral("fresh%1").arg(++users);
        registration.email = registration.username + "@example.com";
        registration.password = registration.passwordConfirmation = "a long password";
        QCoro::waitFor(registration.onRegister([] {}));
        QTRY_VERIFY(accounts().developerAccounts() && !accounts().loading());
        QVERIFY(accounts().developerAccounts()->isEmpty());

        router().replace(Route::HomeRoute);
        router().navigate(Route::ApplicationsCreateRoute);
        m_platform->dialogs->setNextAnswer(answer);
        const auto asked = m_platform->dialogs->requests.size();
        ApplicationsCreateViewModel form(applications(), accounts());
        QCOMPARE(form.errors()->account, QStringLiteral("You don't have an apple developer account yet"));
        QTRY_COMPARE(m_platform->dialogs->requests.size(), asked + 1);

        const ConfirmationRequest &request = m_platform->dialogs->requests.last();
        QCOMPARE(request.title, QStringLiteral("No apple developer account"));
        QCOMPARE(request.content, QStringLiteral("You don't have an apple developer account yet"));
        QCOMPARE(request.cancelText, QStringLiteral("Continue anyway"));
        QCOMPARE(request.confirmText, QStringLiteral("Add one"));
        const Routes::Section section = *AppRouter::sectionOf(shown);
        QTRY_COMPARE(router().activeSection(), section);
        QCOMPARE(router().sectionStack(section).last().route, shown);
        QCoro::waitFor(accounts().fetchDeveloperAccounts()); // empty again, but already told
        QCOMPARE(m_platform->dialogs->requests.size(), asked + 1);
    }

    void buildNumber_isTheLastPublicationsOrNone()
    {
        const auto &list = *applications().applications();
        const auto keyOf = [&list](const QString &name) {
            return std::find_if(list.begin(), list.end(), [&](const Application &app) { return app.name == name; })->key;
        };
        const auto demo = QCoro::waitFor(ApplicationServices::getApplicationBuildNumber(keyOf("Demo App")));
        QCOMPARE(*demo.data, std::optional(11));
        const auto weather = QCoro::waitFor(ApplicationServices::getApplicationBuildNumber(keyOf("Weather")));
        QVERIFY(!weather.error);
        QCOMPARE(*weather.data, std::optional<int>());
    }

    void formsClosedWhileTheirRequestRuns_stillRefreshTheSharedLists()
    {
        auto add = std::make_unique<AppleAddViewModel>(accounts());
        const QString keyId = newKeyId();
        fill(*add, keyId);
        auto adding = add->addAppleDevAccount([] { QFAIL("the closed form went on"); });
        add.reset();
        QCoro::waitFor(std::move(adding));
        QVERIFY(keysOf(accounts().developerAccounts()).contains(keyId)); // the shared list has it

        auto create = std::make_unique<ApplicationsCreateViewModel>(applications(), accounts());
        create->setSelectedDeveloperAccount(accounts().developerAccounts()->first());
        create->name = "Closed";
        create->bundleId = "io.tarnix.closed";
        auto creating = create->createApplication([] { QFAIL("the closed form went on"); });
        create.reset();
        QCoro::waitFor(std::move(creating));
        const auto &list = *applications().applications();
        QVERIFY(std::any_of(list.begin(), list.end(), [](const Application &app) { return app.name == "Closed"; }));
    }
};

QTEST_GUILESS_MAIN(TestAppleFlows)
#include "tst_apple_flows.moc"
