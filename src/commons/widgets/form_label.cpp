/*
 * Forwards mouse clicks on a label to its input: the press moves the focus, and the release clicks
 * a checkable button. The input is held weakly, so the label may outlive it.
 */
#include "commons/widgets/form_label.h"

#include <QAbstractButton>
#include <QMouseEvent>

FormLabel::FormLabel(const QString &text, QWidget *input, QWidget *parent)
    : QLabel(parent)
    , m_input(input)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    input->setAccessibleName(text);
    if (checkableInput())
        setCursor(Qt::PointingHandCursor);
}

// Null for a destroyed input as well as for one that cannot be checked.
QAbstractButton *FormLabel::checkableInput() const
{
    auto *button = qobject_cast<QAbstractButton *>(m_input.data());
    return button && button->isCheckable() ? button : nullptr;
}

void FormLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_input)
        return QLabel::mousePressEvent(event);
    m_input->setFocus(Qt::MouseFocusReason);
    event->accept();
}

void FormLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QAbstractButton *button = checkableInput();
    // As with a button, releasing outside the label cancels the click.
    if (event->button() != Qt::LeftButton || !button || !rect().contains(event->position().toPoint()))
        return QLabel::mouseReleaseEvent(event);
    button->click();
    event->accept();
}
