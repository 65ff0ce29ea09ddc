#pragma once

#include "commons/platform/window_close.h"

#include <QPointer>
#include <QWidget>

// Turns the close event of `window` into a close request while closing is prevented.
class QtWindowCloseInterception : public WindowCloseInterception {
    Q_OBJECT
public:
    explicit QtWindowCloseInterception(QWidget *window);

    void setPreventClose(bool prevent) override { m_prevent = prevent; }
    bool isPreventClose() const override { return m_prevent; }
    void closeForGood() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    bool m_prevent = false;
};
