#pragma once

#include <QWidget>

#include <optional>

class QVBoxLayout;

// The frame of the sign-in, registration and questionnaire screens: the glowing
// backdrop, an optional "What is Tarnix?" button at the top right, a column at
// most 500 pixels wide in the middle (scrolling when short of room) and the
// bottom strip.
class FormFrame : public QWidget {
    Q_OBJECT
public:
    explicit FormFrame(bool withHelpButton, QWidget *parent = nullptr);
    // Fills `screen` with a new frame.
    static FormFrame *fill(QWidget *screen, bool withHelpButton);

    // The column to fill, top to bottom.
    QVBoxLayout *column() const { return m_column; }
    // Adds a title and a subtitle at the top of the column.
    void addHeader(const QString &title, const QString &subtitle);

private:
    QVBoxLayout *m_column;
};

class QLabel;
class QPushButton;

// The label above one of the form's inputs: it names `input` and a click on it
// focuses `input`.
QLabel *formLabel(const QString &text, QWidget *input);
// The red line under a form for the service's texts that belong to no field;
// hidden while empty.
QLabel *formErrorLine();
void showFormError(QLabel *line, const std::optional<QString> &text);
// The form's full-width submit button.
QPushButton *submitButton(const QString &text, const char *objectName);

// A row of running text ending in a link, as in "Don't have an account ? Sign up".
QWidget *textWithLink(const QString &text, QWidget *link, QWidget *parent);

// Makes Tab visit `widgets` in the order given.
void setTabOrderChain(const QList<QWidget *> &widgets);
