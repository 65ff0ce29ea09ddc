/*
 * Wraps a line edit with a message label beneath it and passes the edit's signals on as its own.
 * An event filter on the edit turns mouse releases into tapped() and keeps file drops from being
 * typed in; the optional picker button, laid out inside the edit, emits the same tapped().
 * setMessages changes the label, the error styling and the accessible description together.
 */
#include "commons/widgets/text_form_input.h"

#include "commons/locator.h"
#include "commons/widgets/plain_label.h"
#include "l10n/l10n.h"

#include <QDropEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMimeData>
#include <QStyle>
#include <QVBoxLayout>

TextFormInput::TextFormInput(const QString &hintText, QWidget *parent)
    : QWidget(parent)
    , m_lineEdit(new QLineEdit(this))
    , m_message(plainLabel({}, this))
{
    m_lineEdit->setPlaceholderText(hintText);
    m_message->setProperty("textStyle", "inputError");
    m_message->setWordWrap(true);
    m_message->hide();
    setFocusProxy(m_lineEdit);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_lineEdit);
    layout->addWidget(m_message);

    m_lineEdit->installEventFilter(this);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &TextFormInput::textChanged);
    // The flag is read at each press, so setSubmitEnabled takes effect without reconnecting.
    connect(m_lineEdit, &QLineEdit::returnPressed, this, [this] {
        if (m_submitEnabled)
            emit submitted();
    });
}

QString TextFormInput::text() const
{
    return m_lineEdit->text();
}

void TextFormInput::setObscureText(bool obscure)
{
    m_lineEdit->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
}

void TextFormInput::setMessages(const std::optional<QString> &validationMessage,
                                const std::optional<QString> &errorText)
{
    // Presence decides, not content: an empty but present validation message still hides errorText
    // and marks the field as an error.
    const std::optional<QString> shown = validationMessage ? validationMessage : errorText;
    m_message->setText(shown.value_or(QString()));
    m_message->setVisible(shown.has_value());
    m_lineEdit->setProperty("error", shown.has_value());
    m_lineEdit->setAccessibleDescription(shown.value_or(QString()));
    // Style sheet rules that depend on a dynamic property are not applied again when it changes;
    // unpolish and polish make the new "error" value visible.
    m_lineEdit->style()->unpolish(m_lineEdit);
    m_lineEdit->style()->polish(m_lineEdit);
}

void TextFormInput::setReadOnly(bool readOnly)
{
    m_lineEdit->setReadOnly(readOnly); // read-only line edits show no caret
}

void TextFormInput::showPickerButton(const QString &label)
{
    // Built on the first call; later calls change just the label and the margin.
    if (!m_picker) {
        m_picker = new QPushButton(m_lineEdit);
        m_picker->setObjectName("pickerButton");
        m_picker->setCursor(Qt::PointingHandCursor);
        m_picker->setStyleSheet("padding: 2px 10px; border-radius: 6px; font-size: 13px;");
        auto *inside = new QHBoxLayout(m_lineEdit);
        inside->setContentsMargins(0, 0, 8, 0);
        inside->addStretch(1);
        inside->addWidget(m_picker);
        connect(m_picker, &QPushButton::clicked, this, &TextFormInput::tapped);
        QWidget::setTabOrder(m_lineEdit, m_picker);
    }
    m_picker->setText(label.isEmpty() ? locator().get<L10n>().selectAFile() : label);
    // Keeps typed text clear of the button: its width plus the layout's right margin of 8.
    // Measured after setText, because the label decides the width.
    m_lineEdit->setTextMargins(0, 0, m_picker->sizeHint().width() + 8, 0);
}

bool TextFormInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_lineEdit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        emit tapped();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Dropped files are never typed in as their addresses: the drop goes on
        // to the page, which may take them (a project folder, for one).
        if (static_cast<QDropEvent *>(event)->mimeData()->hasUrls()) {
            // Returning true keeps the edit from seeing the event, and ignoring it leaves it
            // unaccepted for the parent widgets.
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
