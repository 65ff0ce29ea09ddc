#pragma once

#include "commons/platform/secret_store.h"

#include <QHash>

// A secret store in memory. When unavailable, it keeps nothing and every write
// and delete fails, like a desktop without a keyring.
class MemorySecretStore : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    void setAvailable(bool available) { m_available = available; }
    QHash<QString, QString> values;

private:
    bool m_available = true;
};
