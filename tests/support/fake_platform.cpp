#include "fake_platform.h"

#include "commons/locator.h"
#include "app/setup_locator.h"

QCoro::Task<std::optional<bool>> FakeDialogPresenter::confirm(ConfirmationRequest request)
{
    requests.append(request);
    const std::optional<bool> answer = m_nextAnswer;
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
    locator().registerSingleton<WindowCloseInterception>(windowClose);
    locator().registerSingleton<DesktopNotifier>(notifier);
}
