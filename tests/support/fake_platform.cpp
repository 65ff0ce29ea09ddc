/*
 * Puts the fakes in the locator, answers confirmations from the test's script and runs delayed
 * calls when the test moves the clock.
 */
#include "fake_platform.h"

#include "commons/locator.h"
#include "app/setup_locator.h"

#include <algorithm>

QCoro::Task<std::optional<bool>> FakeDialogPresenter::confirm(ConfirmationRequest request)
{
    requests.append(request);
    const std::optional<bool> answer = m_nextAnswer;
    // A scripted false or nullopt returns here, before the request's action could run.
    if (answer != true)
        co_return answer;
    const bool succeeded = !request.onConfirmPressed || co_await request.onConfirmPressed();
    if (!succeeded || !request.closeOnConfirm)
        co_return false; // the dialog stays open; the test then stands for a cancel
    co_return true;
}

FakePlatform::FakePlatform()
{
    setupLocator();
    locator().registerSingleton<ToastPresenter>(toasts);
    locator().registerSingleton<DialogPresenter>(dialogs);
    locator().registerSingleton<UrlLauncher>(urls);
    locator().registerSingleton<SecretStore>(secrets);
    locator().registerSingleton<UpdatePrompter>(updates);
    locator().registerSingleton<FilePicker>(files);
    locator().registerSingleton<Clipboard>(clipboard);
    locator().registerSingleton<Clock>(clock);
    locator().registerSingleton<WindowCloseInterception>(windowClose);
    locator().registerSingleton<DesktopNotifier>(notifier);
}

void FakeClock::advance(std::chrono::milliseconds by)
{
    const auto until = m_now + by;
    for (;;) {
        const auto next =
            std::min_element(m_due.begin(), m_due.end(), [](const Due &a, const Due &b) { return a.at < b.at; });
        if (next == m_due.end() || next->at > until)
            break;
        // Time stands at the due moment during the call: within advance(100), a call due at 30
        // that asks for 20 more is due at 50 and still runs.
        m_now = next->at;
        // Taken out of the list before it runs, because it may call callAfter(), which changes
        // m_due and would invalidate the iterator.
        const std::function<void()> call = std::move(next->call);
        m_due.erase(next);
        call();
    }
    m_now = until;
}
