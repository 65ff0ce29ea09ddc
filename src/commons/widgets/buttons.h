#pragma once

#include <QPushButton>
#include <QToolButton>

#include <QCoroTask>

#include <functional>

class Spinner;

// The standard blue action button.
class CustomElevatedButton : public QPushButton {
    Q_OBJECT
public:
    // `iconName` names a bundled icon, drawn white before the text.
    explicit CustomElevatedButton(const QString &text, const QString &iconName = {}, QWidget *parent = nullptr);
};

// A button showing only a bundled icon, drawn `size` pixels across in `color`;
// its tooltip is also its name for screen readers.
QToolButton *iconButton(const QString &iconName, const QColor &color, int size, const QString &tooltip,
                        QWidget *parent);

// A text link inside running text, reachable with the keyboard.
class LinkButton : public QPushButton {
    Q_OBJECT
public:
    // `textStyle` names one of the theme's text styles for links.
    LinkButton(const QString &text, const char *textStyle = "textMessageClickable", QWidget *parent = nullptr);
};

// A blue button whose action completes later: while it runs, a spinner replaces
// the text and further presses are ignored.
class LoadingElevatedButton : public QPushButton {
    Q_OBJECT
public:
    explicit LoadingElevatedButton(const QString &text, QWidget *parent = nullptr);

    void setAction(std::function<QCoro::Task<>()> action) { m_action = std::move(action); }
    bool isBusy() const { return m_busy; }

private:
    void press();
    void setBusy(bool busy);

    std::function<QCoro::Task<>()> m_action;
    QString m_text;
    Spinner *m_spinner;
    bool m_busy = false;
};
