/*
 * Switches close prevention on in the constructor and turns a close request into a coroutine that
 * starts the view model's exitPage(), waits up to ten seconds for the page exits, then closes the
 * window itself.
 */
#include "builds/view_models/build_detail_window_handler.h"

#include "builds/view_models/build_detail_view_model.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/page_exits.h"
#include "commons/platform/window_close.h"

#include <chrono>

namespace {

constexpr std::chrono::seconds exitLimit{10};

WindowCloseInterception &interception()
{
    return locator().get<WindowCloseInterception>();
}

} // namespace

BuildDetailWindowHandler::BuildDetailWindowHandler(BuildDetailViewModel &viewModel, QObject *parent)
    : QObject(parent)
    , m_viewModel(&viewModel)
{
    interception().setPreventClose(true);
    connect(&interception(), &WindowCloseInterception::closeRequested, this,
            [this] { startDetached(closeRequested(), this); });
}

BuildDetailWindowHandler::~BuildDetailWindowHandler()
{
    // Once closing has begun the prevention stays on when this object goes, since the coroutine
    // still has to close the window after its wait.
    if (!m_closing)
        interception().setPreventClose(false);
}

QCoro::Task<> BuildDetailWindowHandler::closeRequested()
{
    if (m_closing || !interception().isPreventClose())
        co_return;
    m_closing = true;
    if (m_viewModel)
        startDetached(m_viewModel->exitPage(), m_viewModel.data());
    // Only what outlives this page is touched from here on: the page may go
    // while its exit runs.
    co_await pageExits().waitForAll(exitLimit);
    interception().closeForGood();
}
