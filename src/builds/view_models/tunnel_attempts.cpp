#include "builds/view_models/tunnel_attempts.h"

#include "builds/tunnel/ssh_tunnel.h"
#include "commons/detached.h"

#include <QCoroSignal>

#include <chrono>

namespace {

// A machine that does not answer any more must not hold a stop or an exit.
constexpr std::chrono::seconds closeLimit{5};

// Closes `tunnel` and deletes it once its connection ended, or after the limit.
QCoro::Task<> closeAndDelete(SshTunnel *tunnel)
{
    tunnel->close();
    if (!tunnel->isClosed())
        co_await qCoro(tunnel, &SshTunnel::closed, closeLimit);
    delete tunnel;
}

} // namespace

TunnelAttempts::TunnelAttempts(QObject *parent)
    : QObject(parent)
{
}

// The current attempt goes with the page; its thread ends by itself.
TunnelAttempts::~TunnelAttempts()
{
    delete m_current;
}

bool TunnelAttempts::sameTarget(const SshTunnelSettings &settings) const
{
    return settings.machineAddress == m_settings.machineAddress && settings.sshPort == m_settings.sshPort
           && settings.remotePort == m_settings.remotePort && settings.localHost == m_settings.localHost
           && settings.localPort == m_settings.localPort;
}

void TunnelAttempts::open(SshTunnelSettings settings)
{
    if (m_current && (m_state == State::connecting || m_state == State::forwarding) && sameTarget(settings))
        return;
    if (SshTunnel *previous = takeCurrent())
        startDetached(closeAndDelete(previous), previous);

    m_settings = settings;
    m_settings.password.clear();
    m_status = {};
    m_failure.clear();
    // Parentless: a closing attempt outlives its page until its connection ended.
    m_current = new SshTunnel(std::move(settings));
    connect(m_current, &SshTunnel::hostKeyVerified, this, [this](const QString &fingerprint) {
        m_hostKey = fingerprint;
        emit changed();
    });
    connect(m_current, &SshTunnel::opened, this, [this] { setState(State::forwarding); });
    connect(m_current, &SshTunnel::statusChanged, this, [this](const SshTunnelStatus &status) {
        m_status = status;
        emit changed();
    });
    connect(m_current, &SshTunnel::failed, this, [this](const QString &message) {
        m_failure = message;
        setState(State::failed);
    });
    connect(m_current, &SshTunnel::closed, this, [this] {
        takeCurrent()->deleteLater();
        if (m_state != State::failed)
            setState(State::closed);
    });
    setState(State::connecting);
    m_current->open();
}

QCoro::Task<> TunnelAttempts::close()
{
    SshTunnel *tunnel = takeCurrent();
    if (!tunnel)
        co_return;
    setState(State::closed);
    co_await closeAndDelete(tunnel);
}

SshTunnel *TunnelAttempts::takeCurrent()
{
    SshTunnel *tunnel = m_current;
    if (tunnel)
        disconnect(tunnel, nullptr, this, nullptr);
    m_current = nullptr;
    return tunnel;
}

void TunnelAttempts::setState(State state)
{
    m_state = state;
    emit changed();
}
