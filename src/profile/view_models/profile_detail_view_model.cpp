/*
 * Runs the dialogs that create and delete API keys. generateApiKey chains two: a question whose
 * confirm callback creates the key, then a notice that shows it. deleteApiKey uses one, whose
 * callback deletes the key on the service and then drops it from the provider's list. The page may
 * go while a dialog or request is pending, so the callbacks hold QPointers and check them first.
 */
#include "profile/view_models/profile_detail_view_model.h"

#include "commons/dev_log.h"
#include "commons/locator.h"
#include "commons/platform/dialog_presenter.h"
#include "commons/platform/toast_presenter.h"
#include "commons/platform/url_launcher.h"
#include "l10n/l10n.h"
#include "profile/profile_provider.h"
#include "profile/profile_services.h"
#include "profile/view_models/generate_api_key_view_model.h"

#include <QPointer>

namespace {

ConfirmationRequest generateQuestion(QPointer<GenerateApiKeyViewModel> generate)
{
    const L10n &l10n = locator().get<L10n>();
    ConfirmationRequest request{l10n.profileGenerateApiKeyModalCancel(),
                                l10n.profileGenerateApiKeyModalConfirm(),
                                {},
                                l10n.profileDeleteApiKeyModalTitle1()};
    // Returns false when the view model has gone, so no key is requested without an object to hold
    // it.
    request.onConfirmPressed = [generate]() -> QCoro::Task<bool> {
        if (!generate)
            co_return false;
        co_return co_await generate->onCreateApiKeySubmit();
    };
    request.dismissible = false;
    return request;
}

ConfirmationRequest generatedKeyNotice(QPointer<GenerateApiKeyViewModel> generate,
                                       ProfileDetailViewModel::KeyView keyView)
{
    const L10n &l10n = locator().get<L10n>();
    ConfirmationRequest request{{},
                                l10n.profileGenerateApiKeyModalConfirm2(),
                                l10n.profileDeleteApiKeyModalContent2(),
                                l10n.profileDeleteApiKeyModalTitle2()};
    request.noSelection = true;
    request.width = 700;
    request.dismissible = false;
    // Set just when a view was given, as calling an empty function would fail. The view model is
    // checked again when the widget is asked for.
    if (keyView)
        request.contentWidget = [generate, keyView]() -> QWidget * { return generate ? keyView(*generate) : nullptr; };
    return request;
}

} // namespace

// The provider must be alive whenever a method here is called; the methods themselves guard
// against its going during a wait.
ProfileDetailViewModel::ProfileDetailViewModel(ProfileProvider &profileProvider, QObject *parent)
    : QObject(parent)
    , m_profileProvider(profileProvider)
{
}

QCoro::Task<> ProfileDetailViewModel::generateApiKey(KeyView keyView)
{
    // A child, so that it also goes when the page goes with a dialog still open.
    QPointer generate(new GenerateApiKeyViewModel(m_profileProvider, this));
    DialogPresenter &dialogs = locator().get<DialogPresenter>();
    const auto generated = co_await dialogs.confirm(generateQuestion(generate));
    // The wait lasts as long as the dialog, so the view model may be gone by now. The notice needs
    // a confirmed question and a key that was really returned.
    if (generate && generated == true && generate->apiKey())
        co_await dialogs.confirm(generatedKeyNotice(generate, std::move(keyView)));
    // Releases the full key as soon as the dialogs are done, not when the page goes. If the page
    // already took the view model, the pointer is null and this does nothing.
    delete generate.data();
}

// The text is taken by value, so the coroutine keeps its own copy across the waits.
QCoro::Task<> ProfileDetailViewModel::deleteApiKey(QString keyText)
{
    const L10n &l10n = locator().get<L10n>();
    QPointer self(this);
    DefaultModalOptions options;
    options.onConfirmPressed = [self, keyText]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->onDeleteApiKeySubmit(keyText);
    };
    co_await defaultModalFunction(l10n.appleListDeleteModalCancel(), l10n.appleListDeleteModalConfirm(),
                                  l10n.profileDeleteApiKeyModalContent(keyText), l10n.profileApiKeyDelete(),
                                  std::move(options));
}

QCoro::Task<bool> ProfileDetailViewModel::onDeleteApiKeySubmit(QString keyText)
{
    // Taken before the wait: afterwards this view model may be gone, and the rest uses just locals
    // and the parameter.
    QPointer provider(&m_profileProvider);
    const auto response = co_await ProfileServices::deleteApiKey(keyText);
    if (response.error) {
        devLog(QStringLiteral("Delete api key %1 failed %2").arg(keyText, response.detail));
        showErrorToast(response.detail);
        // A failed request leaves the list alone, so the key stays listed.
        co_return false;
    }
    showSuccessToast(QStringLiteral("Api Key ") + keyText.trimmed() + QStringLiteral(" removed"));
    // The untrimmed text is passed, since removal compares whole strings; trimming is for the
    // toast alone.
    if (provider)
        provider->removeApiKey(keyText);
    co_return true;
}

void ProfileDetailViewModel::openCicdDocumentation()
{
    launchUrl(documentationUrl(QStringLiteral("cicd/index.html")));
}
