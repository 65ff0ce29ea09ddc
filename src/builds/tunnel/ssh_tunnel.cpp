#include "builds/tunnel/ssh_tunnel.h"

#include "builds/tunnel/stop_request.h"
#include "builds/tunnel/tunnel_worker.h"
#include "commons/dev_log.h"

#include <QThread>

#include <utility>

SshTunnel::SshTunnel(SshTunnelSettings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_stop(std::make_shared<StopRequest>())
{
}

SshTunnel::~SshTunnel()
{
    m_stop->request();
}

void SshTunnel::open()
{
    if (m_state != State::ready)
        return;
    m_state = State::running;
    devLog(QStringLiteral("Try to open SSH"));

    // Only the worker keeps the password.
    SshTunnelSettings workerSettings = m_settings;
    m_settings.password.clear();
    auto *worker = new TunnelWorker(std::move(workerSettings), m_stop);
    connect(worker, &TunnelWorker::hostKeyVerified, this, &SshTunnel::hostKeyVerified);
    connect(worker, &TunnelWorker::statusChanged, this, &SshTunnel::statusChanged);
    connect(worker, &TunnelWorker::opened, this, [this] {
        devLog(QStringLiteral("Forwarding remote port %1 to port %2 on %3.")
                   .arg(m_settings.remotePort)
                   .arg(m_settings.localPort)
                   .arg(m_settings.localHost));
        emit opened();
    });
    connect(worker, &TunnelWorker::failed, this, &SshTunnel::reportFailure);
    connect(worker, &TunnelWorker::finished, this, &SshTunnel::workerFinished);

    // The thread owns the worker and ends with it; it outlives this object when
    // closing takes a moment.
    QThread *thread = QThread::create([worker] {
        worker->run();
        delete worker;
    });
    worker->moveToThread(thread);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void SshTunnel::close()
{
    if (m_state == State::ready)
        m_state = State::closed;
    m_stop->request();
}

void SshTunnel::reportFailure(SshTunnelFailure kind, const QString &message)
{
    switch (kind) {
    case SshTunnelFailure::open:
        devWarning(QStringLiteral("ERROR SSH OPEN: ") + message);
        break;
    case SshTunnelFailure::tunnel:
        devWarning(QStringLiteral("ERROR SSH TUNNEL: ") + message);
        break;
    case SshTunnelFailure::forwardRefused:
        devWarning(QStringLiteral("Failed to forward remote port"));
        break;
    }
    emit failed(message);
}

void SshTunnel::workerFinished()
{
    m_state = State::closed;
    devLog(QStringLiteral("Closed ssh tunnel."));
    emit closed();
}
