#pragma once

class QNetworkAccessManager;

// The one network access manager of the client, created on first use. Every
// request through it leaves a redirect unfollowed (a 3xx is the answer, so the
// token never travels to another origin) and fails when no byte moves either
// way for `inactivityLimitMilliseconds` (an upload or a stream that makes
// progress never does). Tests shorten the limit with setTransferTimeout.
QNetworkAccessManager &networkAccess();

constexpr int inactivityLimitMilliseconds = 60'000;
