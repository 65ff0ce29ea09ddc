// The whole client in a window against the local service: sign in, sign out,
// register and answer the questionnaire.

#include "app/app.h"
#include "app/app_router.h"
#include "commons/locator.h"
#include "commons/widgets/text_form_input.h"
#include "fake_platform.h"
#include "local_service.h"
#include "screenshots.h"
#include "styles/theme.h"
#include "user/views/multiple_choices_question.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using Route = AppRouter::Route;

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

    void cleanupTestCase()
    {
        m_app.reset();
        QVERIFY(m_service.stop());
    }
};

QTEST_MAIN(TestAppFlows)
#include "tst_app_flows.moc"
