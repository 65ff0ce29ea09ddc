#pragma once

#include "builds/tunnel/tunnel_settings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

class SshTunnel;

// The SSH tunnel of one build page. Each attempt is known from the moment it
// starts connecting, so that closing cancels it in any state; a replaced attempt
// is closed and no longer heard, so it can never close or report for the new
// one.
class TunnelAttempts : public QObject {
    Q_OBJECT
public:
    enum class State { none, connecting, forwarding, failed, closed };

    explicit TunnelAttempts(QObject *parent = nullptr);
    ~TunnelAttempts() override;

    // Starts a tunnel to `settings`, closing the current one first, unless the
    // current one is connecting or up with the same settings.
    void open(SshTunnelSettings settings);
    // Closes the current attempt and waits until its connection ended (within a limit).
    QCoro::Task<> close();

    State state() const { return m_state; }
    // The current attempt's settings, without the password.
    const SshTunnelSettings &settings() const { return m_settings; }
    const SshTunnelStatus &status() const { return m_status; }
    // "SHA256:…" of the machine's host key, once an attempt has checked it.
    const QString &hostKey() const { return m_hostKey; }
    // Why the last attempt failed.
    const QString &failure() const { return m_failure; }

signals:
    void changed();

private:
    bool sameTarget(const SshTunnelSettings &settings) const;
    void setState(State state);
    // Stops listening to the current attempt and hands it over.
    SshTunnel *takeCurrent();

    QPointer<SshTunnel> m_current;
    SshTunnelSettings m_settings;
    SshTunnelStatus m_status;
    QString m_hostKey;
    QString m_failure;
    State m_state = State::none;
};
