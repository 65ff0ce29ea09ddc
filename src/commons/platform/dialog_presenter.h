#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

// A yes-or-no question in the confirmation dialog.
struct ConfirmationRequest {
    QString cancelText;
    QString confirmText;
    QString content;
    QString title;
    // Hides the cancel button: an information box with one button.
    bool noSelection = false;
    // Runs on confirm; the dialog closes only when it completes with true.
    std::function<QCoro::Task<bool>()> onConfirmPressed = {};
};

// Opens confirmation dialogs; registered in the locator. The answer is true for
// the confirm button, false for cancel or the close icon, none when the dialog
// was dismissed without a button.
class DialogPresenter {
public:
    virtual ~DialogPresenter() = default;
    virtual QCoro::Task<std::optional<bool>> confirm(ConfirmationRequest request) = 0;
};

QCoro::Task<std::optional<bool>> defaultModalFunction(QString cancelText, QString confirmText, QString content,
                                                      QString title, bool noSelection = false,
                                                      std::function<QCoro::Task<bool>()> onConfirmPressed = {});
