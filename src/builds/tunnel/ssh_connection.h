#pragma once

#include "commons/platform/sockets.h"

#include <libssh/libssh.h>

#include <QByteArray>
#include <QString>

#include <chrono>

class StopRequest;

// One non-blocking libssh session to a build machine, driven step by step from
// the tunnel's thread. Each step waits on the session's socket and on the stop
// request, for at most `answerLimit`; a failure or a step that takes longer
// throws TunnelError, a stop TunnelCancelled.
class SshConnection {
public:
    SshConnection(const StopRequest &stop, std::chrono::milliseconds answerLimit);
    ~SshConnection();
    SshConnection(const SshConnection &) = delete;
    SshConnection &operator=(const SshConnection &) = delete;

    // Reaches the machine and exchanges keys with it.
    void connect(const QString &host, int port, const QString &user);
    // "SHA256:" followed by the base64 digest of the machine's host key.
    QString hostKeyFingerprint();
    void authenticate(QByteArray password);
    // Asks the machine to listen on its loopback address at `port`.
    void listenForward(int port);

    ssh_session session() const { return m_session; }
    Sockets::Handle socket() const { return Sockets::Handle(ssh_get_fd(m_session)); }
    // Bytes read from the socket so far.
    uint64_t bytesRead() const { return m_socketCounter.in_bytes; }
    // What to wait for on the socket (Sockets::Event): always input, and output while libssh has some waiting.
    short pollEvents() const;
    // Sends what libssh holds back once the socket takes more.
    void flush();
    // Throws TunnelError once the connection has ended.
    void checkAlive() const;
    QString error() const;

private:
    // Repeats `step` while it asks to be called again once the socket is ready,
    // and returns its last result.
    template<typename Step>
    int untilDone(int again, Step step) const;

    ssh_session m_session;
    ssh_counter_struct m_socketCounter{};
    const StopRequest &m_stop;
    std::chrono::milliseconds m_answerLimit;
};
