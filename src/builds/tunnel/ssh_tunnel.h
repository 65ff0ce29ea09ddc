#pragma once

#include "builds/tunnel/tunnel_errors.h"
#include "builds/tunnel/tunnel_settings.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class StopRequest;

// An SSH connection to a build machine that makes the machine's port
// `remotePort`, on its loopback address, reach `localHost`:`localPort` here.
// All SSH work runs on a thread of the tunnel's own; the signals arrive on the
// thread that owns this object. One tunnel serves one attempt: create it, connect
// to it, open() it; close() ends it in any state without waiting for it.
class SshTunnel : public QObject {
    Q_OBJECT
public:
    explicit SshTunnel(SshTunnelSettings settings, QObject *parent = nullptr);
    // Stops the tunnel's thread without waiting for it; nothing is emitted afterwards.
    ~SshTunnel() override;

    void open();
    // `closed` follows once the connection has ended, unless it was never opened.
    void close();
    bool isClosed() const { return m_state == State::closed; }

    // Waits, at most `limit`, for the threads of tunnels that are still ending: a
    // program calls it before it ends, so that none is torn down under a thread.
    static void waitForThreads(std::chrono::milliseconds limit);

signals:
    // The machine's host key, found among those the service gave, or pinned.
    void hostKeyVerified(const QString &fingerprint);
    // The machine listens and forwards its connections.
    void opened();
    void statusChanged(const SshTunnelStatus &status);
    // The tunnel failed; `closed` follows.
    void failed(const QString &message);
    void closed();

private:
    enum class State { ready, running, closed };

    void reportFailure(const TunnelError &error);
    void workerFinished();

    SshTunnelSettings m_settings;
    State m_state = State::ready;
    std::shared_ptr<StopRequest> m_stop;
};
