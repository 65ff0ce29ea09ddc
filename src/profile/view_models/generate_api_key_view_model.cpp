/*
 * Creates an API key, adds its shortened form to the profile's list and keeps the full key for
 * copying. The view model or the provider may be destroyed while the request runs, so both are
 * watched by QPointers taken before the wait.
 */
#include "profile/view_models/generate_api_key_view_model.h"

#include "commons/dev_log.h"
#include "commons/locator.h"
#include "commons/platform/secret_copy.h"
#include "commons/platform/toast_presenter.h"
#include "profile/profile_provider.h"
#include "profile/profile_services.h"

#include <QPointer>

namespace {

// How much of a new key the list shows.
constexpr qsizetype listedKeyLength = 8;

} // namespace

GenerateApiKeyViewModel::GenerateApiKeyViewModel(ProfileProvider &profileProvider, QObject *parent)
    : QObject(parent)
    , m_profileProvider(profileProvider)
{
}

QCoro::Task<bool> GenerateApiKeyViewModel::onCreateApiKeySubmit()
{
    QPointer self(this);
    // A local pointer, because m_profileProvider cannot be read once this object is gone.
    QPointer provider(&m_profileProvider);
    const auto response = co_await ProfileServices::createApiKey();
    if (response.error) {
        devLog(QStringLiteral("Create api key failed ") + response.detail);
        showErrorToast(response.detail);
        co_return false;
    }
    const std::optional<QString> &key = *response.data;
    if (!key)
        co_return false;
    // The key exists on the service even when the dialog was closed meanwhile.
    if (provider)
        provider->addApiKey(key->left(listedKeyLength));
    // Members are used from here on; by now the list has gained the key either way.
    if (!self)
        co_return false;
    // Set before the signal, so that listeners already read the new key.
    m_apiKey = key;
    emit changed();
    co_return true;
}

void GenerateApiKeyViewModel::copyApiKey()
{
    if (!m_apiKey)
        return;
    copySecret(*m_apiKey);
    locator().get<ToastPresenter>().show(
        {Toast::Kind::success, QStringLiteral("API key copied"),
         QStringLiteral("The clipboard will be cleared in %1 seconds.").arg(secretClipboardLifetime.count()),
         Toast::defaultDuration});
}
