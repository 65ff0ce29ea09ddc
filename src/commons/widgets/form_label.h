#pragma once

#include <QLabel>
#include <QPointer>

class QAbstractButton;

// The label of an input, a menu, a check box or a selector. It names the input
// for screen readers, and a click on it focuses the input (a buddy would only
// answer an & shortcut); on a check box or a selector the click also toggles it,
// as a click on the control's own text would. The text is shown as written,
// since it may come from the service (an application's name, an answer).
class FormLabel : public QLabel {
    Q_OBJECT
public:
    FormLabel(const QString &text, QWidget *input, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QAbstractButton *checkableInput() const;

    QPointer<QWidget> m_input;
};
