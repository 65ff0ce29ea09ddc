#pragma once

#include <QFrame>
#include <QString>

class QGridLayout;

// A framed box with a bold title and rows of a light label and a selectable
// value, each on one line and cut with an ellipsis.
class InfoBox : public QFrame {
    Q_OBJECT
public:
    explicit InfoBox(const QString &title, QWidget *parent = nullptr);

    void addRow(const QString &label, const QString &value);
    // A row whose value is a widget of its own (the status badge).
    void addRow(const QString &label, QWidget *value);

private:
    QGridLayout *m_rows;
};
