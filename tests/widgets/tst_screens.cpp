// Wiring of the screens and shared controls, on the offscreen platform.

#include "app/app_router.h"
#include "commons/locator.h"
#include "app/shared_holders.h"
#include "app/views/home_view.h"
#include "apple_development/apple_provider.h"
#include "builds/build_provider.h"
#include "commons/platform/qt_dialog_presenter.h"
#include "commons/platform/qt_toast_presenter.h"
#include "commons/widgets/default_modal.h"
#include "commons/widgets/text_form_input.h"
#include "fake_platform.h"
#include "profile/profile_provider.h"
#include "screenshots.h"
#include "styles/theme.h"
#include "team/team_provider.h"
#include "user/user_provider.h"
#include "user/views/login_view.h"
#include "user/views/register_view.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QCoroTimer>
#include <QToolButton>

using Route = AppRouter::Route;
using Section = AppRouter::Section;

namespace {

// The holders the sections' first pages show; without a service none of them fetches.
void defineSectionHolders(SharedHolders &holders)
{
    // UserProvider is defined with no dependencies because the lambda for BuildProvider below is
    // handed one. The other holders stand on their own.
    holders.define<UserProvider>([] { return std::make_unique<UserProvider>(); });
    holders.define<AppleProvider>([] { return std::make_unique<AppleProvider>(); });
    // The second template argument names what the lambda needs, so the holders pass their
    // UserProvider in and the lambda does not make a separate one.
    holders.define<BuildProvider, UserProvider>(
        [](UserProvider &users) { return std::make_unique<BuildProvider>(users); });
    holders.define<ProfileProvider>([] { return std::make_unique<ProfileProvider>(); });
    holders.define<TeamProvider>([] { return std::make_unique<TeamProvider>(); });
}

} // namespace

// Each test builds the widget or presenter it needs on the stack, drives it with clicks and keys,
// and reads back the router, the fakes or the child widgets found by object name. Renaming an
// object name in a view therefore breaks these tests at run time, not at compile time. Dialog
// tests keep the task returned by confirm() and wait for it only after the dialog has been
// answered.
class TestScreens : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakePlatform> m_platform;
    // Unlike m_platform this is not rebuilt by init(), so the login and register tests share one
    // instance for the whole run.
    UserProvider m_users;

