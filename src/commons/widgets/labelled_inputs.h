#pragma once

#include "commons/validation.h"

#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QVBoxLayout;
class TextFormInput;

// A label line (the label, which names and focuses the input, and an info icon
// opening a documentation page) above a text input.
class FormInputLabelInfoVertical : public QWidget {
    Q_OBJECT
public:
    FormInputLabelInfoVertical(const QString &label, const QUrl &infoUrl, const QString &hintText,
                               QWidget *parent = nullptr);
    TextFormInput *input() const { return m_input; }

private:
    TextFormInput *m_input;
};

// A label line, an optional blue note and a drop-down menu of entries (a value
// and its text). Without entries the menu is disabled; with filtering, typing
// narrows the entries to those containing the typed text.
class DropdownMenuLabelVertical : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QVariant value;
        QString text;
    };

    DropdownMenuLabelVertical(const QString &label, const QUrl &infoUrl, const QString &hintText, bool enableFilter,
                              QWidget *parent = nullptr);

    // None disables the menu.
    void setEntries(const std::optional<QList<Entry>> &entries, const std::optional<QVariant> &initialSelection = {});
    void setNote(const std::optional<QString> &note);
    void setErrorText(const std::optional<QString> &error);
    QComboBox *menu() const { return m_menu; }

signals:
    void selected(const QVariant &value);

private:
    QComboBox *m_menu;
    QLabel *m_note;
    QLabel *m_error;
};

// The label line shared by the labelled inputs: the label names `input` and a
// click on it focuses `input`.
QWidget *labelInfoLine(const QString &label, const QUrl &infoUrl, QWidget *input, QWidget *parent);
