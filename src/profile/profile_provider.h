#pragma once

#include "commons/list_provider.h"

#include <QString>

class UserProvider;

// The signed-in user's API keys, by their identifying texts; it follows the user.
class ProfileProvider : public ListProvider<QString> {
    Q_OBJECT
public:
    explicit ProfileProvider(QObject *parent = nullptr);

    const std::optional<QList<QString>> &apiKeys() const { return list(); }

    // Fetches again while a user is signed in.
    void updateProviders(const UserProvider &users);
    QCoro::Task<APIResponse<QList<QString>>> fetchApiKeys();
    // Both change the loaded list without a new fetch.
    void addApiKey(const QString &keyText);
    // Removes the first equal text.
    void removeApiKey(const QString &keyText);
};