private slots:
    // The theme belongs to the application object, so applying it once before the first test is
    // enough.
    void initTestCase() { Theme::apply(*qApp); }
    // Runs before each test and before each data row, so addresses and dialog requests recorded by
    // one test are not read by the next.
    void init() { m_platform = std::make_unique<FakePlatform>(); }

    void login_emptySubmitShowsMessages()
    {
        LoginView view(m_users);
        view.resize(1200, 800);
        view.show();
        auto *email = view.findChild<TextFormInput *>("emailInput");
        auto *password = view.findChild<TextFormInput *>("passwordInput");
        // QVERIFY returns from the test when it fails, which keeps the lines below from using a
        // null pointer if an object name has changed.
        QVERIFY(email && password);
        QCOMPARE(password->lineEdit()->echoMode(), QLineEdit::Password);
        keepScreenshot(&view, "login");

        // Return in the email field submits the form while both inputs are still empty, so the
        // check also covers the keyboard path and not only a button.
        QTest::keyClick(email->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(email->lineEdit()->property("error").toBool());
        // The message must also be set as the accessible description, because a screen reader
        // cannot tell the error from the styling alone.
        QCOMPARE(email->lineEdit()->accessibleDescription(), QStringLiteral("Enter an email address"));
        keepScreenshot(&view, "login-validation");
    }

    void login_signUpLink_replacesTheScreen()
    {
        // Puts a known route on top first, so the later comparison with RegisterRoute can only
        // hold if the link changed it.
        locator().get<AppRouter>().replace(Route::LoginRoute);
        LoginView view(m_users);
        view.findChild<QPushButton *>("signUpLink")->click();
        QCOMPARE(locator().get<AppRouter>().top(), Route::RegisterRoute);
        // The view stands alone here and is not managed by the router, so it still exists after
        // the route changed and its second link can be clicked. The view is never shown, because
        // click() works on hidden buttons too.
        view.findChild<QPushButton *>("forgotPasswordLink")->click();
        // Only the end of the address is compared, so the test does not depend on the configured
        // host.
        QVERIFY(m_platform->urls->opened.last().toString().endsWith("/user/password_reset/"));
    }

    void register_confirmationHasAnAccessibleName()
    {
        RegisterView view(m_users);
        view.resize(1200, 800);
        view.show();
        keepScreenshot(&view, "register");
        auto *confirmation = view.findChild<TextFormInput *>("passwordConfirmationInput");
        QCOMPARE(confirmation->lineEdit()->accessibleName(), QStringLiteral("Repeat password"));
    }

    // Checks both directions between rail and router: a click on an item changes the active
    // section, and a navigation made elsewhere moves the highlight.
    void home_railSwitchesSections_andFollowsNavigation()
    {
        // Locals are destroyed in reverse order, so the holders declared here outlive the home
        // view that is built from them.
        SharedHolders holders;
        defineSectionHolders(holders);
        AppRouter &router = locator().get<AppRouter>();
        // The route is set before the view is built, and the view then starts with the builds item
        // checked.
        router.replace(Route::HomeRoute);
        HomeView home(holders);
        home.resize(1200, 800);
        home.show();
        auto *teams = home.findChild<QToolButton *>("teamRailItem");
        auto *apple = home.findChild<QToolButton *>("appleRailItem");
        QVERIFY(home.findChild<QToolButton *>("buildsRailItem")->isChecked());

        teams->click();
        QCOMPARE(router.activeSection(), Section::team);
        QVERIFY(teams->isChecked());
        // This route belongs to the Apple section while the team section is active. The highlight
        // has to move from teams to apple without any click on the rail.
        router.navigate(Route::AppleAddRoute);
        QVERIFY(apple->isChecked());
        QVERIFY(!teams->isChecked());
        keepScreenshot(&home, "home");
        // findChildren searches the whole tree, so tool buttons inside the pages built so far are
        // checked along with the rail items.
        for (QToolButton *item : home.findChildren<QToolButton *>())
            QVERIFY(!item->accessibleName().isEmpty());
    }

    void home_railItemOfTheShownSection_staysHighlighted_data()
    {
        QTest::addColumn<bool>("byAccessibilityAction");
        QTest::newRow("click") << false;
        QTest::newRow("toggle action") << true;
    }

    // Activating the item of the section already shown must leave it checked, although a plain
    // checkable button would switch itself off.
    void home_railItemOfTheShownSection_staysHighlighted()
    {
        QFETCH(bool, byAccessibilityAction);
        SharedHolders holders;
        defineSectionHolders(holders);
        locator().get<AppRouter>().replace(Route::HomeRoute);
        HomeView home(holders);
        home.show();
        auto *builds = home.findChild<QToolButton *>("buildsRailItem");
        // The check sits inside the loop because two rounds hide a plain toggle: checked becomes
        // unchecked after the first and checked again after the second.
        for (int times = 0; times < 2; ++times) {
            // Assistive technology toggles the button through its accessibility interface without
            // any mouse event, so handling mouse clicks alone would not pass this row.
            if (byAccessibilityAction)
                QAccessible::queryAccessibleInterface(builds)->actionInterface()->doAction(
                    QAccessibleActionInterface::toggleAction());
            else
                QTest::mouseClick(builds, Qt::LeftButton);
            QVERIFY(builds->isChecked());
        }
        QCOMPARE(locator().get<AppRouter>().activeSection(), Section::builds);
        // The pattern is anchored at the end of the object name, which leaves out other tool
        // buttons such as the back arrows.
        const auto items = home.findChildren<QToolButton *>(QRegularExpression("RailItem$"));
        // std::count_if returns a signed difference type, and the cast to int gives QCOMPARE two
        // operands of the same type.
        QCOMPARE(int(std::count_if(items.begin(), items.end(), [](QToolButton *item) { return item->isChecked(); })),
                 1);
    }

    // Follows one pushed page through its life: opened from another section, kept when its own
    // rail item is clicked, and closed by its back arrow.
    void home_pageOpenedInAnotherSection_hasItsBackArrow()
    {
        SharedHolders holders;
        defineSectionHolders(holders);
        AppRouter &router = locator().get<AppRouter>();
        router.replace(Route::HomeRoute);
        HomeView home(holders);
        home.resize(1200, 800);
        home.show();
        // The Apple section has been visited, so its page is built while builds is shown.
        home.findChild<QToolButton *>("appleRailItem")->click();
        home.findChild<QToolButton *>("buildsRailItem")->click();

        router.navigate(Route::AppleAddRoute);
        // isVisible() is true only when all the parents are shown as well, so arrows on pages of
        // hidden sections are not counted.
        const auto visibleBackArrows = [&home] {
            const auto arrows = home.findChildren<QToolButton *>("backButton");
            return int(
                std::count_if(arrows.begin(), arrows.end(), [](QToolButton *arrow) { return arrow->isVisible(); }));
        };
        QCOMPARE(visibleBackArrows(), 1);

        // Clicking the rail item of the section already shown keeps the opened page, so there is
        // still one arrow.
        QTest::mouseClick(home.findChild<QToolButton *>("appleRailItem"), Qt::LeftButton);
        QCOMPARE(visibleBackArrows(), 1);
        for (QToolButton *arrow : home.findChildren<QToolButton *>("backButton")) {
            if (arrow->isVisible())
                arrow->click();
        }
        // The navigation had put a second page on the Apple stack, and the back arrow takes it off
        // again, which leaves the first page.
        QCOMPARE(router.sectionStack(Section::apple).size(), 1);
        QTRY_COMPARE(visibleBackArrows(), 0); // the section's first page has none
    }

    // Cancel and the close icon both answer false, while Escape is expected to give an optional
    // without a value, so callers can tell a refusal from a dismissal.
    void dialog_answers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::newRow("confirm") << "confirmDialogButton" << std::optional(true);
        QTest::newRow("cancel") << "cancelDialogButton" << std::optional(false);
        QTest::newRow("close icon") << "closeDialogButton" << std::optional(false);
        QTest::newRow("escape") << "" << std::optional<bool>();
    }

    void dialog_answers()
    {
        QFETCH(QString, button);
        QFETCH(std::optional<bool>, answer);
        QWidget window;
        window.resize(900, 600);
        window.show();
        QtDialogPresenter presenter(&window);
        // The dialog is asked for here but answered later in the test, so the task is kept and not
        // waited for yet. Waiting now would block, since nobody has clicked.
        auto asked = presenter.confirm(
            {.cancelText = "No", .confirmText = "Yes", .content = "Delete the team Mobile ?", .title = "Delete team"});
        DefaultModal *dialog = nullptr;
        // The dialog is looked up as a child of the window given to the presenter. The inner
        // parentheses mark the assignment as intended, and the pointer stays set for the lines
        // below.
        QTRY_VERIFY((dialog = window.findChild<DefaultModal *>()));
        keepScreenshot(dialog, "dialog");
        if (button.isEmpty())
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->findChild<QAbstractButton *>(button)->click();
        // A QCoro task can be moved but not copied, hence std::move. waitFor runs an event loop
        // until the answer arrives.
        QCOMPARE(QCoro::waitFor(std::move(asked)), answer);
    }

    // An action that returns false leaves the dialog open for another try, and closing it
    // afterwards answers false.
    void dialog_confirmActionThatFails_keepsItOpen_thenCloseAnswersFalse()
    {
        QWidget window;
        window.show();
        QtDialogPresenter presenter(&window);
        int runs = 0;
        ConfirmationRequest request{"No", "Yes", "text", "title", false, [&runs]() -> QCoro::Task<bool> {
                                        ++runs;
                                        co_return false;
                                    }};
        auto asked = presenter.confirm(request);
        DefaultModal *dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<DefaultModal *>()));
        auto *confirm = dialog->findChild<QPushButton *>("confirmDialogButton");
        confirm->click();
        QTRY_COMPARE(runs, 1);
        // The button becoming enabled again marks the end of the action, and its text must be back
        // too, so the user can confirm once more.
        QTRY_VERIFY(confirm->isEnabled());
        QCOMPARE(confirm->text(), QStringLiteral("Yes"));
        dialog->findChild<QAbstractButton *>("closeDialogButton")->click();
        QCOMPARE(QCoro::waitFor(std::move(asked)), std::optional(false));
    }

    // The answer belongs to the person closing the dialog, not to the action: it is given without
    // waiting for the action, which still runs to its end.
    void dialog_closedWhileItsActionRuns_answersFalseAtOnce()
    {
        QWidget window;
        window.show();
        QtDialogPresenter presenter(&window);
        bool actionDone = false;
        ConfirmationRequest request{"No", "Yes", "text", "title", false, [&actionDone]() -> QCoro::Task<bool> {
                                        QTimer timer;
                                        // The 200 ms leave time to close the dialog and read its
                                        // answer while the action is still suspended at co_await.
                                        timer.start(200);
                                        co_await timer;
                                        actionDone = true;
                                        co_return true;
                                    }};
        auto asked = presenter.confirm(request);
        DefaultModal *dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<DefaultModal *>()));
        dialog->findChild<QPushButton *>("confirmDialogButton")->click();
        // No event loop runs between the two clicks, so the timer cannot have fired before the
        // dialog is cancelled.
        dialog->findChild<QAbstractButton *>("cancelDialogButton")->click();
        QCOMPARE(QCoro::waitFor(std::move(asked)), std::optional(false));
        // Still false after waitFor, which shows that the answer came before the 200 ms were over.
        QVERIFY(!actionDone);
        // This wait also keeps the local actionDone alive until the coroutine has written to it
        // through its reference.
        QTRY_VERIFY(actionDone); // it finishes later and closes nothing
    }

    // Sets several options at once: a content widget takes the place of the text, the width is
    // taken over, and a successful action does not close the dialog.
    void dialog_options_contentWidgetWidthAndStayingOpen()
    {
        QWidget window;
        window.show();
        QtDialogPresenter presenter(&window);
        int runs = 0;
        ConfirmationRequest request{"No", "Save", "not shown", "<b>Mobile</b> team"};
        request.contentWidget = [] {
            auto *form = new QLineEdit;
            form->setObjectName("teamNameInput");
            return form;
        };
        request.onConfirmPressed = [&runs]() -> QCoro::Task<bool> {
            ++runs;
            co_return true;
        };
        request.closeOnConfirm = false;
        request.width = 700;
        auto asked = presenter.confirm(request);
        DefaultModal *dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<DefaultModal *>()));
        QCOMPARE(dialog->width(), 700);
        QVERIFY(dialog->findChild<QLineEdit *>("teamNameInput"));
        const auto labels = dialog->findChildren<QLabel *>();
        QVERIFY(std::none_of(labels.begin(), labels.end(), [](QLabel *label) { return label->text() == "not shown"; }));
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *label) {
            // The title must be shown as plain text, so the tags in a name such as this one appear
            // as typed and are not rendered as bold.
            return label->text() == "<b>Mobile</b> team" && label->textFormat() == Qt::PlainText;
        }));

        auto *confirm = dialog->findChild<QPushButton *>("confirmDialogButton");
        confirm->click();
        QTRY_COMPARE(runs, 1);
        QTRY_VERIFY(confirm->isEnabled()); // succeeded, and still open
        QVERIFY(window.findChild<DefaultModal *>());
        // The action has succeeded, yet closing with the icon answers false, because only a dialog
        // closed by its confirm button answers true.
        dialog->findChild<QAbstractButton *>("closeDialogButton")->click();
        QCOMPARE(QCoro::waitFor(std::move(asked)), std::optional(false));
    }

    // With noSelection the cancel button is not created at all, rather than hidden, and confirming
    // still answers true.
    void dialog_noSelection_showsOnlyTheConfirmButton()
    {
        QWidget window;
        window.show();
        QtDialogPresenter presenter(&window);
        ConfirmationRequest request{"Cancel", "OK", "Connection details", "Remote access"};
        request.noSelection = true;
        auto asked = presenter.confirm(request);
        DefaultModal *dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<DefaultModal *>()));
        QVERIFY(!dialog->findChild<QPushButton *>("cancelDialogButton"));
        dialog->findChild<QPushButton *>("confirmDialogButton")->click();
        QCOMPARE(QCoro::waitFor(std::move(asked)), std::optional(true));
    }

    // Goes through the free function and the fake presenter, so what is checked is the request it
    // builds and not a dialog on screen.
    void defaultModalFunction_passesItsNamedOptions_andTheUsualWidth()
    {
        bool built = false;
        // No click is needed for waitFor to return, because the fake presenter answers by itself
        // and records the request.
        QCoro::waitFor(defaultModalFunction("No", "Yes", "text", "title",
                                            {.contentWidget =
                                                 [&built] {
                                                     built = true;
                                                     return new QLabel;
                                                 },
                                             .noSelection = true}));
        const ConfirmationRequest &request = m_platform->dialogs->requests.last();
        QVERIFY(request.noSelection);
        // Neither closeOnConfirm nor the width was passed above, so these two lines pin the
        // defaults a caller gets: close on success and 544 wide.
        QVERIFY(request.closeOnConfirm);
        QCOMPARE(request.width, 544);
        QVERIFY(request.contentWidget && !request.onConfirmPressed);
        QVERIFY(!built); // the fake shows nothing
    }

    void toasts_stack_andLetClicksThrough()
    {
        QWidget window;
        window.resize(900, 600);
        window.show();
        QtToastPresenter toasts(&window);
        toasts.show({Toast::Kind::success, "Delete completed", {}, Toast::defaultDuration});
        toasts.show({Toast::Kind::error, {}, "Signature has expired.", Toast::errorDuration});
        // Only direct children are wanted: a recursive search would also count the widgets inside
        // each card, and the number would no longer be that of the toasts.
        const auto cards = window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(cards.size(), 2);
        // A card lies over the page, so mouse events have to pass through it to the controls
        // underneath.
        for (QWidget *card : cards)
            QVERIFY(card->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Children are listed in the order they were added, so the first toast has to be above the
        // second.
        QVERIFY(cards.at(0)->y() < cards.at(1)->y());
        QTest::qWait(300);
        keepScreenshot(&window, "toasts");
    }
};

// The class with Q_OBJECT is declared in this source file, so the generated moc code has to be
// included after it, or the meta-object that lists the test slots would be missing.
QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
