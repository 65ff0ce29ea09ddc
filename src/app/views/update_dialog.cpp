/*
 * Shows the update offer as a window-modal dialog and hands the pressed button back to the
 * awaiting coroutine. Each button emits its choice and then unlocks and closes the dialog, which
 * deletes itself on closing. Other attempts to close it are turned down while it is locked.
 */
#include "app/views/update_dialog.h"

#include "commons/platform/awaited_answer.h"
#include "commons/widgets/plain_label.h"
#include "styles/colors.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An alert that only its buttons close: Escape and the window's close button are refused.
class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    UpdateDialog(const UpdateOffer &offer, QWidget *parent)
        : QDialog(parent)
    {
        setObjectName("updateDialog");
        setWindowTitle(QStringLiteral("Update App?"));
        setWindowModality(Qt::WindowModal);
        setAttribute(Qt::WA_DeleteOnClose);
        setStyleSheet(QStringLiteral("#updateDialog { background: %1; border: 1px solid %2; border-radius: 15px; }")
                          .arg(Colors::css(Colors::surface), Colors::css(Colors::panel)));
        auto *title = new QLabel(QStringLiteral("Update App?"), this);
        title->setStyleSheet("font-size: 20px; font-weight: 700;");
        // The versions come from the update feed.
        QLabel *message =
            plainLabel(QStringLiteral("A new version of %1 is available! Version %2 is now available-you have %3.")
                           .arg(offer.appName, offer.offeredVersion, offer.installedVersion),
                       this);
        message->setWordWrap(true);
        auto *question = new QLabel(QStringLiteral("Would you like to update it now?"), this);
        for (QLabel *label : {message, question})
            label->setStyleSheet("font-size: 16px;");

        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        QList<std::pair<QString, UpdateChoice>> choices;
        // Without this flag, the only button is the one that starts the update.
        if (offer.showIgnoreAndLater)
            choices = {{QStringLiteral("IGNORE"), UpdateChoice::ignore},
                       {QStringLiteral("LATER"), UpdateChoice::later}};
        choices.append({QStringLiteral("UPDATE NOW"), UpdateChoice::updateNow});
        for (const auto &[text, choice] : choices) {
            auto *button = new QPushButton(text, this);
            // Tests or styles can address a button by this name: "UPDATE NOW" becomes
            // "updatenowButton".
            button->setObjectName(text.toLower().remove(u' ') + QStringLiteral("Button"));
            button->setCursor(Qt::PointingHandCursor);
            button->setMinimumHeight(40);
            if (choice != UpdateChoice::updateNow)
                button->setProperty("outlined", true);
            // A plain copy, since a lambda cannot capture a structured binding before C++20.
            const UpdateChoice chosen = choice;
            connect(button, &QPushButton::clicked, this, [this, chosen] {
                // The choice goes out before close(), which leads to the dialog's deletion.
                // m_closable must be set before close() too, or closeEvent() would refuse it.
                emit chose(chosen);
                m_closable = true;
                close();
            });
            buttons->addWidget(button);
        }

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(32, 32, 32, 24);
        layout->setSpacing(12);
        layout->addWidget(title);
        layout->addWidget(message);
        layout->addWidget(question);
        layout->addSpacing(12);
        layout->addLayout(buttons);
        setFixedWidth(520);
    }

signals:
    void chose(UpdateChoice choice);

protected:
    // QDialog turns Escape into a call to reject(), so an empty override leaves the dialog open.
    void reject() override { }
    // The base handler is not called: it closes through reject(), which does nothing here, and
    // would then ignore the event even after a choice. An event that is not ignored stays accepted
    // and closes the dialog.
    void closeEvent(QCloseEvent *event) override
    {
        if (!m_closable)
            event->ignore();
    }

private:
    bool m_closable = false;
};

} // namespace

QCoro::Task<std::optional<UpdateChoice>> QtUpdatePrompter::ask(UpdateOffer offer)
{
    auto *dialog = new UpdateDialog(offer, m_window);
    // open() returns at once, unlike exec(), so the coroutine can suspend without a nested event
    // loop.
    dialog->open();
    co_return co_await awaitAnswer(dialog, &UpdateDialog::chose);
}

#include "update_dialog.moc"
