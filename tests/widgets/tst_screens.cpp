// Wiring of the screens and shared controls, on the offscreen platform.

#include "app/app_router.h"
#include "commons/locator.h"
#include "app/shared_holders.h"
#include "app/views/home_view.h"
#include "apple_development/apple_provider.h"
#include "commons/platform/qt_dialog_presenter.h"
#include "commons/platform/qt_toast_presenter.h"
#include "commons/widgets/default_modal.h"
#include "commons/widgets/text_form_input.h"
#include "fake_platform.h"
#include "screenshots.h"
#include "styles/theme.h"
#include "user/user_provider.h"
#include "user/views/login_view.h"
#include "user/views/register_view.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QCoroTimer>
#include <QToolButton>

using Route = AppRouter::Route;
using Section = AppRouter::Section;

class TestScreens : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakePlatform> m_platform;
    UserProvider m_users;

private slots:
    void initTestCase() { Theme::apply(*qApp); }
    void init() { m_platform = std::make_unique<FakePlatform>(); }

    void login_labelsNameTheirInputs_andEmptySubmitShowsMessages()
    {
        LoginView view(m_users);
        view.resize(1200, 800);
        view.show();
        auto *email = view.findChild<TextFormInput *>("emailInput");
        auto *password = view.findChild<TextFormInput *>("passwordInput");
        QVERIFY(email && password);
        const auto labels = view.findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [&](QLabel *label) { return label->buddy() == email->lineEdit(); }));
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [&](QLabel *label) { return label->buddy() == password->lineEdit(); }));
        QCOMPARE(password->lineEdit()->echoMode(), QLineEdit::Password);

        QTest::keyClick(email->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(email->lineEdit()->property("error").toBool());
        QCOMPARE(email->lineEdit()->accessibleDescription(), QStringLiteral("Enter an email address"));
        keepScreenshot(&view, "login-validation");
    }

    void login_signUpLink_replacesTheScreen()
    {
        locator().get<AppRouter>().replace(Route::LoginRoute);
        LoginView view(m_users);
        view.findChild<QPushButton *>("signUpLink")->click();
        QCOMPARE(locator().get<AppRouter>().top(), Route::RegisterRoute);
        view.findChild<QPushButton *>("forgotPasswordLink")->click();
        QVERIFY(m_platform->urls->opened.last().toString().endsWith("/user/password_reset/"));
    }

    void register_confirmationHasAnAccessibleName()
    {
        RegisterView view(m_users);
        auto *confirmation = view.findChild<TextFormInput *>("passwordConfirmationInput");
        QCOMPARE(confirmation->lineEdit()->accessibleName(), QStringLiteral("Repeat password"));
    }

    void home_railSwitchesSections_andFollowsNavigation()
    {
        SharedHolders holders;
        holders.define<UserProvider>([] { return std::make_unique<UserProvider>(); });
        holders.define<AppleProvider>([] { return std::make_unique<AppleProvider>(); }); // the Apple pages' list
        AppRouter &router = locator().get<AppRouter>();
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
        router.navigate(Route::AppleAddRoute);
        QVERIFY(apple->isChecked());
        keepScreenshot(&home, "home");
        for (const char *name : {"profileRailItem", "logoutRailItem"})
            QVERIFY(!home.findChild<QToolButton *>(name)->accessibleName().isEmpty());
    }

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
        auto asked = presenter.confirm(
            {.cancelText = "No", .confirmText = "Yes", .content = "Delete the team Mobile ?", .title = "Delete team"});
        DefaultModal *dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<DefaultModal *>()));
        keepScreenshot(dialog, "dialog");
        if (button.isEmpty())
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->findChild<QAbstractButton *>(button)->click();
        QCOMPARE(QCoro::waitFor(std::move(asked)), answer);
    }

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
        QTRY_VERIFY(confirm->isEnabled());
        QCOMPARE(confirm->text(), QStringLiteral("Yes"));
        dialog->findChild<QAbstractButton *>("closeDialogButton")->click();
        QCOMPARE(QCoro::waitFor(std::move(asked)), std::optional(false));
    }

    void dialog_closedWhileItsActionRuns_answersFalseAtOnce()
    {
        QWidget window;
        window.show();
        QtDialogPresenter presenter(&window);
        bool actionDone = false;
        ConfirmationRequest request{"No", "Yes", "text", "title", false, [&actionDone]() -> QCoro::Task<bool> {
                                        QTimer timer;
                                        timer.start(200);
                                        co_await timer;
                                        actionDone = true;
                                        co_return true;
                                    }};
        auto asked = presenter.confirm(request);
        DefaultModal *dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<DefaultModal *>()));
        dialog->findChild<QPushButton *>("confirmDialogButton")->click();
        dialog->findChild<QAbstractButton *>("cancelDialogButton")->click();
        QCOMPARE(QCoro::waitFor(std::move(asked)), std::optional(false));
        QVERIFY(!actionDone);
        QTRY_VERIFY(actionDone); // it finishes later and closes nothing
    }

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
            return label->text() == "<b>Mobile</b> team" && label->textFormat() == Qt::PlainText;
        }));

        auto *confirm = dialog->findChild<QPushButton *>("confirmDialogButton");
        confirm->click();
        QTRY_COMPARE(runs, 1);
        QTRY_VERIFY(confirm->isEnabled()); // succeeded, and still open
        QVERIFY(window.findChild<DefaultModal *>());
        dialog->findChild<QAbstractButton *>("closeDialogButton")->click();
        QCOMPARE(QCoro::waitFor(std::move(asked)), std::optional(false));
    }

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

    void defaultModalFunction_passesItsNamedOptions_andTheUsualWidth()
    {
        bool built = false;
        QCoro::waitFor(defaultModalFunction("No", "Yes", "text", "title",
                                            {.contentWidget =
                                                 [&built] {
                                                     built = true;
                                                     return new QLabel;
                                                 },
                                             .noSelection = true}));
        const ConfirmationRequest &request = m_platform->dialogs->requests.last();
        QVERIFY(request.noSelection);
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
        const auto cards = window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(cards.size(), 2);
        for (QWidget *card : cards)
            QVERIFY(card->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(cards.at(0)->y() < cards.at(1)->y());
        QTest::qWait(300);
        keepScreenshot(&window, "toasts");
    }
};

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
