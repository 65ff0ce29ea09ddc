#pragma once

#include "apple_development/developer_account.h"
#include "commons/list_provider.h"

class UserProvider;

// The signed-in user's developer accounts, shared by every screen that shows
// them; the applications follow it.
class AppleProvider : public ListProvider<DeveloperAccount> {
    Q_OBJECT
public:
    explicit AppleProvider(QObject *parent = nullptr);

    const std::optional<QList<DeveloperAccount>> &developerAccounts() const { return list(); }
    bool hasDeveloperAccounts() const { return hasItems(); }

    // Fetches again while a user is signed in.
    void updateProviders(const UserProvider &users);
    QCoro::Task<APIResponse<QList<DeveloperAccount>>> fetchDeveloperAccounts();
    QCoro::Task<APIResponse<bool>> deleteDeveloperAccount(QString key);
};
