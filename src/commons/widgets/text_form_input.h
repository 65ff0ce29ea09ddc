#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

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
    // For fields a picker fills: no typing, no caret.
    void setReadOnly(bool readOnly);
    // A small blue button inside the right end of the field; it and a click on
    // the field emit tapped(). Its label defaults to "Select a file".
    void showPickerButton(const QString &label = {});
    QPushButton *pickerButton() const { return m_picker; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void textChanged(const QString &text);
    void submitted();
    void tapped();

private:
    QLineEdit *m_lineEdit;
    QLabel *m_message;
    QPushButton *m_picker = nullptr;
    bool m_submitEnabled = true;
};
