#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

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
    // Builds the view shown instead of `content`; the dialog owns what it returns.
    std::function<QWidget *()> contentWidget = {};
    // Whether a successful confirm closes the dialog; when not, the dialog stays
    // open and its confirm button usable again.
    bool closeOnConfirm = true;
    int width = 544;
    // Whether Escape (the desktop's click beside the dialog) closes it.
    bool dismissible = true;
};

// Opens confirmation dialogs; registered in the locator. The answer is true for
// the confirm button, false for cancel or the close icon, none when the dialog
// was dismissed without a button.
class DialogPresenter {
public:
    virtual ~DialogPresenter() = default;
    virtual QCoro::Task<std::optional<bool>> confirm(ConfirmationRequest request) = 0;
};

// The named options of `defaultModalFunction`.
struct DefaultModalOptions {
    std::function<QWidget *()> contentWidget = {};
    bool noSelection = false;
    std::function<QCoro::Task<bool>()> onConfirmPressed = {};
};

// The usual question: 544 wide, closed by a successful confirm.
QCoro::Task<std::optional<bool>> defaultModalFunction(QString cancelText, QString confirmText, QString content,
                                                      QString title, DefaultModalOptions options = {});
