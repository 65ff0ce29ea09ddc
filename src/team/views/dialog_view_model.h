#pragma once

#include "commons/locator.h"
#include "commons/platform/dialog_presenter.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

// Asks `request` in a dialog whose content `makeView` builds around `viewModel`
// and whose confirm runs `submit`. The view model lives as long as the dialog, so
// closing the dialog releases it, also while `submit` runs.
template<typename ViewModel>
QCoro::Task<std::optional<bool>> askWithViewModel(ConfirmationRequest request, ViewModel *viewModel,
                                                  std::function<QWidget *(ViewModel &)> makeView,
                                                  std::function<QCoro::Task<bool>(ViewModel &)> submit)
{
    QPointer<ViewModel> owned(viewModel);
    request.contentWidget = [owned, makeView] {
        // The view model joins after the view, so the view (which reads it) goes first.
        auto *holder = new QWidget;
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(makeView(*owned));
        owned->setParent(holder);
        return holder;
    };
    request.onConfirmPressed = [owned, submit]() -> QCoro::Task<bool> {
        if (!owned)
            co_return false;
        co_return co_await submit(*owned);
    };
    const auto answer = co_await locator().get<DialogPresenter>().confirm(std::move(request));
    if (owned && !owned->parent())
        delete owned.data(); // no view was built for it
    co_return answer;
}
