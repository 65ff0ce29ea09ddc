/*
 * Carries one tunnel from connecting to forwarding as a single blocking sequence, in which each
 * step throws when it cannot go on. run() is the one place where these exceptions are caught: an
 * error becomes `failed`, a cancellation ends quietly. The connection is local to the sequence, so
 * leaving it by any path disconnects.
 */
#include "builds/tunnel/tunnel_worker.h"

#include "builds/tunnel/forwarding_loop.h"
#include "builds/tunnel/host_key_pins.h"
#include "builds/tunnel/ssh_connection.h"
#include "builds/tunnel/stop_request.h"
#include "builds/tunnel/tunnel_errors.h"

#include <utility>

namespace {

// The build machine's account is always this one.
const QString machineUser = QStringLiteral("tarnix");

} // namespace

TunnelWorker::TunnelWorker(SshTunnelSettings settings, std::shared_ptr<const StopRequest> stop)
    : m_settings(std::move(settings))
    , m_stop(std::move(stop))
{
}

void TunnelWorker::run()
{
    try {
        connectAndServe();
    } catch (const TunnelError &error) {
        emit failed(error);
    } catch (const TunnelCancelled &) {
    }
}

void TunnelWorker::connectAndServe()
{
    SshConnection connection(*m_stop, m_settings.answerLimit);
    connection.connect(m_settings.machineAddress, m_settings.sshPort, machineUser);

    // Checked before the password is sent, so that it never reaches another machine.
    const QString fingerprint = connection.hostKeyFingerprint();
    checkHostKey(fingerprint);
    emit hostKeyVerified(fingerprint);

    // The exchange empties the member, so the settings do not hold the password for as long as the
    // forwarding lasts.
    connection.authenticate(std::exchange(m_settings.password, QString()).toUtf8());
    connection.listenForward(m_settings.remotePort);
    emit opened();

    // Declared after the connection it is given, and therefore destroyed before it.
    ForwardingLoop loop(connection, *m_stop, m_settings.localHost, m_settings.localPort,
                        {[this](const SshTunnelStatus &status) { emit statusChanged(status); },
                         [this](const QString &message) { emit connectionFailed(message); }});
    loop.run();
}

void TunnelWorker::checkHostKey(const QString &fingerprint) const
{
    const QStringList &listed = m_settings.hostKeyFingerprints;
    // Once the service lists keys, the pins file is neither read nor written. With A and B listed
    // and C presented, the error carries C and "A, B".
    if (listed.isEmpty())
        checkPinnedHostKey(m_settings.hostKeyPinsFile, m_settings.machineAddress, m_settings.sshPort, fingerprint);
    else if (!listed.contains(fingerprint))
        throw TunnelError(TunnelRefusal::hostKeyNotListed, {fingerprint, listed.join(QStringLiteral(", "))});
}
