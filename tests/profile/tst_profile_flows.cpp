// API keys through their holder and view models, against the local service.

#include "commons/locator.h"
#include "dev_log_capture.h"
#include "fake_platform.h"
#include "local_service.h"
#include "profile/profile_provider.h"
#include "profile/view_models/generate_api_key_view_model.h"
#include "profile/view_models/profile_detail_view_model.h"
#include "user/token_model.h"
#include "user/user_provider.h"
#include "user/view_models/register_view_model.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// Runs the real providers and view models with a faked platform. The service lives as long as the
// test object, while init() builds the platform and both providers anew for each test function and
// data row, so tests share accounts on the service but no client state.
class TestProfileFlows : public QObject {
    Q_OBJECT

private:
    LocalService m_service;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<UserProvider> m_users;
    std::unique_ptr<ProfileProvider> m_apiKeys;

    // Valid from init() until cleanup(), which empties the pointer.
    ProfileProvider &apiKeys() { return *m_apiKeys; }

    // Each test has a user of its own, so that it sees only its own keys.
    void signInAsNewUser()
    {
        // The service outlives the single test, so a repeated username would clash with an earlier
        // registration. init() runs per data row too, giving keys1, keys2 and so on.
        static int count = 0;
        RegisterViewModel registration(*m_users);
        registration.username = QStringLiteral("keys%1").arg(++count);
        registration.email = registration.username + "@example.com";
        registration.password = registration.passwordConfirmation = "a long password";
        QCoro::waitFor(registration.onRegister([] {}));
        QVERIFY(m_users->isConnected());
        // The key list is fetched in reaction to UserProvider::changed and nothing here can await
        // it, so the event loop is run until the list is there and loading has ended.
        QTRY_VERIFY(apiKeys().apiKeys() && !apiKeys().loading());
    }

    // A key created on the service; its full text.
    QString createKey()
    {
        // Goes through the shared provider, so its list also grows, by the first 8 characters of
        // the key.
        GenerateApiKeyViewModel generate(apiKeys());
        // QVERIFY returns without a value and cannot be used in a function that returns a QString.
        if (!QCoro::waitFor(generate.onCreateApiKeySubmit()))
            qFatal("no key created");
        return *generate.apiKey();
    }

    // What the service lists now, sorted: it lists in an order of its own.
    QStringList listedByTheService()
    {
        // A new provider holds no list yet, so what it reports has come from the service and not
        // from the state under test. It sends the token found in the locator, so it is refused as
        // well after refuseTheToken().
        ProfileProvider fresh;
        QCoro::waitFor(fresh.fetchApiKeys());
        // The marker text keeps a failed fetch from looking like an empty list.
        QStringList keys = fresh.apiKeys().value_or(QStringList{"not fetched"});
        keys.sort();
        return keys;
    }

