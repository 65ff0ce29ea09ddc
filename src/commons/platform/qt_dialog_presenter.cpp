#include "commons/platform/qt_dialog_presenter.h"

#include "commons/widgets/default_modal.h"

#include <QCoroSignal>
#include <QDesktopServices>

QCoro::Task<std::optional<bool>> QtDialogPresenter::confirm(ConfirmationRequest request)
{
    if (!m_window)
        co_return std::nullopt;
    auto *dialog = new DefaultModal(std::move(request), m_window);
    dialog->open();
    // The dialog always answers, at the latest when it is destroyed.
    const auto answer = co_await qCoro(dialog, &DefaultModal::answered);
    co_return answer;
}

bool QtUrlLauncher::open(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}
