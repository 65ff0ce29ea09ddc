#include "commons/widgets/text_form_input.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

TextFormInput::TextFormInput(const QString &hintText, QWidget *parent)
    : QWidget(parent)
    , m_lineEdit(new QLineEdit(this))
    , m_message(new QLabel(this))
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

    connect(m_lineEdit, &QLineEdit::textChanged, this, &TextFormInput::textChanged);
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
    const std::optional<QString> shown = validationMessage ? validationMessage : errorText;
    m_message->setText(shown.value_or(QString()));
    m_message->setVisible(shown.has_value());
    m_lineEdit->setProperty("error", shown.has_value());
    m_lineEdit->setAccessibleDescription(shown.value_or(QString()));
    m_lineEdit->style()->unpolish(m_lineEdit);
    m_lineEdit->style()->polish(m_lineEdit);
}
