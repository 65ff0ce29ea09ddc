/*
 * Brings a configuration build's machine to the terminal: watch() waits for a fetched build that
 * is open for configuration, connectToMachine() fetches the connection details, prints them and
 * opens the tunnel if one was asked for, and tunnelChanged() reports how the tunnel fares. The
 * flags set on the way are what settled() judges by. Tunnel messages and the password notice go to
 * standard error, apart from a JSON document on standard output.
 */
#include "cli/remote_access.h"

#include "builds/build_services.h"
#include "builds/connection_rows.h"
#include "builds/tunnel/host_key_pins.h"
#include "cli/console.h"
#include "cli/json_records.h"
#include "cli/service_failure.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/settings.h"
#include "l10n/l10n.h"

#include <QJsonObject>
#include <QPointer>

RemoteAccess::RemoteAccess(QString key, Options options, QObject *parent)
    : QObject(parent)
    , m_key(std::move(key))
    , m_options(std::move(options))
{
    connect(&m_tunnel, &TunnelAttempts::changed, this, &RemoteAccess::tunnelChanged);
}

void RemoteAccess::watch(const BuildFollower &follower)
{
    connect(&follower, &BuildFollower::buildFetched, this, [this, &follower] {
        if (m_asked || !follower.currentBuild() || !follower.currentBuild()->isConfig())
            return;
        // Set before the request starts, so that another fetch arriving during the wait does not
        // connect a second time. It is not cleared, so a failed request is not repeated either.
        m_asked = true;
        startDetached(connectToMachine(), this);
    });
}

bool RemoteAccess::settled() const
{
    // Failure is tested first: details that could not be fetched are not printed, and the checks
    // below would leave a caller waiting for good.
    if (m_failed)
        return true;
    if (!m_printed)
        return false;
    return !hasTunnel() || m_tunnel.state() == TunnelAttempts::State::forwarding;
}

QCoro::Task<> RemoteAccess::close()
{
    co_await m_tunnel.close();
}

QCoro::Task<> RemoteAccess::connectToMachine()
{
    // The object may be deleted during the wait; its members are touched again only if this
    // pointer still holds.
    QPointer self(this);
    const auto response = co_await BuildServices::buildConnect(m_key);
    if (!self)
        co_return;
    if (response.error) {
        reportFailure(response);
        m_failed = true;
        co_return;
    }
    const BuildConnectModel &details = *response.data;
    printDetails(details);
    m_printed = true;
    if (!m_options.tunnel)
        co_return;
    const TunnelInformation &tunnel = *m_options.tunnel;
    // The values go by position: the remote port is the one the tunnel listens on, and the
    // tunnel's host and port are the local end it leads to.
    m_tunnel.open(SshTunnelSettings{details.hostIp, details.sshPort, details.password, tunnel.listeningPort(),
                                    tunnel.host, tunnel.port, details.hostKeyFingerprints, defaultHostKeyPinsFile()});
}

void RemoteAccess::printDetails(const BuildConnectModel &details) const
{
    const L10n &l10n = locator().get<L10n>();
    const QString relay = settings().rustdeskRelayHost;
    if (m_options.form == Form::json) {
        QJsonObject object{{"key", m_key},
                           {"vnc", QStringLiteral("vnc://%1:%2").arg(details.hostIp).arg(details.remoteDesktopPort)},
                           {"user", machineUser},
                           {"rustdesk_relay", relay},
                           {"rustdesk_id", details.rustdeskId},
                           {"stop_time", details.stopTime.toUTC().toString(Qt::ISODate)}};
        // When passwords are not to be shown, their fields are left out of the JSON altogether,
        // while the text forms below keep the row and print a notice in the value's place.
        if (m_options.showPasswords) {
            object.insert(QStringLiteral("rustdesk_password"), details.rustdeskPassword);
            object.insert(QStringLiteral("password"), details.password);
        }
        // Tells what was asked for, not what is up: the tunnel is opened only after the details
        // are printed.
        if (m_options.tunnel) {
            object.insert(QStringLiteral("tunnel"), QJsonObject{{"remote_port", m_options.tunnel->listeningPort()},
                                                                {"local_host", m_options.tunnel->host},
                                                                {"local_port", m_options.tunnel->port}});
        }
        printJson(object);
    } else {
        for (const ConnectionRow &row : connectionDetailRows(details, relay, {})) {
            const QString value = row.secret && !m_options.showPasswords ? l10n.cliPasswordHidden() : row.value;
            if (m_options.form == Form::text)
                Console::out(row.label + value);
            else
                Console::error(row.label + value);
        }
    }
    if (!m_options.showPasswords)
        Console::error(l10n.cliPasswordsOnTerminalOnly(m_key));
}

void RemoteAccess::tunnelChanged()
{
    const L10n &l10n = locator().get<L10n>();
    switch (m_tunnel.state()) {
    case TunnelAttempts::State::forwarding:
        // Told once, even if the tunnel reaches this state again; the flag also answers
        // wasForwarding().
        if (!m_toldForwarding) {
            m_toldForwarding = true;
            const SshTunnelSettings &tunnel = m_tunnel.settings();
            Console::error(l10n.cliTunnelHostKey(m_tunnel.hostKey()));
            Console::error(l10n.cliTunnelUp(QString::number(tunnel.remotePort),
                                            tunnel.localHost + u':' + QString::number(tunnel.localPort)));
        }
        break;
    case TunnelAttempts::State::failed:
        if (!m_failed) {
            m_failed = true;
            Console::error(l10n.cliTunnelFailed(m_tunnel.failure()));
        }
        break;
    default:
        break;
    }
}
