#pragma once

#include "commons/platform/toast_presenter.h"

#include <QPointer>
#include <QWidget>

// Toasts as cards over a window: success and error cards stack at the top
// centre, plain ones sit in the middle; they fade in and out and let every
// click through.
class QtToastPresenter : public ToastPresenter {
public:
    explicit QtToastPresenter(QWidget *window);
    void show(const Toast &toast) override;

private:
    void layOut();

    QPointer<QWidget> m_window;
    QList<QPointer<QWidget>> m_shown;
};
