// Sign-in, start-up, logout, registration and the questionnaire, through their
// view models against the local service.

#include "app/app_router.h"
#include "commons/locator.h"
#include "app/update_check.h"
#include "app/view_models/splash_view_model.h"
#include "fake_platform.h"
#include "local_service.h"
#include "user/token_manager.h"
#include "user/user_provider.h"
#include "user/view_models/login_view_model.h"
#include "user/view_models/onboarding_form_view_model.h"
#include "user/view_models/register_view_model.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Route = AppRouter::Route;

// Drives the account view models against a running local service and checks what the user, the
// secret store and the router hold afterwards. The service is shared by the whole run, while
// init() gives each test an empty locator, a fake platform and a signed-out UserProvider. View
// models receive that provider by reference, so a session opened by one outlives it and can be
// used by the next. Coroutines are run to their end with QCoro::waitFor, except where a test needs
// to act while a request is still open.
class TestAccountFlows : public QObject {
    Q_OBJECT

private:
    LocalService m_service;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<UserProvider> m_users;

    // Looked up at each call and not kept, because init() resets the locator between tests.
    AppRouter &router() { return locator().get<AppRouter>(); }

    // The view model is gone when this returns; the session stays in m_users and the token in the
    // fake secret store.
    void signInAsDemo()
    {
        LoginViewModel login(*m_users);
        login.email = "demo@tarnix.local";
        login.password = "tarnix-demo";
        QCoro::waitFor(login.onLogin([] {}));
        QVERIFY(m_users->isConnected());
    }

private slots:
    void initTestCase()
    {
        // A failure here makes QTest skip the tests, which could not work without the service.
        QVERIFY(m_service.isRunning());
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
    }

    void init()
    {
        // The reset comes first, so that nothing registered by the previous test is left when the
        // new platform and provider are built.
        locator().reset();
        m_platform = std::make_unique<FakePlatform>();
        m_users = std::make_unique<UserProvider>();
    }

    void login_trimsAndLowerCasesTheAddress_andKeepsTheToken()
    {
        LoginViewModel login(*m_users);
        // The demo address with extra spaces and capitals; it has to open the same account as the
        // plain form in signInAsDemo().
        login.email = "  Demo@Tarnix.LOCAL ";
        login.password = "tarnix-demo";
        int successes = 0;
        QCoro::waitFor(login.onLogin([&] { ++successes; }));

        QCOMPARE(successes, 1);
        QCOMPARE(m_users->connectedUser()->username, QStringLiteral("demo"));
        QVERIFY(m_platform->secrets->values.contains(TokenManager::storageKey));
        QVERIFY(!login.loading());
    }

    void login_refused_showsTheServiceTexts_andStaysSignedOut()
    {
        LoginViewModel login(*m_users);
        login.email = "demo@tarnix.local";
        login.password = " tarnix-demo"; // sent as typed, so wrong
        // The callback runs only on success, so reaching it fails the test.
        QCoro::waitFor(login.onLogin([] { QFAIL("signed in"); }));

        // The refusal concerns the pair of address and password, so its text belongs to neither
        // field.
        QCOMPARE(login.credentialsErrors()->nonFieldErrors,
                 QStringLiteral("Unable to log in with provided credentials."));
        QVERIFY(!m_users->isConnected());
        QVERIFY(!login.loading());
    }

