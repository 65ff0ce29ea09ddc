#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class TextFormInput;

// The one-input form of the create-team and add-member dialogs: the text goes to
// the view model as typed, its messages show under the input.
class NameForm : public QWidget {
    Q_OBJECT
public:
    NameForm(const QString &placeholder, const char *objectName, QWidget *parent = nullptr);

    TextFormInput *input() const { return m_input; }
    void showMessages(const std::optional<QString> &validation, const std::optional<QString> &serviceText);

signals:
    void textChanged(const QString &text);

private:
    TextFormInput *m_input;
};
