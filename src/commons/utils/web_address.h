#pragma once

#include "commons/settings.h"

#include <QString>

// Addresses that come from outside the client (the service's answers, the update
// feed) are read strictly as URLs: a scheme other than http(s) handed to the
// system could open a local file or start another program.

// Whether `address` is a web address with a host: https, or also http when `httpAllowed`.
bool isWebAddress(const QString &address, bool httpAllowed);
// Whether an address from outside may go to the system's URL launcher: https with
// a host, http only in the local environment (the local service has no TLS).
bool isOpenableAddress(const QString &address, Environment environment);
// The address as the developer log may show it: scheme, host, port and path. A
// signed address carries its signature in the query, and user info is a password.
QString loggableAddress(const QString &address);
