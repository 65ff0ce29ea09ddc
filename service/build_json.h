#pragma once

#include <QJsonObject>

class Store;

// A build record as the service shows it to clients (caller holds the store lock).
QJsonObject publicBuild(const Store &store, const QJsonObject &build);

// The build type values clients send, with the labels the service shows.
QString buildTypeLabel(const QString &value);
bool isBuildType(const QString &value);
