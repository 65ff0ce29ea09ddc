#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

// The platform's protected per-user credential storage: text values under text keys.
// Registered in the locator; every operation completes later and never throws.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Whether the value landed.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // Whether the key is gone afterwards.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};
