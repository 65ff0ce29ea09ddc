#pragma once

#include "apple_development/developer_account.h"
#include "commons/list_provider.h"

class AppleProvider;
class UserProvider;

// The signed-in user's applications. They follow the developer accounts: fetched
// again each time the accounts are present anew, loading while they are not.
class ApplicationsProvider : public ListProvider<Application> {
    Q_OBJECT
public:
    explicit ApplicationsProvider(QObject *parent = nullptr);

    const std::optional<QList<Application>> &applications() const { return list(); }
    bool hasApplications() const { return hasItems(); }

    void updateProviders(const UserProvider &users, const AppleProvider &developerAccounts);
    QCoro::Task<APIResponse<QList<Application>>> fetchApplications();
    QCoro::Task<APIResponse<bool>> deleteApplication(QString key);
};
