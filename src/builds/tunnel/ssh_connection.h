#pragma once

#include <libssh/libssh.h>

#include <QByteArray>
#include <QString>

class StopRequest;

// One non-blocking libssh session to a build machine, driven step by step from
// the tunnel's thread. Each step waits on the session's socket and on the stop
// request; a failure throws TunnelError, a stop TunnelCancelled.
class SshConnection {
public:
    explicit SshConnection(const StopRequest &stop);
    ~SshConnection();
    SshConnection(const SshConnection &) = delete;
    SshConnection &operator=(const SshConnection &) = delete;

    void connect(const QString &host, int port, const QString &user);
    // "SHA256:" followed by the base64 digest of the machine's host key.
    QString hostKeyFingerprint();
    void authenticate(QByteArray password);
    // Asks the machine to listen on its loopback address at `port`.
    void listenForward(int port);

    ssh_session session() const { return m_session; }
    int socket() const { return ssh_get_fd(m_session); }
    // Bytes read from the socket so far.
    uint64_t bytesRead() const { return m_socketCounter.in_bytes; }
    // What to poll the socket for: always input, and output while libssh has some waiting.
    short pollEvents() const;
    // Sends what libssh holds back once the socket takes more.
    void flush();
    // Throws TunnelError once the connection has ended.
    void checkAlive() const;
    QString error() const;

private:
    void waitForSocket() const;

    ssh_session m_session;
    ssh_counter_struct m_socketCounter{};
    const StopRequest &m_stop;
};
