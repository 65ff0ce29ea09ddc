#pragma once

#include <QJsonObject>

class Store;

// Records as the service shows them to clients (caller holds the store lock).
// An account lists its applications; an application's account does not.
QJsonObject publicAccount(const Store &store, const QJsonObject &account, bool withApplications = true);
QJsonObject publicApplication(const Store &store, const QJsonObject &application);
QJsonObject publicTeam(const Store &store, const QJsonObject &team);
