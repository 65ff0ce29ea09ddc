// Everything awaited that shows a window answers, also when the window goes away
// before the user chose: whoever waits never waits forever.

#include "app/views/update_dialog.h"
#include "commons/platform/qt_dialog_presenter.h"
#include "commons/platform/qt_pickers.h"
#include "commons/widgets/default_modal.h"
#include "fake_platform.h"
#include "styles/theme.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Asks through one of the desktop's awaited windows; true when the answer is none.
using AskForNone = std::function<QCoro::Task<bool>(QWidget *window)>;

// Tasks of QCoro start running when called, so a call gets as far as the first suspending co_await
// before the caller goes on. The presenter lives in the coroutine's frame and so outlasts that
// wait.
QCoro::Task<bool> confirmationAnswersNone(QWidget *window)
{
    QtDialogPresenter presenter(window);
    ConfirmationRequest request{"No", "Yes", "Delete the team Mobile ?", "Delete"};
    const std::optional<bool> answer = co_await presenter.confirm(std::move(request));
    // "No" is an answer too: optional(false) has a value and gives false here, just as "Yes" does.
    // Nullopt alone gives true.
    co_return !answer.has_value();
}

QCoro::Task<bool> filePickerAnswersNone(QWidget *window)
{
    QtFilePicker picker(window);
    const QString title("Select the private key");
    const QStringList filters{QString("Keys (*.p8)")};
    const std::optional<QString> file = co_await picker.pickFile(title, {}, filters);
    co_return !file.has_value();
}

QCoro::Task<bool> folderPickerAnswersNone(QWidget *window)
{
    QtFilePicker picker(window);
    const QString title("Select a Flutter project folder");
    const std::optional<QString> folder = co_await picker.pickFolder(title);
    co_return !folder.has_value();
}

QCoro::Task<bool> updatePromptAnswersNone(QWidget *window)
{
    QtUpdatePrompter prompter(window);
    UpdateOffer offer{"Tarnix", "1.0.5", "1.0.4", true};
    const std::optional<UpdateChoice> choice = co_await prompter.ask(std::move(offer));
    co_return !choice.has_value();
}

} // namespace

// Lets a data column hold the std::function and QFETCH read it back. The macro belongs at global
// scope, hence its place after the namespace.
Q_DECLARE_METATYPE(AskForNone)

class TestAwaitedDialogs : public QObject {
    Q_OBJECT

private:
    FakePlatform m_platform;

private slots:
    void initTestCase() { Theme::apply(*qApp); }

    // Two rows for each way of asking, eight in all: with false the dialog itself is deleted, with
    // true the window that owns it.
    void windowGoneWhileWaiting_answersNone_data()
    {
        QTest::addColumn<AskForNone>("ask");
        QTest::addColumn<bool>("closeMainWindow");
        const QList<std::pair<const char *, AskForNone>> asks{
            {"confirmation dialog", confirmationAnswersNone},
            {"file picker", filePickerAnswersNone},
            {"folder picker", folderPickerAnswersNone},
            {"update prompt", updatePromptAnswersNone},
        };
        for (const auto &[name, ask] : asks) {
            QTest::addRow("%s destroyed", name) << ask << false;
            QTest::addRow("%s with its window closed", name) << ask << true;
        }
    }

    void windowGoneWhileWaiting_answersNone()
    {
        QFETCH(AskForNone, ask);
        QFETCH(bool, closeMainWindow);
        // Held by pointer so that the window can go in the middle of the test, while the task is
        // still waiting.
        auto window = std::make_unique<QWidget>();
        window->show();
        auto asked = ask(window.get());
        // No event loop has run since the call, so the dialog must be up before the task first
        // suspends, and be a child of the window. QFileDialog derives from QDialog, so the pickers
        // match too.
        auto *dialog = window->findChild<QDialog *>();
        QVERIFY(dialog);
        // Destroying the window takes its child dialog along. Deleting the dialog alone removes it
        // from the window's children, so the window does not delete it a second time.
        if (closeMainWindow)
            window.reset();
        else
            delete dialog;
        // Gives up after a timeout. Calling waitFor straight away on a task that stays suspended
        // would hang the run instead of failing the row.
        QTRY_VERIFY(asked.isReady());
        QVERIFY(QCoro::waitFor(std::move(asked)));
    }

    void filePicker_answersTheChosenFolder_orNoneWhenCancelled()
    {
        // A real folder, because a file dialog that picks folders accepts just those that exist.
        QTemporaryDir project;
        QWidget window;
        window.show();
        QtFilePicker picker(&window);
        auto chosen = picker.pickFolder(QStringLiteral("Select a Flutter project folder"));
        auto *dialog = window.findChild<QFileDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select a Flutter project folder"));
        dialog->setDirectory(project.path());
        dialog->selectFile(project.path());
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept(); // as the dialog's Choose button does
        QTRY_VERIFY(chosen.isReady());
        QCOMPARE(QCoro::waitFor(std::move(chosen)), std::optional(project.path()));

        auto cancelled = picker.pickFolder(QStringLiteral("Select a Flutter project folder"));
        // The assignment is part of the condition, so each retry looks the dialog up again.
        QTRY_VERIFY((dialog = window.findChild<QFileDialog *>()));
        dialog->reject();
        QTRY_VERIFY(cancelled.isReady());
        QCOMPARE(QCoro::waitFor(std::move(cancelled)), std::nullopt);
    }

    void updatePrompt_answersTheChoice_andShowsVersionsAsWritten()
    {
        QWidget window;
        window.show();
        QtUpdatePrompter prompter(&window);
        // The version carries markup, which a label left on automatic text format would render as
        // bold.
        auto asked = prompter.ask({"Tarnix", "<b>1.0.5</b>", "1.0.4", true});
        auto *dialog = window.findChild<QDialog *>("updateDialog");
        QVERIFY(dialog);
        const auto labels = dialog->findChildren<QLabel *>();
        // text() returns the raw string under either format, so the format has to be checked on
        // the same label.
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *label) {
            return label->text().contains(u"<b>1.0.5</b>") && label->textFormat() == Qt::PlainText;
        }));
        dialog->findChild<QPushButton *>("laterButton")->click();
        QTRY_VERIFY(asked.isReady());
        QCOMPARE(QCoro::waitFor(std::move(asked)), std::optional(UpdateChoice::later));
    }
};

QTEST_MAIN(TestAwaitedDialogs)
#include "tst_awaited_dialogs.moc"
