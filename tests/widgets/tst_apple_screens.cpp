// Wiring of the Apple and Applications screens against the local service, on the
// offscreen platform; with TARNIX_SCREENSHOTS set, their pictures.

#include "app/app_router.h"
#include "apple_development/views/apple_add_view.h"
#include "apple_development/views/apple_list_view.h"
#include "apple_development/views/application_form_view.h"
#include "apple_development/views/applications_list_view.h"
#include "apple_holders.h"
#include "commons/locator.h"
#include "commons/platform/qt_dialog_presenter.h"
#include "commons/widgets/accessibility.h"
#include "commons/widgets/data_table.h"
#include "commons/widgets/default_modal.h"
#include "commons/widgets/text_form_input.h"
#include "fake_platform.h"
#include "local_service.h"
#include "screenshots.h"
#include "styles/theme.h"
#include "user/view_models/login_view_model.h"
#include "user/view_models/register_view_model.h"
#include "widget_queries.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using Route = AppRouter::Route;
using Section = AppRouter::Section;

namespace {

const QByteArray pemKey = "-----BEGIN PRIVATE KEY-----\nMIGTAgEAMBMGByqGSM49AgEGCCqGSM49\n-----END PRIVATE KEY-----\n";

} // namespace

class TestAppleScreens : public QObject {
    Q_OBJECT

private:
    LocalService m_service;
    QTemporaryDir m_files;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<AppleHolders> m_holders;
    std::unique_ptr<QWidget> m_window;

    AppRouter &router() { return locator().get<AppRouter>(); }

