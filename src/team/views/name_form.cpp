/*
 * Wraps a single text input so that a dialog can bind it to a view model: edits leave through the
 * form's own signal, and messages come back in through showMessages(), which hands both texts to
 * the input unchanged.
 */
#include "team/views/name_form.h"

#include "commons/widgets/text_form_input.h"

#include <QLineEdit>
#include <QVBoxLayout>

NameForm::NameForm(const QString &placeholder, const char *objectName, QWidget *parent)
    : QWidget(parent)
    , m_input(new TextFormInput(placeholder, this))
{
    m_input->setObjectName(objectName);
    // The placeholder is the input's only label.
    m_input->lineEdit()->setAccessibleName(placeholder);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->addWidget(m_input);
    connect(m_input, &TextFormInput::textChanged, this, &NameForm::textChanged);
}

void NameForm::showMessages(const std::optional<QString> &validation, const std::optional<QString> &serviceText)
{
    m_input->setMessages(validation, serviceText);
}
