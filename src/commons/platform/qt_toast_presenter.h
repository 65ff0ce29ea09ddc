#pragma once

#include "commons/platform/toast_presenter.h"

#include <QPointer>
#include <QWidget>

class ToastStack;

// Toasts as cards over a window: success and error cards stack at the top
// centre, plain ones sit in the middle; they fade in and out and let every
// click through.
class QtToastPresenter : public ToastPresenter {
public:
    explicit QtToastPresenter(QWidget *window);
    ~QtToastPresenter() override;
    void show(const Toast &toast) override;

private:
    // Lives with the window, so that toasts still on screen never outlive it.
    QPointer<ToastStack> m_stack;
};