    // Shows `page` in a window of the usual size.
    template<typename Page>
    Page *show(Page *page)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1200, 800);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        m_window->show();
        QApplication::setActiveWindow(m_window.get()); // keyboard focus for Tab and Enter
        return page;
    }

    void waitForLists()
    {
        QTRY_VERIFY(m_holders->accounts.developerAccounts() && !m_holders->accounts.loading());
        QTRY_VERIFY(m_holders->applications.applications() && !m_holders->applications.loading());
    }

    void signInAsFreshUser()
    {
        static int count = 0;
        RegisterViewModel registration(m_holders->users);
        registration.username = QStringLiteral("screens%1").arg(++count);
        registration.email = registration.username + "@example.com";
        registration.password = registration.passwordConfirmation = "a long password";
        QCoro::waitFor(registration.onRegister([] {}));
        waitForLists();
    }

    QString keyFile()
    {
        const QString path = m_files.filePath("AuthKey_SCREENS001.p8");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(pemKey);
        return path;
    }

    void type(QWidget *root, const char *input, const QString &text)
    {
        QTest::keyClicks(root->findChild<TextFormInput *>(input)->lineEdit(), text);
    }

    // From now on questions open the real dialog over the window.
    void useRealDialogs()
    {
        locator().registerSingleton<DialogPresenter>(std::make_shared<QtDialogPresenter>(m_window.get()));
    }

    // Pictures the open dialog, then answers "No" with its cancel button.
    void pictureDialogAndCancel(const QString &name)
    {
        DefaultModal *dialog = nullptr;
        QTRY_VERIFY((dialog = m_window->findChild<DefaultModal *>()));
        keepScreenshot(dialog, name);
        dialog->findChild<QPushButton *>("cancelDialogButton")->click();
        QTRY_VERIFY(!m_window->findChild<DefaultModal *>());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
        Theme::apply(*qApp);
        installAccessibility();
    }

    void init()
    {
        locator().reset();
        m_platform = std::make_unique<FakePlatform>();
        m_holders = std::make_unique<AppleHolders>();
        router().replace(Route::HomeRoute);
        LoginViewModel login(m_holders->users);
        login.email = "demo@tarnix.local";
        login.password = "tarnix-demo";
        QCoro::waitFor(login.onLogin([] {}));
        waitForLists();
    }

    void cleanup()
    {
        m_window.reset();
        m_holders.reset();
    }

    void appleList_showsTheAccounts_andDeleteAsksFirst()
    {
        auto *view = show(new AppleListView(m_holders->accounts));
        const auto accounts = m_holders->accounts.developerAccounts()->size();
        QVERIFY(shows(view, "developerAccountsTable"));
        QVERIFY(!shows(view, "listLoading") && !shows(view, "listError") && !shows(view, "appleNoAccountAddLink"));
        QVERIFY(visibleTexts(view).contains("Demo Studio"));
        QVERIFY(visibleTexts(view).contains("Apple API Key ID"));
        keepScreenshot(view, "apple-list");

        useRealDialogs();
        view->findChild<QToolButton *>("deleteButton")->click();
        pictureDialogAndCancel("apple-delete-dialog");
        QCOMPARE(m_holders->accounts.developerAccounts()->size(), accounts); // "No": nothing deleted

        view->findChild<QPushButton *>("appleListAddButton")->click();
        QCOMPARE(router().sectionStack(Section::apple).last().route, Route::AppleAddRoute);
    }

    void appleList_followsTheHolder_throughLoadingAndFailure()
    {
        auto *view = show(new AppleListView(m_holders->accounts));
        auto fetching = m_holders->accounts.fetchDeveloperAccounts();
        QVERIFY(shows(view, "listLoading"));
        QVERIFY(!shows(view, "developerAccountsTable"));
        QVERIFY(visibleTexts(view).contains("Awaiting result..."));
        keepScreenshot(view, "apple-list-loading");
        QCoro::waitFor(std::move(fetching));
        QVERIFY(shows(view, "developerAccountsTable"));

        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"not.a.token"}));
        QCoro::waitFor(m_holders->accounts.fetchDeveloperAccounts());
        QVERIFY(shows(view, "listError"));
        QVERIFY(visibleTexts(view).contains("An error has occured during the fetch of the developer accounts"));
        QVERIFY(shows(view, "appleListAddButton"));
        keepScreenshot(view, "apple-list-error");
    }

    void emptyLists_showTheirSentence_andItsLinks()
    {
        signInAsFreshUser();
        auto *apple = show(new AppleListView(m_holders->accounts));
        QVERIFY(shows(apple, "appleNoAccountAddLink"));
        QVERIFY(!shows(apple, "developerAccountsTable"));
        keepScreenshot(apple, "apple-list-empty");
        apple->findChild<QPushButton *>("appleNoAccountAddLink")->click();
        QCOMPARE(router().sectionStack(Section::apple).last().route, Route::AppleAddRoute);

        auto *applications = show(new ApplicationsListView(m_holders->applications));
        QVERIFY(!shows(applications, "applicationsTable") && !shows(applications, "contactUsLink"));
        keepScreenshot(applications, "applications-list-empty");
        applications->findChild<QPushButton *>("importApplicationLink")->click();
        QCOMPARE(router().sectionStack(Section::applications).last().route, Route::ApplicationsImportRoute);
        applications->findChild<QPushButton *>("createApplicationLink")->click();
        QCOMPARE(router().sectionStack(Section::applications).last().route, Route::ApplicationsCreateRoute);
    }

    void appleAdd_tabSkipsThePath_fieldErrorsShow_andSuccessLeads()
    {
        router().push(Route::AppleAddRoute);
        const auto accounts = m_holders->accounts.developerAccounts()->size();
        auto *view = show(new AppleAddView(m_holders->accounts));
        auto *teamId = view->findChild<TextFormInput *>("teamIdInput");
        QCOMPARE(teamId->lineEdit()->accessibleName(), QStringLiteral("Team ID"));
        QCOMPARE(view->findChild<TextFormInput *>("privateKeyPathInput")->lineEdit()->accessibleName(),
                 QStringLiteral("Private key path"));
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        teamId->lineEdit()->setFocus();
        QStringList visited;
        for (int step = 0; step < 5; ++step) {
            QTest::keyClick(m_window->focusWidget(), Qt::Key_Tab);
            QWidget *focused = m_window->focusWidget();
            visited.append(focused->objectName().isEmpty() ? focused->parentWidget()->objectName()
                                                           : focused->objectName());
        }
        QCOMPARE(visited, (QStringList{"nameInput", "keyIdInput", "issuerIdInput", "pickerButton", "appleAddButton"}));

        QTest::keyClick(teamId->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(teamId->lineEdit()->accessibleDescription(), QStringLiteral("Enter a team ID"));

        auto *privateKey = view->findChild<TextFormInput *>("privateKeyPathInput");
        const QString notAKey = m_files.filePath("notes.txt");
        QFile notes(notAKey);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("release notes");
        notes.close();
        m_platform->files->setNextFile(notAKey);
        view->findChild<QPushButton *>("pickerButton")->click();
        QTRY_COMPARE(privateKey->lineEdit()->accessibleDescription(),
                     QStringLiteral("This file is not a private key: pick the .p8 file downloaded from App Store "
                                    "Connect."));
        keepScreenshot(view, "apple-add-not-a-key");
        m_platform->files->setNextFile(keyFile());
        QTest::mouseClick(privateKey->lineEdit(), Qt::LeftButton, {}, QPoint(20, 10)); // the field picks too
        QTRY_COMPARE(privateKey->text(), keyFile());
        QVERIFY(privateKey->lineEdit()->accessibleDescription().isEmpty());
        type(view, "teamIdInput", "team");
        type(view, "keyIdInput", "SCREENS001");
        type(view, "issuerIdInput", "issuer");
        view->findChild<QPushButton *>("appleAddButton")->click();
        QTRY_COMPARE(teamId->lineEdit()->accessibleDescription(),
                     QStringLiteral("A Team ID is 10 capital letters and digits."));
        keepScreenshot(view, "apple-add-errors");

        teamId->lineEdit()->setText("A1B2C3D4E5");
        view->findChild<TextFormInput *>("issuerIdInput")->lineEdit()->setText("57246542-96fe-1a63-e053-0824d011072a");
        QTest::keyClick(view->findChild<TextFormInput *>("issuerIdInput")->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(router().sectionStack(Section::apple).last().route, Route::AppleListRoute);
        QCOMPARE(m_holders->accounts.developerAccounts()->size(), accounts + 1);
    }

    void appleAdd_closedWhileSending_leavesTheAccountAdded()
    {
        const auto accounts = m_holders->accounts.developerAccounts()->size();
        auto *view = show(new AppleAddView(m_holders->accounts));
        m_platform->files->setNextFile(keyFile());
        view->findChild<QPushButton *>("pickerButton")->click();
        QTRY_VERIFY(!view->findChild<TextFormInput *>("privateKeyPathInput")->text().isEmpty());
        type(view, "teamIdInput", "A1B2C3D4E5");
        type(view, "keyIdInput", "SCREENS002");
        type(view, "issuerIdInput", "57246542-96fe-1a63-e053-0824d011072a");
        view->findChild<QPushButton *>("appleAddButton")->click();
        QVERIFY(!view->findChild<QPushButton *>("appleAddButton")->isEnabled());
        QCOMPARE(view->findChild<QPushButton *>("appleAddButton")->text(), QStringLiteral("Loading..."));
        m_window.reset();
        QTRY_VERIFY(m_holders->accounts.developerAccounts()
                    && m_holders->accounts.developerAccounts()->size() == accounts + 1);
        QCOMPARE(router().sectionStack(Section::apple).last().route, Route::AppleListRoute); // not navigated
    }

    void applicationsList_showsTheApplications_andContactUsWrites()
    {
        auto *view = show(new ApplicationsListView(m_holders->applications));
        const auto applications = m_holders->applications.applications()->size();
        QVERIFY(shows(view, "applicationsTable") && shows(view, "contactUsLink"));
        QVERIFY(visibleTexts(view).contains("Weather"));
        QVERIFY(visibleTexts(view).contains(m_holders->applications.applications()->first().toString()));
        keepScreenshot(view, "applications-list");
        view->findChild<QPushButton *>("contactUsLink")->click();
        QCOMPARE(m_platform->urls->opened.last(), QUrl("mailto:contact@tarnix.io"));

        useRealDialogs();
        view->findChild<QToolButton *>("deleteButton")->click();
        pictureDialogAndCancel("applications-delete-dialog");
        QCOMPARE(m_holders->applications.applications()->size(), applications);
    }

    void applicationForm_typeToSelect_fieldErrors_andTheSwitchLink()
    {
        router().push(Route::ApplicationsCreateRoute);
        auto *view = show(new ApplicationsCreateView(m_holders->applications, m_holders->accounts));
        auto *menu = view->findChild<QComboBox *>("developerAccountMenu");
        QVERIFY(menu->isEnabled());
        QCOMPARE(menu->count(), m_holders->accounts.developerAccounts()->size());
        QCOMPARE(menu->accessibleName(), QStringLiteral("Developer Account"));
        const auto &accounts = *m_holders->accounts.developerAccounts();
        const DeveloperAccount demo =
            *std::find_if(accounts.begin(), accounts.end(),
                          [](const DeveloperAccount &account) { return account.name == "Demo Studio"; });

        QTest::keyClick(view->findChild<TextFormInput *>("nameInput")->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(visibleTexts(view).contains("Enter a developer account"));
        QVERIFY(visibleTexts(view).contains("Enter a name"));

        QTest::keyClicks(menu->lineEdit(), demo.toString());
        type(view, "nameInput", "Shop");
        type(view, "bundleIdInput", "not a bundle");
        view->findChild<QPushButton *>("submitButton")->click();
        QTRY_VERIFY(visibleTexts(view).contains("Enter a bundle ID like com.example.app."));
        QVERIFY(!visibleTexts(view).contains("Enter a developer account"));
        keepScreenshot(view, "applications-create-errors");

        view->findChild<QPushButton *>("switchFormLink")->click();
        QCOMPARE(router().sectionStack(Section::applications).last().route, Route::ApplicationsImportRoute);
        QCOMPARE(router().sectionStack(Section::applications).size(), 2);
    }

    void applicationForms_dropDownIsNamedByItsLabel_andGivesItsChoiceAsValue_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("create") << true;
        QTest::newRow("import") << false;
    }

    void applicationForms_dropDownIsNamedByItsLabel_andGivesItsChoiceAsValue()
    {
        QFETCH(bool, create);
        QWidget *view =
            create ? static_cast<QWidget *>(new ApplicationsCreateView(m_holders->applications, m_holders->accounts))
                   : new ApplicationsImportView(m_holders->applications, m_holders->accounts);
        show(view);
        QTest::keyClicks(view->findChild<QComboBox *>("developerAccountMenu")->lineEdit(),
                         m_holders->accounts.developerAccounts()->first().toString());

        verifyDropDownsNamedByTheirLabels(view, 1);
    }

    void applicationForm_withoutAccounts_saysSo_andOffersToAddOne()
    {
        signInAsFreshUser();
        m_platform->dialogs->setNextAnswer(false);
        auto *view = show(new ApplicationsImportView(m_holders->applications, m_holders->accounts));
        QVERIFY(!view->findChild<QComboBox *>("developerAccountMenu")->isEnabled());
        QVERIFY(visibleTexts(view).contains("You don't have an apple developer account yet"));
        QTRY_COMPARE(m_platform->dialogs->requests.size(), 1);
        keepScreenshot(view, "applications-import-no-account");

        useRealDialogs();
        m_window->layout()->addWidget(new ApplicationsImportView(m_holders->applications, m_holders->accounts));
        pictureDialogAndCancel("no-account-dialog");
    }

    void applicationForm_closedWhileSending_leavesTheApplication()
    {
        const auto applications = m_holders->applications.applications()->size();
        auto *view = show(new ApplicationsImportView(m_holders->applications, m_holders->accounts));
        QTest::keyClicks(view->findChild<QComboBox *>("developerAccountMenu")->lineEdit(),
                         m_holders->accounts.developerAccounts()->first().toString());
        type(view, "nameInput", "Closing");
        type(view, "bundleIdInput", "io.tarnix.closing");
        QTest::keyClick(view->findChild<TextFormInput *>("bundleIdInput")->lineEdit(), Qt::Key_Return);
        QVERIFY(!view->findChild<QPushButton *>("submitButton")->isEnabled());
        m_window.reset();
        QTRY_VERIFY(!m_holders->applications.loading() && m_holders->applications.applications()
                    && m_holders->applications.applications()->size() == applications + 1);
    }
};

QTEST_MAIN(TestAppleScreens)
#include "tst_apple_screens.moc"