    // Swaps the token in the locator for one the service cannot decode. Requests made afterwards
    // are refused, until init() resets the locator for the next test.
    void refuseTheToken() { locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"not.a.token"})); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        // Set before init() makes the first provider and sends the first request.
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
    }

    void init()
    {
        // Drops what the last test registered, such as the token from refuseTheToken(), before the
        // new fakes and providers are made.
        locator().reset();
        m_platform = std::make_unique<FakePlatform>();
        m_users = std::make_unique<UserProvider>();
        m_apiKeys = std::make_unique<ProfileProvider>();
        // Must be connected before signInAsNewUser(): the signal sent on signing in is what starts
        // the fetch that helper waits for. The provider is the context object, so the connection
        // ends with it.
        connect(m_users.get(), &UserProvider::changed, m_apiKeys.get(),
                [this] { m_apiKeys->updateProviders(*m_users); });
        signInAsNewUser();
        // Toasts left from the registration would upset the tests that count them.
        m_platform->toasts->toasts.clear();
    }

    void cleanup()
    {
        // The receiver goes before the sender, so the lambda that dereferences m_apiKeys cannot
        // run once the pointer is empty.
        m_apiKeys.reset();
        m_users.reset();
    }

    void signIn_fetchesTheKeys_andSignedOutFetchesNothing()
    {
        // A new user's list is present but empty, which differs from the absent list of a provider
        // that has not fetched.
        QCOMPARE(*apiKeys().apiKeys(), QStringList());
        const QString key = createKey();
        ProfileProvider other;
        other.updateProviders(UserProvider()); // nobody signed in
        QVERIFY(!other.loading() && !other.apiKeys());
        other.updateProviders(*m_users);
        // Loading is already set when updateProviders() returns; the list itself follows through
        // the event loop.
        QVERIFY(other.loading());
        QTRY_VERIFY(other.apiKeys().has_value());
        // The service too reports just the first 8 characters of a key, which is why the full text
        // can be shown only on creation.
        QCOMPARE(*other.apiKeys(), QStringList{key.left(8)});
    }

    void fetch_refused_logsTheListLine_andShowsTheDetail()
    {
        DevLogCapture log;
        refuseTheToken();
        QCoro::waitFor(apiKeys().fetchApiKeys());
        // A refused fetch drops the list that sign-in had filled; it does not keep the old one.
        QVERIFY(!apiKeys().apiKeys());
        QVERIFY(!apiKeys().loading());
        // The log line is a fixed beginning followed by the service's detail, while the toast
        // below carries the detail alone.
        QVERIFY(log.contains("ApiKeys list not retrieved Error decoding signature."));
        QCOMPARE(m_platform->toasts->toasts.size(), 1);
        QCOMPARE(m_platform->toasts->toasts.first().kind, Toast::Kind::error);
        QCOMPARE(m_platform->toasts->toasts.first().message, QStringLiteral("Error decoding signature."));
        QCOMPARE(m_platform->toasts->toasts.first().duration, Toast::errorDuration);
    }

    void generate_appendsTheFirst8Characters_withoutAFetch_andTheKeyStaysOutOfLogAndToasts()
    {
        const QString first = createKey();
        DevLogCapture log;
        int fetches = 0;
        // Adds one for each change signalled while loading is set, so a total of 0 means that
        // generating a key started no fetch on this provider.
        connect(&apiKeys(), &ProfileProvider::changed, this, [&] { fetches += apiKeys().loading(); });
        GenerateApiKeyViewModel generate(apiKeys());
        QSignalSpy changed(&generate, &GenerateApiKeyViewModel::changed);

        QVERIFY(QCoro::waitFor(generate.onCreateApiKeySubmit()));

        const QString key = *generate.apiKey();
        QVERIFY(QRegularExpression("^[0-9a-f]{40}$").match(key).hasMatch());
        QCOMPARE(changed.size(), 1);
        // The provider appends, so its list is in order of creation. The copy below is sorted
        // because listedByTheService() sorts as well.
        QCOMPARE(*apiKeys().apiKeys(), (QStringList{first.left(8), key.left(8)}));
        QCOMPARE(fetches, 0);
        QStringList both{first.left(8), key.left(8)};
        both.sort();
        QCOMPARE(listedByTheService(), both);
        // Checked after the listing, so the log of that fetch is covered too.
        QVERIFY(!log.joined().contains(key));
        QVERIFY(m_platform->toasts->toasts.isEmpty());
    }

    void generate_refused_logsAndTells_andStaysInTheFirstState()
    {
        DevLogCapture log;
        refuseTheToken();
        GenerateApiKeyViewModel generate(apiKeys());
        QCOMPARE(QCoro::waitFor(generate.onCreateApiKeySubmit()), false);
        QVERIFY(!generate.apiKey());
        // A refused creation leaves the list present and unchanged, unlike a refused fetch, which
        // makes it absent.
        QCOMPARE(*apiKeys().apiKeys(), QStringList());
        QVERIFY(log.contains("Create api key failed Error decoding signature."));
        QCOMPARE(m_platform->toasts->toasts.last().message, QStringLiteral("Error decoding signature."));
        QCOMPARE(m_platform->toasts->toasts.last().duration, Toast::errorDuration);
    }

    void generateDialog_asksFirst_thenShowsTheKeyOnce_data()
    {
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::newRow("Generate") << std::optional(true);
        QTest::newRow("Cancel") << std::optional(false);
        // The empty optional stands for a dialog closed without an answer.
        QTest::newRow("closed") << std::optional<bool>();
    }

    void generateDialog_asksFirst_thenShowsTheKeyOnce()
    {
        QFETCH(std::optional<bool>, answer);
        // Has to be set before generateApiKey() opens its dialog.
        m_platform->dialogs->setNextAnswer(answer);
        ProfileDetailViewModel profile(apiKeys());
        QCoro::waitFor(profile.generateApiKey({}));

        // An empty optional does not equal true, so closing the dialog counts as Cancel.
        const bool generated = answer == true;
        const auto &asked = m_platform->dialogs->requests;
        // The second request, which shows the key, appears only after a confirmed and successful
        // creation.
        QCOMPARE(asked.size(), generated ? 2 : 1);
        QCOMPARE(asked.first().title, QStringLiteral("Generate a new API key ?"));
        QCOMPARE(asked.first().cancelText, QStringLiteral("Cancel"));
        QCOMPARE(asked.first().confirmText, QStringLiteral("Generate"));
        QVERIFY(asked.first().content.isEmpty());
        QVERIFY(!asked.first().dismissible);
        if (generated) {
            const ConfirmationRequest &shown = asked.last();
            QCOMPARE(shown.title, QStringLiteral("API key generated"));
            QCOMPARE(shown.content,
                     QStringLiteral("Your API key will only be shown once. Copy it and save it in a safe place."));
            QCOMPARE(shown.confirmText, QStringLiteral("Got it !"));
            // With nothing to choose, the dialog has a confirm text and no cancel text. It cannot
            // be dismissed by accident, as the key is not shown again.
            QVERIFY(shown.noSelection && shown.cancelText.isEmpty());
            QCOMPARE(shown.width, 700);
            QVERIFY(!shown.dismissible);
        }
        QCOMPARE(apiKeys().apiKeys()->size(), generated ? 1 : 0);
        QCOMPARE(listedByTheService().size(), generated ? 1 : 0); // nothing sent otherwise
        // Once the dialog is closed, its view model and the key are gone.
        QVERIFY(profile.findChildren<GenerateApiKeyViewModel *>().isEmpty());
    }

    void copy_putsTheKeyOnTheClipboard_whichIsClearedAMinuteLater_data()
    {
        QTest::addColumn<QString>("copiedMeanwhile");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("still the key") << QString() << true;
        QTest::newRow("something else copied") << "a shopping list" << false;
    }

    void copy_putsTheKeyOnTheClipboard_whichIsClearedAMinuteLater()
    {
        QFETCH(QString, copiedMeanwhile);
        QFETCH(bool, cleared);
        auto generate = std::make_unique<GenerateApiKeyViewModel>(apiKeys());
        QVERIFY(QCoro::waitFor(generate->onCreateApiKeySubmit()));
        const QString key = *generate->apiKey();
        generate->copyApiKey();
        // The clearing must therefore not depend on the view model that started the copy.
        generate.reset(); // the dialog closes before the minute is over

        FakeClipboard &clipboard = *m_platform->clipboard;
        QCOMPARE(clipboard.current, key);
        QCOMPARE(m_platform->toasts->toasts.size(), 1);
        const Toast toast = m_platform->toasts->toasts.first();
        QCOMPARE(toast.kind, Toast::Kind::success);
        QCOMPARE(toast.title, QStringLiteral("API key copied"));
        QCOMPARE(toast.message, QStringLiteral("The clipboard will be cleared in 60 seconds."));
        if (!copiedMeanwhile.isEmpty())
            clipboard.setText(copiedMeanwhile);
        // Either the key or the text copied since, depending on the row.
        const QString before = clipboard.current;
        // The fake clock stops one second short of the promised 60, where nothing may have
        // changed; the next step reaches 60 exactly.
        m_platform->clock->advance(59s);
        QCOMPARE(clipboard.current, before);
        m_platform->clock->advance(1s);
        // The clipboard is emptied if it still holds the key; a text the user copied in the
        // meantime is left alone.
        QCOMPARE(clipboard.current, cleared ? QString() : copiedMeanwhile);
    }

    void deleteDialog_goesThroughTheConfirmation_data()
    {
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::newRow("Yes") << std::optional(true);
        QTest::newRow("No") << std::optional(false);
        QTest::newRow("dismissed") << std::optional<bool>();
    }

    void deleteDialog_goesThroughTheConfirmation()
    {
        QFETCH(std::optional<bool>, answer);
        // Lists and dialogs identify a key by its first 8 characters, so the tests cut the full
        // text the same way.
        const QString kept = createKey().left(8);
        const QString doomed = createKey().left(8);
        m_platform->dialogs->setNextAnswer(answer);
        ProfileDetailViewModel profile(apiKeys());
        QCoro::waitFor(profile.deleteApiKey(doomed));

        const ConfirmationRequest &asked = m_platform->dialogs->requests.last();
        QCOMPARE(asked.title, QStringLiteral("Delete API Key"));
        QCOMPARE(asked.content, QStringLiteral("Are you sure to delete the API key %1 ?").arg(doomed));
        QCOMPARE(asked.cancelText, QStringLiteral("No"));
        QCOMPARE(asked.confirmText, QStringLiteral("Yes"));
        // Both "No" and a dismissed dialog must leave the key in place.
        const bool deleted = answer == true;
        QStringList expected = deleted ? QStringList{kept} : QStringList{kept, doomed};
        QCOMPARE(*apiKeys().apiKeys(), expected);
        // The provider was compared in order of creation; the service's list comes back sorted.
        expected.sort();
        QCOMPARE(listedByTheService(), expected);
        // Creating the two keys raises no toast, so the single one counted here belongs to the
        // deletion.
        QCOMPARE(m_platform->toasts->toasts.size(), deleted ? 1 : 0);
        if (deleted)
            QCOMPARE(m_platform->toasts->toasts.first().title, QStringLiteral("Api Key %1 removed").arg(doomed));
    }

    void delete_refused_keepsTheRow_andTellsWhy()
    {
        const QString key = createKey().left(8);
        DevLogCapture log;
        ProfileDetailViewModel profile(apiKeys());
        const QString unknown = QStringLiteral("00000000");
        // Calls the submit step directly, without the confirmation dialog, for a key text this
        // user does not have.
        QCOMPARE(QCoro::waitFor(profile.onDeleteApiKeySubmit(unknown)), false);
        // The row is removed after the service agrees, not before, so a refusal leaves the list as
        // it was.
        QCOMPARE(*apiKeys().apiKeys(), QStringList{key});
        QVERIFY(log.contains("Delete api key 00000000 failed Not found."));
        QCOMPARE(m_platform->toasts->toasts.size(), 1);
        QCOMPARE(m_platform->toasts->toasts.first().kind, Toast::Kind::error);
        QCOMPARE(m_platform->toasts->toasts.first().message, QStringLiteral("Not found."));
    }

    void removeApiKey_dropsOneEqualText_andNothingWhileAbsent()
    {
        apiKeys().addApiKey("twin");
        // Equal texts may stand in the list twice, and removing one takes out a single entry.
        apiKeys().addApiKey("twin");
        apiKeys().removeApiKey("twin");
        QCOMPARE(*apiKeys().apiKeys(), QStringList{"twin"});

        refuseTheToken();
        // The refused fetch makes the list absent, which sets up the second half of the test.
        QCoro::waitFor(apiKeys().fetchApiKeys());
        // Created after the fetch, so the signals of the fetch itself are not counted.
        QSignalSpy changed(&apiKeys(), &ProfileProvider::changed);
        apiKeys().addApiKey("lost");
        apiKeys().removeApiKey("twin");
        // Adding to an absent list does not create one: a list holding just "lost" would pass for
        // the user's complete set of keys.
        QVERIFY(!apiKeys().apiKeys());
        QCOMPARE(changed.size(), 0);
    }
};

QTEST_MAIN(TestProfileFlows)
#include "tst_profile_flows.moc"
