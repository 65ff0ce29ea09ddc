/*
 * Drives the two buttons and the tunnel line of the panel from the view model. Clicks start the
 * view model's tasks detached; their progress comes back through changed, on which render sets
 * labels, enabled states and the tunnel text. tunnelStatusText turns the state of the tunnel into
 * one line and stands apart from the widget, so it can be called without a panel.
 */
#include "builds/views/connection_panel.h"

#include "builds/view_models/build_detail_view_model.h"
#include "builds/views/credentials_view.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/plain_label.h"
#include "l10n/l10n.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// Units step by 1024 with one decimal, in the C locale whatever the user's language: 1536 gives
// 1.5 kB.
QString bytes(qint64 count)
{
    return QLocale::c().formattedDataSize(count, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

QString tunnelStatusText(const BuildDetailViewModel &viewModel)
{
    const TunnelAttempts &tunnel = viewModel.tunnel();
    const SshTunnelSettings &settings = tunnel.settings();
    // With remote port 8080, local host localhost and local port 3000 this reads: remote port 8080
    // → localhost:3000.
    const QString route = QStringLiteral("remote port %1 → %2:%3")
                              .arg(settings.remotePort)
                              .arg(settings.localHost)
                              .arg(settings.localPort);
    switch (tunnel.state()) {
    case TunnelAttempts::State::none:
        // The empty text is the sign for render to hide the label.
        return {};
    case TunnelAttempts::State::connecting:
        return QStringLiteral("SSH tunnel: connecting (%1)…").arg(route);
    case TunnelAttempts::State::forwarding: {
        const SshTunnelStatus &status = tunnel.status();
        return QStringLiteral("SSH tunnel: forwarding %1 · %2 open connection(s) · %3 received, %4 sent")
            .arg(route)
            .arg(status.openConnections)
            .arg(bytes(status.bytesToLocal), bytes(status.bytesToMachine));
    }
    case TunnelAttempts::State::failed:
        return QStringLiteral("SSH tunnel closed: ") + tunnel.failure();
    case TunnelAttempts::State::closed:
        return QStringLiteral("SSH tunnel closed.");
    }
    return {};
}

ConnectionPanel::ConnectionPanel(BuildDetailViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_connect(new CustomElevatedButton(QString(), QString(), this))
    , m_stop(new CustomElevatedButton(QString(), QString(), this))
    , m_tunnel(plainLabel({}, this))
{
    m_connect->setObjectName("connectToBuildButton");
    m_connect->setFixedSize(300, 100);
    m_stop->setObjectName("stopBuildButton");
    m_tunnel->setObjectName("tunnelStatusLabel");
    m_tunnel->setWordWrap(true);
    m_tunnel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    connect(m_connect, &QPushButton::clicked, this, [this] {
        // The function handed over may run after this click is over, so it holds a QPointer and
        // returns null when the view model is gone or has no connection details.
        QPointer<BuildDetailViewModel> viewModel(&m_viewModel);
        startDetached(m_viewModel.startRustdesk([viewModel]() -> QWidget * {
            return viewModel && viewModel->connectionDetails() ? credentialsView(*viewModel->connectionDetails())
                                                               : nullptr;
        }),
                      this);
    });
    connect(m_stop, &QPushButton::clicked, this, [this] { startDetached(m_viewModel.stopBuild(), this); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_connect, 0, Qt::AlignHCenter);
    layout->addWidget(m_stop, 0, Qt::AlignHCenter);
    layout->addWidget(m_tunnel);
    layout->addStretch(1);
    connect(&viewModel, &BuildDetailViewModel::changed, this, &ConnectionPanel::render);
    render();
}

void ConnectionPanel::render()
{
    const L10n &l10n = locator().get<L10n>();
    m_connect->setText(m_viewModel.connecting() ? l10n.buildDetailConnectToBuildLoading()
                                                : l10n.buildDetailConnectToBuild());
    // Disabled while connecting, so a second click cannot start another attempt. The stop button
    // follows its own flag and stays usable meanwhile.
    m_connect->setEnabled(!m_viewModel.connecting());
    m_stop->setText(m_viewModel.stopping() ? l10n.buildDetailStopBuildLoading() : l10n.buildDetailStopBuild());
    m_stop->setEnabled(!m_viewModel.stopping());
    const QString tunnel = tunnelStatusText(m_viewModel);
    m_tunnel->setText(tunnel);
    // Hidden when empty, so that the layout keeps no room for a blank line.
    m_tunnel->setVisible(!tunnel.isEmpty());
}
