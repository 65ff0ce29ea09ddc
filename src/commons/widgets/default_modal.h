#pragma once

#include "commons/platform/dialog_presenter.h"

#include <QDialog>

#include <optional>

class QPushButton;
class Spinner;

// The confirmation dialog: title, text (or a view of the caller's), an optional
// cancel button and a confirm button whose action may keep it open. It answers
// once: true for confirm, false for cancel or the close icon, none when dismissed
// with Escape (ignored when the request is not dismissible). Torn down without an answer, it answers nothing:
// awaitAnswer() then gives none.
class DefaultModal : public QDialog {
    Q_OBJECT
public:
    DefaultModal(ConfirmationRequest request, QWidget *parent);

signals:
    void answered(std::optional<bool> answer);

protected:
    void paintEvent(QPaintEvent *event) override;
    void reject() override; // Escape

private:
    void answer(std::optional<bool> value);
    void confirm();
    void setConfirmBusy(bool busy);

    ConfirmationRequest m_request;
    QPushButton *m_confirm;
    Spinner *m_spinner;
    bool m_answered = false;
};
