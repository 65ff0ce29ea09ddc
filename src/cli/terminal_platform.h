#pragma once

#include "commons/platform/dialog_presenter.h"
#include "commons/platform/pickers.h"
#include "commons/platform/toast_presenter.h"

#include <QString>

// How the command line answers questions: --yes says yes to all; otherwise the user
// is asked on the terminal, and without one the question goes unanswered.
struct Answering {
    bool yes = false;
    bool interactive = false;
};

// Toasts become lines on standard error.
class TerminalToastPresenter : public ToastPresenter {
public:
    void show(const Toast &toast) override;
};

// Confirmation dialogs become questions on the terminal.
class TerminalDialogPresenter : public DialogPresenter {
public:
    explicit TerminalDialogPresenter(Answering answering);

    QCoro::Task<std::optional<bool>> confirm(ConfirmationRequest request) override;
    // The title of a question that needed an answer nobody could give, if any.
    const std::optional<QString> &unanswered() const { return m_unanswered; }

private:
    Answering m_answering;
    std::optional<QString> m_unanswered;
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
