#pragma once

#include <QHostAddress>
#include <QString>
#include <QtGlobal>

#include <span>

// Plain non-blocking TCP sockets for code that runs its own loop off the UI
// thread (the SSH tunnel). Each system has its own source, chosen at build time:
// descriptors and poll() on POSIX, SOCKET handles and WSAPoll() on Windows.
namespace Sockets {

// A descriptor on POSIX, a SOCKET on Windows; both fit.
using Handle = qintptr;
inline constexpr Handle none = -1;

// What to wait for, and what was found.
enum Event : short {
    readable = 0x1,
    writable = 0x2,
    ended = 0x4, // found only: hung up or failed
};

struct Wait {
    Handle socket = none; // none: left out of the wait
    short events = 0;
    short found = 0;
};

// Waits until one of `waits` is ready or `timeoutMs` passed (-1: no limit), and
// fills in what was found. False on a failure of the wait itself; an interrupted
// wait returns true having found nothing.
bool waitFor(std::span<Wait> waits, int timeoutMs);

void close(Handle socket);

// Two connected non-blocking sockets: a byte written into the second makes the
// first readable, from any thread. False when the system refuses them.
bool connectedPair(Handle (&pair)[2]);

// Writes one byte into a socket of a pair, ignoring a full buffer (it is readable already).
void poke(Handle socket);

// A connection being opened: `error` is 0 when it is open or under way, else the
// system's error; `pending` when it is still under way (wait until writable,
// then ask connectError()).
struct Connecting {
    Handle socket = none;
    int error = 0;
    bool pending = false;
};
Connecting startConnecting(const QHostAddress &address, quint16 port);
// After a pending connection became writable: 0 when it is open, else the error.
int connectError(Handle socket);

// Results of send() and receive() besides a count of bytes.
inline constexpr qint64 failed = -1;
inline constexpr qint64 wouldBlock = -2;

// Sends what the socket takes now, never raising a signal when the peer has gone.
qint64 send(Handle socket, const char *data, qint64 size);
// Receives what there is now; 0 once the peer has ended its side.
qint64 receive(Handle socket, char *data, qint64 size);
// Ends this side's sending; the peer reads an end.
void shutdownSending(Handle socket);

// The system's text for an error it gave.
QString errorText(int error);

} // namespace Sockets
