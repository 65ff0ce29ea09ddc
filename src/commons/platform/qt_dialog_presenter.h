#pragma once

#include "commons/platform/dialog_presenter.h"
#include "commons/platform/url_launcher.h"

#include <QPointer>
#include <QWidget>

// Opens the confirmation dialog over a window.
class QtDialogPresenter : public DialogPresenter {
public:
    explicit QtDialogPresenter(QWidget *window)
        : m_window(window)
    {
    }
    QCoro::Task<std::optional<bool>> confirm(ConfirmationRequest request) override;

private:
    QPointer<QWidget> m_window;
};

// Opens addresses with the desktop's programs.
class QtUrlLauncher : public UrlLauncher {
public:
    bool open(const QUrl &url) override;
};
