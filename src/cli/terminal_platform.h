#pragma once

#include "commons/platform/dialog_presenter.h"
#include "commons/platform/pickers.h"
#include "commons/platform/terminal.h"
#include "commons/platform/toast_presenter.h"

#include <QString>
#include <QStringList>

// How the command line answers questions: --yes says yes to all, an --allow-… option
// to its own question; otherwise the user is asked on the terminal, and in the
// non-interactive mode nothing is asked.
struct Answering {
    bool yes = false;
    bool interactive = false;
    QStringList allowed; // the --allow-… options given, with their dashes
};

// Shows `prompt` on standard error and reads the answer typed.
Terminal::TypedLine promptLine(const QString &prompt, Terminal::Echo echo = Terminal::Echo::shown);

// Toasts become lines on standard error.
class TerminalToastPresenter : public ToastPresenter {
public:
    void show(const Toast &toast) override;
};

// Confirmation dialogs become questions on the terminal.
class TerminalDialogPresenter : public DialogPresenter {
public:
    explicit TerminalDialogPresenter(Answering answering);

    // The option that answers the next question yes; --yes answers every one.
    void expect(QString option) { m_option = std::move(option); }
    QCoro::Task<std::optional<bool>> confirm(ConfirmationRequest request) override;

    // When a question stopped the command: says why on standard error and yields the
    // exit code (unanswerable: usage; answered no: declined; Ctrl-C: interrupted).
    std::optional<int> stopped() const;

private:
    struct Unanswered {
        QString text;
        QString option;
    };

    Answering m_answering;
    QString m_option;
    std::optional<Unanswered> m_unanswered;
    bool m_declined = false;
    bool m_interrupted = false;
};

// There is nothing to pick from: every picker answers none.
class NoFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> pickFolder(QString title) override;
    QCoro::Task<std::optional<QString>> pickFile(QString title, QString startFolder, QStringList filters) override;
    QCoro::Task<std::optional<QString>> pickSaveFile(QString title, QString suggestedPath,
                                                     QStringList filters) override;
};

// Registers these in the locator; the dialog presenter is returned for its answers.
TerminalDialogPresenter &registerTerminalPlatform(Answering answering);
