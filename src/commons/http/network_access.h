#pragma once

class QNetworkAccessManager;

// The one network access manager of the client, created on first use.
QNetworkAccessManager &networkAccess();
