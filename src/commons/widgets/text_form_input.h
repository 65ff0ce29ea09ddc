#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

// A single-line input with the message of its last check (or the service's
// text for the field) shown under it in the error colour.
class TextFormInput : public QWidget {
    Q_OBJECT
public:
    explicit TextFormInput(const QString &hintText, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_lineEdit; }
    QString text() const;
    void setObscureText(bool obscure);
    // The check's message wins over the service's text while it is shown.
    void setMessages(const std::optional<QString> &validationMessage, const std::optional<QString> &errorText);
    // Enter submits only while allowed (screens forbid it while busy).
    void setSubmitEnabled(bool enabled) { m_submitEnabled = enabled; }

signals:
    void textChanged(const QString &text);
    void submitted();

private:
    QLineEdit *m_lineEdit;
    QLabel *m_message;
    bool m_submitEnabled = true;
};