    void login_invalidInputs_sendNothing_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailMessage");
        QTest::addColumn<QString>("passwordMessage");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Enter an email address"
                                    << "Enter a password";
        // The empty last column means no message: a one-letter password passes the local check,
        // and only the address is reported.
        QTest::newRow("not an address") << "demo"
                                        << "x"
                                        << "The email format is invalid"
                                        << "";
    }

    void login_invalidInputs_sendNothing()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailMessage);
        QFETCH(QString, passwordMessage);
        LoginViewModel login(*m_users);
        login.email = email;
        login.password = password;
        QCoro::waitFor(login.onLogin([] { QFAIL("signed in"); }));
        QCOMPARE(login.emailValidation().value_or(""), emailMessage);
        QCOMPARE(login.passwordValidation().value_or(""), passwordMessage);
        // No service errors and no stored secret: the refusal came from the form's own checks.
        QVERIFY(!login.credentialsErrors());
        QVERIFY(m_platform->secrets->values.isEmpty());
    }

    void login_secondSubmitWhileBusy_isIgnored()
    {
        LoginViewModel login(*m_users);
        login.email = "demo@tarnix.local";
        login.password = "tarnix-demo";
        int successes = 0;
        // A QCoro task starts running when called and goes on to its first suspension, so
        // loading() is already true on the next line, before any event loop has run.
        auto first = login.onLogin([&] { ++successes; });
        QVERIFY(login.loading());
        QCoro::waitFor(login.onLogin([&] { ++successes; }));
        // The first task still has to finish before counting. A total of 1 shows that the second
        // submit returned without calling its callback.
        QCoro::waitFor(std::move(first));
        QCOMPARE(successes, 1);
    }

    void login_screenClosedMidRequest_keepsNothing_andGoesNowhere()
    {
        router().replace(Route::LoginRoute);
        // Held by pointer so that the test can destroy it at a chosen moment, as closing the
        // screen would.
        auto login = std::make_unique<LoginViewModel>(*m_users);
        login->email = "demo@tarnix.local";
        login->password = "tarnix-demo";
        bool succeeded = false;
        auto running = login->onLogin([&succeeded] { succeeded = true; });
        // Destroyed while its coroutine is suspended on the request. The task in running stays
        // alive, so the coroutine resumes later and must not touch the view model then.
        login.reset();
        QCoro::waitFor(std::move(running));

        // The answer came for a screen that is gone: the user is where the window
        // left them, signed out, with no token kept and nothing shown.
        QVERIFY(!succeeded);
        QVERIFY(!m_users->isConnected());
        QVERIFY(m_platform->secrets->values.isEmpty());
        QVERIFY(m_platform->toasts->toasts.isEmpty());
        // Still the route set at the start, so the late answer caused no navigation.
        QCOMPARE(router().top(), Route::LoginRoute);
    }

    void startUp_withStoredToken_leadsHome_withoutOne_leadsToLogin()
    {
        signInAsDemo();
        m_users = std::make_unique<UserProvider>(); // a new run: only the stored token remains
        // A new process would start without this registration, so it is removed by hand; the
        // session must come back from the secret store alone.
        locator().unregister<TokenModel>();
        QTemporaryDir folder;
        // Kept in a temporary folder, so the test neither reads nor changes real preferences.
        QSettings preferences(folder.filePath("preferences.ini"), QSettings::IniFormat);
        UpdateCheck updates(preferences, {"linux", "12"}, "1.0.4", false);
        SplashViewModel splash(*m_users, updates);
        QCoro::waitFor(splash.load());
        QCOMPARE(router().top(), Route::HomeRoute);

        // Puts the router back on the splash, so that the second half does not start from the home
        // screen reached by the first.
        locator().get<AppRouter>().replaceAll({Route::SplashRoute});
        // Same key as the token saved at sign-in, which it replaces with one the service will not
        // accept.
        m_platform->secrets->values.insert(TokenManager::storageKey, R"({"token":"not.a.token"})");
        m_users = std::make_unique<UserProvider>();
        SplashViewModel refused(*m_users, updates);
        QCoro::waitFor(refused.load());
        QCOMPARE(router().top(), Route::LoginRoute);
        QVERIFY(m_platform->secrets->values.isEmpty()); // the failed refresh cleared it
    }

    void logout_notifiesThreeTimes_andLeavesOnlyTheSplash()
    {
        signInAsDemo();
        router().replace(Route::LoginRoute);
        // The stack is now login then home, so finding a single entry after logout proves that
        // both were removed.
        router().push(Route::HomeRoute);
        QSignalSpy changes(m_users.get(), &UserProvider::changed);
        QList<bool> loggingOut;
        // Reads the flag at the moment of each signal, which a look after the logout could not
        // show. The expected order is false, then true while logging out, then false again.
        connect(m_users.get(), &UserProvider::changed, this, [&] { loggingOut.append(m_users->loggingOut()); });

        QCoro::waitFor(m_users->logout());

        QCOMPARE(loggingOut, (QList<bool>{false, true, false}));
        QVERIFY(!m_users->isConnected());
        QCOMPARE(router().stack().size(), 1);
        QCOMPARE(router().top(), Route::SplashRoute);
        QVERIFY(!locator().isRegistered<TokenModel>());
        QVERIFY(m_platform->secrets->values.isEmpty());
    }

    void register_checksItsInputs_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        // An empty confirmation gets its own message and is not reported as a mismatch.
        QTest::newRow("empty confirmation") << "secret words"
                                            << ""
                                            << "Enter a password";
        // Passwords are compared as typed: the one trailing space is enough to make them differ.
        QTest::newRow("trailing space") << "secret words"
                                        << "secret words "
                                        << "Passwords do not match";
    }

    void register_checksItsInputs()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        RegisterViewModel form(*m_users);
        // The name and address are well formed, leaving the confirmation as the only input to
        // refuse.
        form.username = "someone";
        form.email = "someone@example.com";
        form.password = password;
        form.passwordConfirmation = confirmation;
        QCoro::waitFor(form.onRegister([] { QFAIL("registered"); }));
        QCOMPARE(form.passwordConfirmationValidation().value_or(""), message);
    }

    void register_refused_showsFieldTexts()
    {
        RegisterViewModel form(*m_users);
        form.username = "demo";
        // Capitals do not make a new address: the service must find it taken by the demo account.
        form.email = "DEMO@tarnix.local";
        form.password = form.passwordConfirmation = "1234";
        QCoro::waitFor(form.onRegister([] { QFAIL("registered"); }));
        QCOMPARE(form.credentialsErrors()->username, QStringLiteral("A user with that username already exists."));
        QCOMPARE(form.credentialsErrors()->email, QStringLiteral("A user with that email already exists."));
        // Only the presence of a text is checked, so the service may word its password rule
        // freely. All three fields are reported from one answer.
        QVERIFY(form.credentialsErrors()->password.has_value());
    }

    void register_thenQuestionnaire_leadsHome()
    {
        RegisterViewModel form(*m_users);
        form.username = "Newcomer";
        form.email = " NEWCOMER@example.com ";
        form.password = form.passwordConfirmation = "a fine password";
        bool registered = false;
        QCoro::waitFor(form.onRegister([&] { registered = true; }));
        QVERIFY(registered);
        QCOMPARE(m_users->connectedUser()->username, QStringLiteral("Newcomer"));
        QCOMPARE(m_users->connectedUser()->email, QStringLiteral("newcomer@example.com"));

        OnboardingFormViewModel questionnaire;
        QCoro::waitFor(questionnaire.fetchQuestions());
        // One controller for each question, in the same order, so an index is valid for both
        // lists. They are read after fetchQuestions(), which supplies the questions.
        const auto &controllers = questionnaire.multipleChoicesControllers();
        QCOMPARE(controllers.size(), size_t(questionnaire.questions().size()));
        QVERIFY(controllers.size() >= 3);
        // Questions 0 and 2 get an answer and 1 does not, so the submit must return false and mark
        // just the skipped one invalid.
        controllers[0]->select(questionnaire.questions()[0].answers.first());
        controllers[2]->select(questionnaire.questions()[2].answers.first());
        bool done = false;
        QVERIFY(!QCoro::waitFor(questionnaire.onSubmit([&] { done = true; })));
        QVERIFY(controllers[0]->isValid() && !controllers[1]->isValid() && controllers[2]->isValid());

        // The controllers are counted with size_t and the questions with the signed qsizetype,
        // hence the cast in the loop.
        for (size_t index = 0; index < controllers.size(); ++index)
            controllers[index]->select(questionnaire.questions()[qsizetype(index)].answers.last());
        QVERIFY(QCoro::waitFor(questionnaire.onSubmit([&] { done = true; })));
        QVERIFY(done);
    }
};

// No GUI is needed to run the view models; the core application supplies the event loop that
// waitFor() relies on.
QTEST_GUILESS_MAIN(TestAccountFlows)
#include "tst_account_flows.moc"
