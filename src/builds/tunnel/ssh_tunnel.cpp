/*
 * Starts one worker thread per tunnel and turns its signals into log lines, translated messages
 * and the tunnel's own signals. open() hands the settings to the worker and starts the thread;
 * close() and the destructor merely raise the shared stop request. The state goes from ready to
 * running to closed and never back, and a running tunnel becomes closed when its thread has
 * finished.
 */
#include "builds/tunnel/ssh_tunnel.h"

#include "builds/tunnel/stop_request.h"
#include "builds/tunnel/tunnel_worker.h"
#include "commons/dev_log.h"
#include "commons/locator.h"
#include "l10n/l10n.h"

#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QThread>

#include <utility>

namespace {

// The catalogue is read on this thread only, never on the tunnel's.
QString messageOf(const TunnelError &error)
{
    // Errors without a refusal carry finished text; the others carry only arguments, put into
    // words below.
    if (error.refusal == TunnelRefusal::none)
        return error.message;
    const L10n &l10n = locator().get<L10n>();
    const QStringList &arguments = error.arguments;
    switch (error.refusal) {
    case TunnelRefusal::none:
        break;
    case TunnelRefusal::hostKeyNotListed:
        // value() yields an empty string for a missing argument, where indexing would go out of
        // bounds.
        return l10n.buildDetailTunnelHostKeyNotListed(arguments.value(0), arguments.value(1));
    case TunnelRefusal::hostKeyChanged:
        return l10n.buildDetailTunnelHostKeyChanged(arguments.value(0), arguments.value(1));
    case TunnelRefusal::hostKeyPinsUnusable:
        return l10n.buildDetailTunnelHostKeyPinsUnusable(arguments.value(0), arguments.value(1));
    case TunnelRefusal::noAnswer:
        return l10n.buildDetailTunnelNoAnswer(arguments.value(0));
    }
    return error.message;
}

// The threads of the tunnels opened here; each one goes once it has ended.
QList<QPointer<QThread>> &endingThreads()
{
    static QList<QPointer<QThread>> threads;
    // A QPointer turns null when its thread object is deleted, so finished threads are dropped at
    // the next call. The list has no lock: open() and waitForThreads() belong on the same thread.
    threads.removeIf([](const QPointer<QThread> &thread) { return thread.isNull(); });
    return threads;
}

} // namespace

SshTunnel::SshTunnel(SshTunnelSettings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_stop(std::make_shared<StopRequest>())
{
}

SshTunnel::~SshTunnel()
{
    // The worker shares ownership of the request, so it can still read it after this object has
    // gone.
    m_stop->request();
}

void SshTunnel::open()
{
    // A second open(), or one after close(), does nothing.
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
    connect(worker, &TunnelWorker::connectionFailed, this,
            [](const QString &message) { devWarning(QStringLiteral("ERROR SSH TUNNEL: ") + message); });
    connect(worker, &TunnelWorker::failed, this, &SshTunnel::reportFailure);

    // The thread owns the worker and ends with it; it outlives this object when
    // closing takes a moment.
    QThread *thread = QThread::create([worker] {
        // The worker is deleted on the thread it was moved to, as a QObject has to be. What it
        // emitted before is already queued for this object, so `failed` arrives ahead of `closed`.
        worker->run();
        delete worker;
    });
    worker->moveToThread(thread);
    // Closed once nothing of the tunnel runs any more: a program may end right after.
    connect(thread, &QThread::finished, this, [this, thread] {
        // finished() is emitted shortly before the thread really ends; wait() covers that
        // remainder.
        thread->wait();
        workerFinished();
    });
    // Tied to the thread and not to this object, so the thread is deleted even when the tunnel was
    // destroyed first.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    endingThreads().append(thread);
    thread->start();
}

void SshTunnel::waitForThreads(std::chrono::milliseconds limit)
{
    // The limit is shared by all threads: out of 3 seconds, a first thread that takes 2 leaves 1
    // for the others.
    const QDeadlineTimer deadline(limit);
    for (const QPointer<QThread> &thread : std::as_const(endingThreads())) {
        if (thread)
            thread->wait(deadline);
    }
}

void SshTunnel::close()
{
    // A tunnel never opened has no thread whose end could close it. A running one keeps its state
    // until workerFinished().
    if (m_state == State::ready)
        m_state = State::closed;
    m_stop->request();
}

void SshTunnel::reportFailure(const TunnelError &error)
{
    const QString message = messageOf(error);
    switch (error.kind) {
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
    // Set before the signal, so that isClosed() is already true in its handlers.
    m_state = State::closed;
    devLog(QStringLiteral("Closed ssh tunnel."));
    emit closed();
}
