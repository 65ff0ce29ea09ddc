#pragma once

#include "commons/platform/secret_store.h"

// The secret store of the desktop: Secret Service on Linux, Credential Manager on
// Windows, Keychain on macOS. Never falls back to a plain file.
class KeychainSecretStore : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
};
