/*
 * Drives libssh without letting it block: a call that would wait returns an "again" code, and
 * untilDone() waits on the socket and the stop request before calling it once more. The steps
 * build on each other: connect() first, then the fingerprint, the login and the forward request.
 * After that the session is served from outside through pollEvents(), flush() and checkAlive().
 */
#include "builds/tunnel/ssh_connection.h"

#include "builds/tunnel/stop_request.h"
#include "builds/tunnel/tunnel_errors.h"

#include <QDeadlineTimer>

#include <memory>

namespace {

// Everything on this side of the connection is given here; the user's own SSH
// configuration files must not change where or how it connects.
void setOptions(ssh_session session, const QString &host, int port, const QString &user)
{
    const bool processConfig = false;
    const int nonBlocking = 0;
    ssh_options_set(session, SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    ssh_options_set(session, SSH_OPTIONS_HOST, host.toUtf8().constData());
    ssh_options_set(session, SSH_OPTIONS_PORT, &port);
    ssh_options_set(session, SSH_OPTIONS_USER, user.toUtf8().constData());
    ssh_set_blocking(session, nonBlocking);
}

} // namespace

SshConnection::SshConnection(const StopRequest &stop, std::chrono::milliseconds answerLimit)
    : m_session(ssh_new())
    , m_stop(stop)
    , m_answerLimit(answerLimit)
{
    // libssh keeps the pointer to the counter and writes through it, so this object must stay
    // where it is while the session lives. A session that could not be created is reported by
    // connect().
    if (m_session)
        ssh_set_counters(m_session, &m_socketCounter, nullptr);
}

SshConnection::~SshConnection()
{
    ssh_disconnect(m_session);
    ssh_free(m_session);
}

QString SshConnection::error() const
{
    return QString::fromUtf8(ssh_get_error(m_session));
}

short SshConnection::pollEvents() const
{
    // Waiting for writable with nothing to send would end each wait at once and keep the thread
    // spinning.
    return short(Sockets::readable | ((ssh_get_poll_flags(m_session) & SSH_WRITE_PENDING) ? Sockets::writable : 0));
}

template<typename Step>
int SshConnection::untilDone(int again, Step step) const
{
    // One deadline covers all rounds of the step: with a limit of 20 seconds, an answer after 15
    // leaves 5 for the rest.
    const QDeadlineTimer deadline(m_answerLimit);
    int result;
    while ((result = step()) == again) {
        // Built anew each round, because the step just made may have opened the socket or left
        // output pending.
        Sockets::Wait waits[2] = {{socket(), pollEvents()}, {m_stop.wakeSocket(), Sockets::readable}};
        while (Sockets::waitFor(waits, int(deadline.remainingTime())) && !waits[0].found && !waits[1].found
               && !deadline.hasExpired()) { }
        if (m_stop.requested())
            throw TunnelCancelled();
        // A machine that sends a byte now and then is no quicker than a silent one.
        if (deadline.hasExpired())
            throw TunnelError(TunnelRefusal::noAnswer, {QString::number(double(m_answerLimit.count()) / 1000)});
    }
    return result;
}

void SshConnection::connect(const QString &host, int port, const QString &user)
{
    if (!m_session)
        throw TunnelError{SshTunnelFailure::open, QStringLiteral("cannot create an SSH session")};
    setOptions(m_session, host, port, user);
    if (untilDone(SSH_AGAIN, [this] { return ssh_connect(m_session); }) != SSH_OK)
        throw TunnelError{SshTunnelFailure::open, error()};
}

QString SshConnection::hostKeyFingerprint()
{
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(m_session, &key) != SSH_OK)
        throw TunnelError{SshTunnelFailure::open, error()};
    // Frees the key on each way out, including the throw below.
    const std::unique_ptr<ssh_key_struct, decltype(&ssh_key_free)> keyOwner(key, &ssh_key_free);
    unsigned char *hash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != SSH_OK)
        throw TunnelError{SshTunnelFailure::open, QStringLiteral("cannot read the host key")};
    char *text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    // The hash can go as soon as the text has been made from it; both are libssh allocations with
    // their own release functions.
    ssh_clean_pubkey_hash(&hash);
    const QString fingerprint = QString::fromLatin1(text);
    ssh_string_free_char(text);
    return fingerprint;
}

void SshConnection::authenticate(QByteArray password)
{
    const int result =
        untilDone(SSH_AUTH_AGAIN, [&] { return ssh_userauth_password(m_session, nullptr, password.constData()); });
    password.fill('\0');
    // A partial success counts as a failure too, since no second login method is tried.
    if (result != SSH_AUTH_SUCCESS)
        throw TunnelError{SshTunnelFailure::tunnel, error()};
}

void SshConnection::listenForward(int port)
{
    if (untilDone(SSH_AGAIN, [&] { return ssh_channel_listen_forward(m_session, "localhost", port, nullptr); })
        != SSH_OK)
        throw TunnelError{SshTunnelFailure::forwardRefused, error()};
}

void SshConnection::flush()
{
    // With a timeout of 0 this sends what the socket takes now and returns. Anything left shows up
    // as writable in pollEvents().
    ssh_blocking_flush(m_session, 0);
}

void SshConnection::checkAlive() const
{
    if (ssh_is_connected(m_session))
        return;
    // Null when the connection broke without the machine sending a disconnect message.
    const char *reason = ssh_get_disconnect_message(m_session);
    throw TunnelError{SshTunnelFailure::tunnel,
                      reason ? QStringLiteral("The machine ended the SSH connection: %1").arg(QString::fromUtf8(reason))
                             : QStringLiteral("The SSH connection ended.")};
}
