/*
 * Keeps secrets in a public hash that tests can fill and inspect, with every operation first
 * checking availability.
 */
#include "memory_secret_store.h"

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key)
{
    if (!m_available || !values.contains(key))
        co_return std::nullopt;
    // A stored empty string is returned as a value, distinct from nullopt for a missing key.
    co_return values.value(key);
}

QCoro::Task<bool> MemorySecretStore::write(QString key, QString value)
{
    if (!m_available)
        co_return false;
    values.insert(key, value);
    co_return true;
}

QCoro::Task<bool> MemorySecretStore::remove(QString key)
{
    if (!m_available)
        co_return false;
    // Removing a key that is not there also succeeds.
    values.remove(key);
    co_return true;
}
