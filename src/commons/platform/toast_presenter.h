#pragma once

#include <QString>

#include <chrono>

// A short message over the window that needs no answer.
struct Toast {
    enum class Kind {
        success, // title (and message) on the accent card, top centre
        error, // "Something went wrong" and the message on the error colour
        plain, // white text on a dark box, centred
    };

    Kind kind = Kind::success;
    QString title;
    QString message;
    std::chrono::milliseconds duration = defaultDuration;

    static constexpr std::chrono::milliseconds defaultDuration{2300};
    static constexpr std::chrono::milliseconds errorDuration{6000};
};

// Shows toasts over every screen; registered in the locator.
class ToastPresenter {
public:
    virtual ~ToastPresenter() = default;
    virtual void show(const Toast &toast) = 0;
};

// The usual error toast for a failed request: its detail for six seconds.
void showErrorToast(const QString &detail);
void showSuccessToast(const QString &title);
