#include "apple_development/view_models/apple_list_view_model.h"

#include "apple_development/apple_provider.h"
#include "commons/locator.h"
#include "commons/platform/dialog_presenter.h"
#include "l10n/l10n.h"

#include <QPointer>

AppleListViewModel::AppleListViewModel(AppleProvider &appleProvider, QObject *parent)
    : QObject(parent)
    , m_appleProvider(appleProvider)
{
}

QCoro::Task<> AppleListViewModel::deleteDeveloperAccount(DeveloperAccount account)
{
    QPointer self(this);
    const L10n &l10n = locator().get<L10n>();
    const auto confirmed = co_await defaultModalFunction(
        l10n.appleListDeleteModalCancel(), l10n.appleListDeleteModalConfirm(),
        l10n.appleListDeleteModalContent(account.name, account.key), l10n.appleListDeleteModalTitle());
    if (self && confirmed == true)
        co_await m_appleProvider.deleteDeveloperAccount(account.key);
}
