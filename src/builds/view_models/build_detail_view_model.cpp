#include "builds/view_models/build_detail_view_model.h"

#include "builds/build_provider.h"
#include "builds/build_services.h"
#include "builds/connection_rows.h"
#include "builds/log_event.h"
#include "builds/rustdesk_launcher.h"
#include "builds/tunnel/host_key_pins.h"
#include "commons/detached.h"
#include "commons/dev_log.h"
#include "commons/http/event_stream_client.h"
#include "commons/locator.h"
#include "commons/page_exits.h"
#include "commons/platform/dialog_presenter.h"
#include "commons/platform/toast_presenter.h"
#include "commons/settings.h"
#include "l10n/l10n.h"
#include "user/user_provider.h"

namespace {

const QString logsStart = QStringLiteral("----- Start of the logs -----\n");

bool isFinal(const std::optional<QString> &statusCode)
{
    return statusCode == u"stopped" || statusCode == u"failed" || statusCode == u"succeeded";
}

bool isRunningCode(const std::optional<QString> &statusCode)
{
    return statusCode == u"created" || statusCode == u"waiting_instance" || statusCode == u"in_progress"
           || statusCode == u"config";
}

// The machine's SSH and VNC ports are taken; the tunnel then uses its own port there too.
int remotePortFor(const TunnelInformation &tunnel)
{
    const int asked = tunnel.remotePort.value_or(tunnel.port);
    return asked == 22 || asked == 5900 ? tunnel.port : asked;
}

QString credentialsText(const BuildConnectModel &model)
{
    QStringList lines{QStringLiteral("Failed to start Rustdesk automatically. Try to install rustdesk or connect "
                                     "manually with the following information."),
                      QString()};
    for (const ConnectionRow &row : credentialRows(model, settings().rustdeskRelayHost))
        lines.append(row.label + row.value);
    return lines.join(u'\n');
}

} // namespace

BuildDetailViewModel::BuildDetailViewModel(BuildProvider &buildProvider, Build buildObj,
                                           std::optional<TunnelInformation> tunnelInformation, bool previewFromList,
                                           QObject *parent)
    : QObject(parent)
    , m_buildProvider(buildProvider)
    , m_openedBuild(std::move(buildObj))
    , m_tunnelInformation(std::move(tunnelInformation))
    , m_previewFromList(previewFromList)
{
    m_logs.reset(logsStart);
    connect(&m_tunnel, &TunnelAttempts::changed, this, &BuildDetailViewModel::changed);
    startDetached(start(), this);
}

BuildDetailViewModel::~BuildDetailViewModel()
{
    closeLogsStream();
}

QString BuildDetailViewModel::buildKey() const
{
    return m_openedBuild.key.value_or(QString());
}

bool BuildDetailViewModel::isRunning() const
{
    return isRunningCode(m_currentBuild ? m_currentBuild->statusCode : m_openedBuild.statusCode);
}

QCoro::Task<> BuildDetailViewModel::start()
{
    QPointer self(this);
    m_loading = true;
    if (!isFinal(m_openedBuild.statusCode)) {
        if (m_previewFromList) {
            co_await fetchLogs();
            if (!self)
                co_return;
            if (m_openedBuild.isConfig()) {
                co_await buildConnect();
                if (!self)
                    co_return;
            }
        }
        startLogsStream();
    }
    startDetached(fetchBuildInfo(), this);
}

QCoro::Task<> BuildDetailViewModel::fetchBuildInfo()
{
    QPointer self(this);
    const quint64 generation = ++m_buildGeneration;
    const auto response = co_await BuildServices::fetchBuild(buildKey());
    if (!self || response.error || generation != m_buildGeneration)
        co_return;
    setCurrentBuild(*response.data);
    if (isFinal(m_currentBuild->statusCode)) {
        // Closed first: the fetched log is complete, and a log event arriving
        // after it would repeat its end.
        closeLogsStream();
        co_await fetchLogs();
        if (!self)
            co_return;
        if (m_currentBuild->hasSucceeded() && m_currentBuild->isAdHoc()) {
            co_await m_results.fetchIPA(buildKey());
            if (!self)
                co_return;
        }
    }
    m_loading = false;
    emit changed();
}

QCoro::Task<> BuildDetailViewModel::fetchLogs()
{
    QPointer self(this);
    const auto response = co_await BuildServices::getLogs(buildKey());
    if (!self)
        co_return;
    m_logs.reset(response.error ? QStringLiteral("Log file does not exist") : *response.data);
    emit changed();
}

void BuildDetailViewModel::startLogsStream()
{
    closeLogsStream();
    m_stream = BuildServices::buildSSEClient(buildKey(), this);
    connect(m_stream, &EventStreamClient::eventsReceived, this, &BuildDetailViewModel::handleEvents);
    // A stream that ends is not reopened: the page shows its last state.
    connect(m_stream, &EventStreamClient::ended, this, [this] {
        m_stream->deleteLater();
        m_stream = nullptr;
        emit changed();
    });
    emit changed();
}

void BuildDetailViewModel::closeLogsStream()
{
    if (!m_stream)
        return;
    m_stream->close();
    m_stream->deleteLater();
    m_stream = nullptr;
}

void BuildDetailViewModel::handleEvents(const QList<ServerSentEvent> &events)
{
    // The log lines of a batch reach the console in one piece; the page itself
    // only changes with the build's status.
    QByteArray &lines = m_pendingLogLines;
    const auto flushLines = [&] {
        m_logs.appendUtf8(lines);
        lines.resize(0);
    };
    bool statusChanged = false;
    for (const ServerSentEvent &event : events) {
        logServerSentEvent(event);
        if (event.event == u"log") {
            appendLogEventLines(event.data, lines);
            continue;
        }
        if (event.event == u"status" || event.event == u"substatus") {
            flushLines();
            if (event.data.contains("config"))
                startDetached(buildConnect(), this);
            startDetached(fetchBuildInfo(), this);
            statusChanged = true;
        }
    }
    flushLines();
    if (statusChanged)
        emit changed();
}

