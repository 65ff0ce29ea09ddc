#pragma once

#include "builds/tunnel/tunnel_errors.h"
#include "builds/tunnel/tunnel_settings.h"

#include <QObject>

#include <memory>

class StopRequest;

// The whole life of one tunnel, run on a thread of its own: reach the machine,
// check its host key, log in, ask it to listen, serve what it forwards. Every
// signal crosses to the tunnel's owner queued; the thread's end is the last word.
class TunnelWorker : public QObject {
    Q_OBJECT
public:
    TunnelWorker(SshTunnelSettings settings, std::shared_ptr<const StopRequest> stop);

    void run();

signals:
    void hostKeyVerified(const QString &fingerprint);
    void opened();
    void statusChanged(const SshTunnelStatus &status);
    // One forwarded connection could not reach the local address; the others go on.
    void connectionFailed(const QString &message);
    void failed(const TunnelError &error);

private:
    void connectAndServe();
    // Throws TunnelError unless `fingerprint` is a key the machine is known by.
    void checkHostKey(const QString &fingerprint) const;

    SshTunnelSettings m_settings;
    std::shared_ptr<const StopRequest> m_stop;
};
