/*
 * Asks for confirmation in a dialog over the window and hands addresses to the desktop.
 */
#include "commons/platform/qt_dialog_presenter.h"

#include "commons/platform/awaited_answer.h"
#include "commons/widgets/default_modal.h"

#include <QDesktopServices>

QCoro::Task<std::optional<bool>> QtDialogPresenter::confirm(ConfirmationRequest request)
{
    if (!m_window)
        co_return std::nullopt;
    auto *dialog = new DefaultModal(std::move(request), m_window);
    dialog->open();
    const auto answer = co_await awaitAnswer(dialog, &DefaultModal::answered);
    // The outer optional is empty when the dialog gave no answer, which becomes no choice.
    co_return answer.value_or(std::nullopt);
}

bool QtUrlLauncher::open(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}
