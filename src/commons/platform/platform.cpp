/*
 * Free functions that let any caller show a toast, ask for confirmation or open an address without
 * holding a presenter. Those that need a service look it up in the locator at the moment of the
 * call, so it has to be registered there first.
 */
#include "commons/dev_log.h"
#include "commons/locator.h"
#include "commons/settings.h"
#include "commons/platform/dialog_presenter.h"
#include "commons/platform/toast_presenter.h"
#include "commons/platform/url_launcher.h"
#include "commons/utils/web_address.h"

void showErrorToast(const QString &detail)
{
    // The title stays empty because QtToastPresenter puts its generic error title on error cards.
    locator().get<ToastPresenter>().show({Toast::Kind::error, {}, detail, Toast::errorDuration});
}

void showSuccessToast(const QString &title)
{
    locator().get<ToastPresenter>().show({Toast::Kind::success, title, {}, Toast::defaultDuration});
}

QCoro::Task<std::optional<bool>> defaultModalFunction(QString cancelText, QString confirmText, QString content,
                                                      QString title, DefaultModalOptions options)
{
    ConfirmationRequest request{std::move(cancelText), std::move(confirmText), std::move(content), std::move(title)};
    request.noSelection = options.noSelection;
    request.onConfirmPressed = std::move(options.onConfirmPressed);
    request.contentWidget = std::move(options.contentWidget);
    return locator().get<DialogPresenter>().confirm(std::move(request));
}

void launchUrl(const QUrl &url)
{
    locator().get<UrlLauncher>().open(url);
}

void launchOutsideAddress(const QString &address)
{
    // The check comes first, so an address it rejects never reaches the launcher. StrictMode
    // leaves a malformed address invalid instead of repairing it.
    const bool opened = isOpenableAddress(address, settings().environment)
                        && locator().get<UrlLauncher>().open(QUrl(address, QUrl::StrictMode));
    if (!opened)
        devWarning(QStringLiteral("Could not launch ") + loggableAddress(address));
}

QUrl documentationUrl(const QString &path)
{
    // The slash is added here, so a path that begins with one would give two.
    return QUrl(QStringLiteral("https://%1/%2").arg(settings().documentationHost, path));
}
