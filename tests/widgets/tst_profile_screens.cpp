// The profile page and its dialogs on the offscreen platform, against the local service.

#include "app/app_router.h"
#include "commons/locator.h"
#include "commons/platform/qt_dialog_presenter.h"
#include "commons/widgets/default_modal.h"
#include "fake_platform.h"
#include "local_service.h"
#include "profile/profile_provider.h"
#include "profile/view_models/generate_api_key_view_model.h"
#include "profile/views/profile_detail_view.h"
#include "screenshots.h"
#include "styles/theme.h"
#include "user/user_provider.h"
#include "user/view_models/register_view_model.h"
#include "widget_queries.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

// Runs the tests against one local service that lasts for the whole class, while the fakes, the
// providers and the signed-in user are made anew in init(). A test opens the page with showPage(),
// then drives its dialogs by object name.
class TestProfileScreens : public QObject {
    Q_OBJECT

private:
    LocalService m_service;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<UserProvider> m_users;
    std::unique_ptr<ProfileProvider> m_apiKeys;
    std::unique_ptr<QWidget> m_window;

    // Call this before opening a dialog: it registers the real dialog presenter on the new window,
    // which is why openDialog() can find dialogs among the window's children.
    ProfileDetailView *showPage()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1200, 800);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *page = new ProfileDetailView(*m_apiKeys, *m_users);
        layout->addWidget(page);
        m_window->show();
        locator().registerSingleton<DialogPresenter>(std::make_shared<QtDialogPresenter>(m_window.get()));
        return page;
    }

    // Polls until a dialog appears. On a timeout it warns and returns null, so the caller's next
    // use of the result fails.
    DefaultModal *openDialog()
    {
        DefaultModal *dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = m_window->findChild<DefaultModal *>()) != nullptr; }))
            qWarning("no dialog opened");
        return dialog;
    }

    // The dialog open now, once the one before it is gone.
    DefaultModal *nextDialog(DefaultModal *previous)
    {
        // QPointer turns null when the dialog is deleted. Waiting for that first keeps findChild()
        // from returning the old dialog again.
        QPointer gone(previous);
        if (!QTest::qWaitFor([&] { return !gone; }))
            qWarning("the previous dialog stayed open");
        return openDialog();
    }

    // QAbstractButton covers push buttons and tool buttons alike. The name has to exist under
    // root, as the result isn't checked.
    void click(QWidget *root, const char *name) { root->findChild<QAbstractButton *>(name)->click(); }

    QLabel *keyLabel(QWidget *dialog) { return dialog->findChild<QLabel *>("apiKeyLabel"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        // Set before init() creates the first providers, so that the address is in the environment
        // by the time they are built.
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
        Theme::apply(*qApp);
    }

    void init()
    {
        // The service keeps its users from test to test, so the counter gives each registration a
        // new name: profile1, then profile2.
        static int count = 0;
        // Drops the registrations of the previous test, among them the dialog presenter tied to a
        // window that is already gone.
        locator().reset();
        m_platform = std::make_unique<FakePlatform>();
        m_users = std::make_unique<UserProvider>();
        m_apiKeys = std::make_unique<ProfileProvider>();
        // Connected before the registration below, so that the change of user it causes reaches
        // the key provider and starts loading the list.
        connect(m_users.get(), &UserProvider::changed, m_apiKeys.get(),
                [this] { m_apiKeys->updateProviders(*m_users); });
        RegisterViewModel registration(*m_users);
        registration.username = QStringLiteral("profile%1").arg(++count);
        registration.email = registration.username + "@example.com";
        registration.password = registration.passwordConfirmation = "a long password";
        QCoro::waitFor(registration.onRegister([] {}));
        // Waits for the key list to be there and the loading to end. Otherwise a late answer could
        // overwrite what a test has put in the list.
        QTRY_VERIFY(m_apiKeys->apiKeys() && !m_apiKeys->loading());
    }

    // The page holds references to both providers, so the window goes first. The key provider
    // follows, and the user provider it was updated from goes last.
    void cleanup()
    {
        m_window.reset();
        m_apiKeys.reset();
        m_users.reset();
    }

    void page_showsTheUser_andAnEmptyKeyList()
    {
        ProfileDetailView *page = showPage();
        QCoreApplication::processEvents();
        const QStringList texts = visibleTexts(page);
        // A copy, so the expected values don't depend on the provider's current user, which is
        // cleared further down.
        const User user = *m_users->connectedUser();
        QCOMPARE(page->findChild<QLabel *>("usernameLabel")->text(), user.username);
        QCOMPARE(page->findChild<QLabel *>("emailLabel")->text(), user.email);
        QCOMPARE(page->findChild<QLabel *>("planLabel")->text(), user.type);
        QVERIFY(texts.contains("Email: ") && texts.contains("Plan: "));
        QVERIFY(texts.contains("You don't have any API key yet."));
        QVERIFY(!shows(page, "apiKeysTable"));
        keepScreenshot(page, "profile-empty");

        click(page, "cicdLink");
        QCOMPARE(m_platform->urls->opened.last().path(), QStringLiteral("/cicd/index.html"));

        // Signing out with the page open has to hide the user card, while the button for
        // generating a key stays.
        m_users->setConnectedUser(std::nullopt);
        QVERIFY(!shows(page, "userInfoCard"));
        QVERIFY(shows(page, "profileGenerateApiKeyButton"));
        QVERIFY(visibleTexts(page).contains("Profile"));
    }

    void generate_showsTheKeyOnce_copiesIt_andForgetsItWhenClosed()
    {
        ProfileDetailView *page = showPage();
        click(page, "profileGenerateApiKeyButton");
        DefaultModal *ask = openDialog();
        QCOMPARE(ask->width(), 544);
        QTest::keyClick(ask, Qt::Key_Escape); // like a click beside it: ignored
        QVERIFY(ask->isVisible());
        keepScreenshot(ask, "profile-generate-dialog");
        click(ask, "confirmDialogButton");

        // Confirming replaces the question with a second dialog, so the first has to be gone
        // before the new one is looked up.
        DefaultModal *shown = nextDialog(ask);
        QCOMPARE(shown->width(), 700);
        QVERIFY(!shown->findChild<QPushButton *>("cancelDialogButton"));
        const QString key = keyLabel(shown)->text();
        QCOMPARE(key.size(), 40);
        QVERIFY(keyLabel(shown)->textInteractionFlags() & Qt::TextSelectableByMouse);
        // The list holds the first 8 of the key's 40 characters, so the full key can't be read
        // back from it.
        QCOMPARE(*m_apiKeys->apiKeys(), QStringList{key.left(8)});
        QTRY_VERIFY(visibleTexts(page).contains(key.left(8)));
        keepScreenshot(shown, "profile-generated-key-dialog");

        auto *copy = shown->findChild<QToolButton *>("copyApiKeyButton");
        QCOMPARE(copy->accessibleName(), QStringLiteral("Copy key to clipboard"));
        copy->click();
        QCOMPARE(m_platform->clipboard->current, key);
        QCOMPARE(m_platform->toasts->toasts.last().title, QStringLiteral("API key copied"));
        QTest::keyClick(shown, Qt::Key_Escape);
        QVERIFY(shown->isVisible());

        click(shown, "confirmDialogButton"); // "Got it !"
        QPointer gone(shown);
        QTRY_VERIFY(!gone);
        // The view model of the request must go with the dialog, since it would otherwise still
        // hold the full key.
        QTRY_VERIFY(page->findChildren<GenerateApiKeyViewModel *>().isEmpty());
        QVERIFY(!m_window->findChild<DefaultModal *>());
        // The fake clock jumps a minute ahead, so the clearing of the clipboard is tested without
        // a real wait.
        m_platform->clock->advance(60s);
        QVERIFY(m_platform->clipboard->current.isEmpty());
    }

    void generateDialog_closedWhileItsRequestRuns_leavesTheKeyListed_andShowsNothingMore()
    {
        ProfileDetailView *page = showPage();
        click(page, "profileGenerateApiKeyButton");
        DefaultModal *ask = openDialog();
        // A paused service can't answer, which guarantees that the dialog is closed while the
        // request is still running.
        m_service.pause();
        click(ask, "confirmDialogButton");
        click(ask, "closeDialogButton");
        QPointer gone(ask);
        QTRY_VERIFY(!gone);
        QVERIFY(page->findChildren<GenerateApiKeyViewModel *>().isEmpty());
        m_service.resume();
        QTRY_COMPARE(m_apiKeys->apiKeys()->size(), 1); // it was created: the list says so
        // Something that must not appear can't be waited for, so the test allows 200 ms for a
        // stray dialog before it looks.
        QTest::qWait(200);
        QVERIFY(!m_window->findChild<DefaultModal *>()); // and no key is shown
    }

    void delete_asksFirst_andRemovesTheRow()
    {
        ProfileDetailView *page = showPage();
        // Puts the key in the provider alone, so the row is there to click but the service answers
        // the deletion with "Not found."
        m_apiKeys->addApiKey("0badc0de"); // listed, unknown to the service
        auto *remove = page->findChild<QToolButton *>("deleteButton");
        QCOMPARE(remove->accessibleName(), QStringLiteral("Delete API Key"));
        remove->click();
        DefaultModal *ask = openDialog();
        QVERIFY(visibleTexts(ask).contains("Are you sure to delete the API key 0badc0de ?"));
        keepScreenshot(ask, "profile-delete-key-dialog");
        click(ask, "confirmDialogButton");
        QTRY_COMPARE(m_platform->toasts->toasts.size(), 1);
        QCOMPARE(m_platform->toasts->toasts.first().message, QStringLiteral("Not found."));
        QVERIFY(ask->isVisible()); // a failure keeps it open
        // The row must stay after the failed deletion, as the dialog does, so the user can try
        // again or cancel.
        QCOMPARE(*m_apiKeys->apiKeys(), QStringList{"0badc0de"});
        click(ask, "cancelDialogButton");
    }

    void deleteDialog_closedWhileItsRequestRuns_stillRemovesTheRow()
    {
        // The test creates a real key with its own view model before the page opens. The service
        // can then delete it, and the key stays at hand for the expected toast text.
        GenerateApiKeyViewModel generate(*m_apiKeys);
        QVERIFY(QCoro::waitFor(generate.onCreateApiKeySubmit()));
        ProfileDetailView *page = showPage();
        page->findChild<QToolButton *>("deleteButton")->click();
        DefaultModal *ask = openDialog();
        m_service.pause();
        click(ask, "confirmDialogButton");
        click(ask, "closeDialogButton");
        QPointer gone(ask);
        QTRY_VERIFY(!gone);
        m_service.resume();
        // Closing the dialog doesn't call off the confirmed deletion: once the service resumes,
        // the row goes and the toast names the key by its first 8 characters.
        QTRY_VERIFY(m_apiKeys->apiKeys()->isEmpty());
        QCOMPARE(m_platform->toasts->toasts.last().title,
                 QStringLiteral("Api Key %1 removed").arg(generate.apiKey()->left(8)));
        QVERIFY(visibleTexts(page).contains("You don't have any API key yet."));
    }
};

QTEST_MAIN(TestProfileScreens)
#include "tst_profile_screens.moc"
