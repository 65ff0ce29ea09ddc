// The whole client in a window against the local service: sign in, sign out,
// register and answer the questionnaire, then set up the Apple side.

#include "app/app.h"
#include "app/app_router.h"
#include "apple_development/applications_provider.h"
#include "commons/locator.h"
#include "commons/widgets/text_form_input.h"
#include "fake_platform.h"
#include "local_service.h"
#include "screenshots.h"
#include "styles/theme.h"
#include "user/views/multiple_choices_question.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using Route = AppRouter::Route;
using Section = AppRouter::Section;

class TestAppFlows : public QObject {
    Q_OBJECT

private:
    LocalService m_service;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<App> m_app;

    QMainWindow *window() const
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *main = qobject_cast<QMainWindow *>(top))
                return main;
        }
        return nullptr;
    }
    AppRouter &router() { return locator().get<AppRouter>(); }

    template<typename T = QWidget>
    T *find(const char *name)
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            const auto found = top->findChildren<T *>(name);
            for (T *widget : found) {
                if (widget->isVisible())
                    return widget;
            }
        }
        return nullptr;
    }

    void type(const char *input, const QString &text)
    {
        auto *field = find<TextFormInput>(input);
        QVERIFY(field);
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        qputenv("TARNIX_BASE_URL", m_service.address().toUtf8());
        m_platform = std::make_unique<FakePlatform>();
        Theme::apply(*qApp);
        m_app = std::make_unique<App>();
        m_app->show();
    }

    void startWithoutToken_leadsToLogin()
    {
        QTRY_COMPARE(router().top(), Route::LoginRoute);
        QTRY_VERIFY(find("loginButton"));
    }

    void signIn_reachesHomeOnTheBuildsSection_andLogoutReturnsToLogin()
    {
        type("emailInput", " Demo@Tarnix.local");
        type("passwordInput", "tarnix-demo");
        QTest::keyClick(find<TextFormInput>("passwordInput")->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(router().top(), Route::HomeRoute);
        QTRY_VERIFY(find<QToolButton>("buildsRailItem"));
        QVERIFY(find<QToolButton>("buildsRailItem")->isChecked());
        keepScreenshot(window(), "e2e-home");

        find<QToolButton>("logoutRailItem")->click();
        QTRY_COMPARE(router().top(), Route::LoginRoute);
        QCOMPARE(router().stack().size(), 1);
        QVERIFY(m_platform->secrets->values.isEmpty());
    }

    void register_thenQuestionnaire_reachesHome()
    {
        QTRY_VERIFY(find("signUpLink"));
        find<QPushButton>("signUpLink")->click();
        QTRY_COMPARE(router().top(), Route::RegisterRoute);
        QTRY_VERIFY(find("registerButton"));
        type("usernameInput", "robin");
        type("emailInput", "robin@example.com");
        type("passwordInput", "a long password");
        type("passwordConfirmationInput", "a long password");
        find<QPushButton>("registerButton")->click();
        QTRY_COMPARE(router().top(), Route::OnboardingFormRoute);

        QTRY_COMPARE(window()->findChildren<MultipleChoicesQuestion *>().size(), 3);
        for (MultipleChoicesQuestion *question : window()->findChildren<MultipleChoicesQuestion *>())
            question->findChildren<QAbstractButton *>().first()->click();
        keepScreenshot(window(), "e2e-onboarding");
        find<QPushButton>("onboardingSubmitButton")->click();
        QTRY_COMPARE(router().top(), Route::HomeRoute);
    }

    void freshAccount_meetsTheNoAccountDialog_addsAnAccount_thenCreatesImportsAndDeletes()
    {
        find<QToolButton>("applicationsRailItem")->click();
        QTRY_VERIFY(find("createApplicationLink")); // no application yet
        m_platform->dialogs->setNextAnswer(true); // "Add one"
        find<QPushButton>("applicationsListNewApplicationButton")->click();
        QTRY_COMPARE(router().activeSection(), Section::apple);
        QTRY_VERIFY(find("appleAddButton"));
        QCOMPARE(m_platform->dialogs->requests.size(), 1);
        QCOMPARE(m_platform->dialogs->requests.last().title, QStringLiteral("No apple developer account"));

        QTemporaryDir folder;
        QFile key(folder.filePath("AuthKey_ROBIN00001.p8"));
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write("-----BEGIN PRIVATE KEY-----\nMIGTAgEAMBMGByqGSM49AgEGCCqGSM49\n-----END PRIVATE KEY-----\n");
        key.close();
        m_platform->files->setNextFile(key.fileName());
        find<QPushButton>("pickerButton")->click();
        type("teamIdInput", "R0B1N2T3E4");
        type("nameInput", "Robin Apps");
        type("keyIdInput", "ROBIN00001");
        type("issuerIdInput", "57246542-96fe-1a63-e053-0824d011072a");
        find<QPushButton>("appleAddButton")->click();
        QTRY_VERIFY(find("developerAccountsTable"));
        QCOMPARE(router().sectionStack(Section::apple).last().route, Route::AppleListRoute);

        const auto addApplication = [this](const char *name, const char *bundleId, bool import) {
            find<QToolButton>("applicationsRailItem")->click();
            // The section shows the page it was left on: the form the dialog led away from.
            if (router().sectionStack(Section::applications).last().route == Route::ApplicationsListRoute) {
                QTRY_VERIFY(find("applicationsListNewApplicationButton"));
                find<QPushButton>("applicationsListNewApplicationButton")->click();
            }
            QTRY_VERIFY(find("switchFormLink"));
            if (import) {
                find<QPushButton>("switchFormLink")->click();
                QTRY_COMPARE(router().sectionStack(Section::applications).last().route, Route::ApplicationsImportRoute);
            }
            auto *menu = find<QComboBox>("developerAccountMenu");
            QTRY_VERIFY(menu->isEnabled());
            QTest::keyClicks(menu->lineEdit(), menu->itemText(0));
            type("nameInput", name);
            type("bundleIdInput", bundleId);
            find<QPushButton>("submitButton")->click();
            QTRY_COMPARE(router().sectionStack(Section::applications).last().route, Route::ApplicationsListRoute);
        };
        addApplication("Robin Shop", "io.robin.shop", false);
        addApplication("Robin Maps", "io.robin.maps", true);
        QTRY_VERIFY(find("applicationsTable"));
        keepScreenshot(window(), "e2e-applications");

        // One of each deleted, after the confirmation.
        auto &toasts = m_platform->toasts->toasts;
        find<QToolButton>("deleteButton")->click();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.last().title, QStringLiteral("Delete completed"));
        QCOMPARE(m_platform->dialogs->requests.last().title,
                 QStringLiteral("Are you sure to remove this application ?"));
        find<QToolButton>("appleRailItem")->click();
        QTRY_VERIFY(find("developerAccountsTable"));
        find<QToolButton>("deleteButton")->click();
        QTRY_COMPARE(toasts.size(), 2);
        QTRY_VERIFY(find("appleNoAccountAddLink"));
        // The deletion makes the applications follow: let that fetch end before the window goes.
        QTRY_VERIFY(!m_app->holders().get<ApplicationsProvider>().loading());
    }

    void cleanupTestCase()
    {
        m_app.reset();
        QVERIFY(m_service.stop());
    }
};

QTEST_MAIN(TestAppFlows)
#include "tst_app_flows.moc"