void BuildDetailViewModel::setCurrentBuild(const Build &build)
{
    ++m_buildGeneration;
    const bool wasFinal = isFinal(m_currentBuild ? m_currentBuild->statusCode : m_openedBuild.statusCode);
    m_currentBuild = build;
    emit informationChanged();
    if (!wasFinal && isFinal(build.statusCode))
        emit buildBecameFinal(build);
}

QCoro::Task<> BuildDetailViewModel::stopBuild()
{
    if (m_stopping)
        co_return;
    QPointer self(this);
    m_stopping = true;
    emit changed();
    closeLogsStream();
    co_await m_tunnel.close();
    if (!self)
        co_return;
    const auto response = co_await BuildServices::buildStop(buildKey());
    if (!self)
        co_return;
    if (response.error) {
        devLog(QStringLiteral("An error occured during the stop process. ") + response.detail);
        showErrorToast(response.detail);
    } else if (response.data) {
        setCurrentBuild(*response.data);
    }
    m_stopping = false;
    emit changed();
}

QCoro::Task<> BuildDetailViewModel::exitPage()
{
    if (m_exitStarted)
        co_return;
    m_exitStarted = true;
    // Sign-out and the window's close wait for this ticket, within their limit.
    const PageExits::Ticket ticket = pageExits().begin();
    QPointer self(this);
    closeLogsStream();
    co_await m_tunnel.close();
    if (!self || m_previewFromList)
        co_return;
    const QString key = buildKey();
    APIResponse<Build> response;
    if (isRunning())
        response = co_await BuildServices::buildStop(key);
    else
        response = co_await BuildServices::fetchBuild(key);
    if (!self)
        co_return;
    if (response.error) {
        showErrorToast(response.detail);
        co_return;
    }
    setCurrentBuild(*response.data);
    updateBuildListWithLastBuildInfo();
    emit changed();
}

void BuildDetailViewModel::updateBuildListWithLastBuildInfo()
{
    if (m_currentBuild && m_buildProvider.builds())
        m_buildProvider.insertLastBuild(*m_currentBuild);
}

void BuildDetailViewModel::updateProviders(UserProvider &users)
{
    if (users.loggingOut())
        startDetached(exitPage(), this);
}

QCoro::Task<bool> BuildDetailViewModel::fetchConnectionDetails()
{
    if (m_connecting)
        co_return false;
    QPointer self(this);
    m_connecting = true;
    emit changed();
    const auto response = co_await BuildServices::buildConnect(buildKey());
    if (!self)
        co_return false;
    m_connecting = false;
    if (response.error) {
        showErrorToast(response.detail);
        emit changed();
        co_return false;
    }
    m_connectionDetails = response.data;
    emit informationChanged();
    emit changed();
    co_return true;
}

QCoro::Task<> BuildDetailViewModel::buildConnect()
{
    // Awaited into a name first: with a co_await inside the condition, g++ 12
    // built code that crashed here.
    const bool connected = co_await fetchConnectionDetails();
    if (connected)
        openTunnel();
}

void BuildDetailViewModel::openTunnel()
{
    if (!m_tunnelInformation || m_exitStarted)
        return;
    const TunnelInformation &tunnel = *m_tunnelInformation;
    m_tunnel.open(SshTunnelSettings{m_connectionDetails->hostIp, m_connectionDetails->sshPort,
                                    m_connectionDetails->password, remotePortFor(tunnel), tunnel.host, tunnel.port,
                                    m_connectionDetails->hostKeyFingerprints, defaultHostKeyPinsFile()});
}

QCoro::Task<> BuildDetailViewModel::startRustdesk(std::function<QWidget *()> credentialsView)
{
    const bool connected = co_await fetchConnectionDetails();
    if (!connected)
        co_return;
    // Only a build started from this client's form has a project to work on.
    const bool started =
        m_openedBuild.projectFolder && RustdeskLauncher::start(*m_connectionDetails, settings().rustdeskRelayHost);
    if (started)
        co_return;
    DefaultModalOptions options;
    options.contentWidget = std::move(credentialsView);
    options.noSelection = true;
    co_await defaultModalFunction({}, QStringLiteral("Ok"), credentialsText(*m_connectionDetails),
                                  QStringLiteral("Connexion settings and credentials"), options);
}

QCoro::Task<bool> BuildDetailViewModel::leaveByBackArrow()
{
    QPointer self(this);
    const bool running = !m_currentBuild || m_currentBuild->isInProgressOrConfig();
    if (m_previewFromList) {
        if (running)
            co_await exitPage();
        if (self && m_currentBuild)
            m_buildProvider.replaceBuild(*m_currentBuild);
        co_return true;
    }
    if (!running) {
        updateBuildListWithLastBuildInfo();
        co_return true;
    }
    // Named, not a temporary of the co_await expression: g++ 12 destroys such
    // temporaries twice.
    DefaultModalOptions options;
    options.onConfirmPressed = [self]() -> QCoro::Task<bool> {
        if (self)
            co_await self->exitPage();
        co_return true;
    };
    const L10n &l10n = locator().get<L10n>();
    const auto answer =
        co_await defaultModalFunction(l10n.buildDetailQuitModalCancel(), l10n.buildDetailQuitModalConfirm(),
                                      l10n.buildDetailQuitModalContent(), l10n.buildDetailQuitModalTitle(), options);
    co_return answer == true;
}
