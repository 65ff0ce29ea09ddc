/*
 * Builds a frameless, window-modal dialog from a request and reports its outcome once. The cancel
 * and close buttons, Escape and the confirm button all end in answer(), which emits the result,
 * closes the dialog and schedules its deletion, so the dialog must live on the heap. Confirm takes
 * a detour through confirm(): when the request carries an action, that runs first with the button
 * busy, and its result decides whether the dialog closes.
 */
#include "commons/widgets/default_modal.h"

#include "commons/detached.h"
#include "commons/widgets/plain_label.h"
#include "commons/widgets/spinner.h"
#include "styles/colors.h"
#include "styles/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// m_request is declared before m_confirm and so initialised first; the button's text is read from
// it, not from the moved-from parameter.
DefaultModal::DefaultModal(ConfirmationRequest request, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_request(std::move(request))
    , m_confirm(new QPushButton(m_request.confirmText, this))
    , m_spinner(new Spinner(24, 2, m_confirm))
{
    setObjectName("defaultModal");
    // The corners outside the rounded frame drawn by paintEvent() stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(m_request.width);
    setAccessibleName(m_request.title);

    auto *close = new QToolButton(this);
    close->setObjectName("closeDialogButton");
    close->setIcon(tintedIcon("close", Colors::white, 24));
    close->setToolTip(tr("Close"));
    close->setAccessibleName(tr("Close"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, [this] { answer(false); });

    QLabel *title = plainLabel(m_request.title, this);
    title->setWordWrap(true);
    title->setStyleSheet("font-size: 20px; font-weight: 700; color: white;");
    // Both an unset factory and one that returns null fall back to the plain text.
    QWidget *content = m_request.contentWidget ? m_request.contentWidget() : nullptr;
    if (content) {
        content->setParent(this);
    } else {
        QLabel *text = plainLabel(m_request.content, this);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setStyleSheet("font-size: 18px; color: white;");
        content = text;
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    if (!m_request.cancelText.isEmpty()) {
        if (m_request.noSelection) {
            // The stretch takes the place of the cancel button, so confirm keeps about half the
            // row. With an empty cancel text nothing is added and confirm spans the whole row.
            buttons->addStretch(1);
        } else {
            auto *cancel = new QPushButton(m_request.cancelText, this);
            cancel->setObjectName("cancelDialogButton");
            cancel->setProperty("outlined", true);
            cancel->setCursor(Qt::PointingHandCursor);
            cancel->setMinimumHeight(44);
            connect(cancel, &QPushButton::clicked, this, [this] { answer(false); });
            buttons->addWidget(cancel, 1);
        }
    }
    m_confirm->setObjectName("confirmDialogButton");
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setMinimumHeight(44);
    m_confirm->setDefault(true);
    // A layout inside the button centres the spinner where the text stands; setConfirmBusy() shows
    // one or the other.
    auto *spinnerLayout = new QHBoxLayout(m_confirm);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_spinner->hide();
    connect(m_confirm, &QPushButton::clicked, this, &DefaultModal::confirm);
    buttons->addWidget(m_confirm, 1);

    auto *header = new QHBoxLayout;
    header->addWidget(title, 1);
    header->addWidget(close, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 48, 40, 40);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addSpacing(10);
    layout->addWidget(content);
    layout->addSpacing(40);
    layout->addLayout(buttons);
}

void DefaultModal::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half-pixel inset keeps the one-pixel border inside the widget: at width 400 the right
    // edge lies at 399.5 and the pen covers 399 to 400.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
    painter.fillPath(frame, Colors::surface);
    painter.setPen(QPen(Colors::panel, 1));
    painter.drawPath(frame);
}

void DefaultModal::reject()
{
    // The base reject() is not called: answer() closes the dialog through done(), and a request
    // that is not dismissible simply stays open.
    if (m_request.dismissible)
        answer(std::nullopt);
}

void DefaultModal::answer(std::optional<bool> value)
{
    if (m_answered)
        return;
    // Set before the signal, so a slot that leads back here cannot answer twice.
    m_answered = true;
    emit answered(value);
    // False and none both give Rejected; just the signal tells them apart.
    done(value == true ? Accepted : Rejected);
    // Deletion waits for the event loop, since this often runs inside a click handler of one of
    // the dialog's own buttons.
    deleteLater();
}

void DefaultModal::setConfirmBusy(bool busy)
{
    m_confirm->setText(busy ? QString() : m_request.confirmText);
    m_spinner->setVisible(busy);
    // A disabled button keeps the action from being started again while it runs.
    m_confirm->setEnabled(!busy);
}

void DefaultModal::confirm()
{
    // Without an action and without closeOnConfirm, a click changes nothing.
    if (!m_request.onConfirmPressed) {
        if (m_request.closeOnConfirm)
            answer(true);
        return;
    }
    setConfirmBusy(true);
    // If the dialog is closed meanwhile, it has answered false and the result is dropped.
    QCoro::connect(runKeepingAlive(m_request.onConfirmPressed), this, [this](bool succeeded) {
        // After a failure, or a success with closeOnConfirm unset, the dialog stays open and the
        // button can be pressed again.
        if (succeeded && m_request.closeOnConfirm)
            answer(true); // stays busy until it is gone
        else
            setConfirmBusy(false);
    });
}
