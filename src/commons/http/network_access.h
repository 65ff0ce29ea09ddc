#pragma once

#include <QNetworkReply>

#include <memory>

class QNetworkAccessManager;

// The one network access manager of the client, created on first use. Every
// request through it leaves a redirect unfollowed (a 3xx is the answer, so the
// token never travels to another origin) and fails when no byte moves either
// way for `inactivityLimitMilliseconds` (an upload or a stream that makes
// progress never does). Tests shorten the limit with setTransferTimeout.
QNetworkAccessManager &networkAccess();

constexpr int inactivityLimitMilliseconds = 60'000;

// Closes the manager's connections and ends its thread, if it has one, and waits
// for that. Called while the event loop still runs, after the last reply is
// deleted: left to the application's destructor, a connection the thread was still
// closing can be left behind, half torn down.
void closeNetworkConnections();

// The time a request of the request layer may take in all, however steadily its
// answer trickles in; uploads and downloads, which show their progress and can be
// cancelled, are held by the inactivity limit only. Tests shorten it with
// setOverallLimit.
constexpr int overallLimitMilliseconds = 120'000;
int overallLimit();
void setOverallLimit(int milliseconds);

// Owns a reply and deletes it once control is back in the event loop: a coroutine
// that its finished() resumes may end while Qt is still inside that signal, and a
// reply deleted there is used after it is gone.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};
using OwnedReply = std::unique_ptr<QNetworkReply, ReplyDeleter>;
