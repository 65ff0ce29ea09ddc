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

#include <algorithm>
#include <memory>
#include <utility>

namespace {

const QString logsStart = QStringLiteral("----- Start of the logs -----\n");

constexpr int firstReconnectDelay = 1000;
constexpr int longestReconnectDelay = 30'000;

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
    , m_takeLogOnOpen(previewFromList)
    , m_reconnectBaseDelay(firstReconnectDelay)
    , m_reconnectDelay(firstReconnectDelay)
{
    m_logs.reset(logsStart);
    m_reopenTimer.setSingleShot(true);
    connect(&m_reopenTimer, &QTimer::timeout, this, [this] {
        if (!m_stream && !m_exitStarted && !isFinished())
            openLogsStream();
    });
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

bool BuildDetailViewModel::isFinished() const
{
    return isFinal(m_currentBuild ? m_currentBuild->statusCode : m_openedBuild.statusCode);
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
    requestBuildInfo();
}

void BuildDetailViewModel::setReconnectBaseDelay(int milliseconds)
{
    m_reconnectBaseDelay = milliseconds;
    m_reconnectDelay = milliseconds;
}

void BuildDetailViewModel::requestBuildInfo()
{
    if (m_fetchRunning) {
        m_fetchWaiting = true;
        return;
    }
    m_fetchRunning = true;
    startDetached(runBuildInfoFetches(), this);
}

QCoro::Task<> BuildDetailViewModel::runBuildInfoFetches()
{
    QPointer self(this);
    do {
        m_fetchWaiting = false;
        co_await fetchBuildInfo();
        if (!self)
            co_return;
    } while (m_fetchWaiting);
    m_fetchRunning = false;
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

QCoro::Task<std::unique_ptr<LogLineStore>> BuildDetailViewModel::fetchWholeLog()
{
    // Fetched aside, so that the log shown stays whole until the answer is; a
    // child, so that the fetch stops when the page goes.
    QPointer fetched(new LogLineStore(this));
    const auto response = co_await BuildServices::getLogs(buildKey(), *fetched);
    std::unique_ptr<LogLineStore> answer(fetched.data());
    if (response.error)
        answer.reset();
    co_return answer;
}

QCoro::Task<> BuildDetailViewModel::fetchLogs()
{
    QPointer self(this);
    const auto answer = co_await fetchWholeLog();
    if (!self)
        co_return;
    if (answer)
        m_logs.takeFrom(*answer);
    else
        m_logs.reset(QStringLiteral("Log file does not exist"));
    emit changed();
}

void BuildDetailViewModel::startLogsStream()
{
    closeLogsStream();
    openLogsStream();
}

void BuildDetailViewModel::openLogsStream()
{
    const quint64 generation = ++m_streamGeneration;
    const bool takeLog = std::exchange(m_takeLogOnOpen, true);
    m_holdingEvents = takeLog;
    m_heldEvents.clear();
    m_stream = BuildServices::buildSSEClient(buildKey(), this);
    connect(m_stream, &EventStreamClient::opened, this, [this, takeLog, generation] {
        m_streamNotice.clear();
        emit changed();
        // Asked once the service streams, so that the log so far and the
        // stream overlap rather than leave a gap.
        if (takeLog && generation == m_streamGeneration)
            startDetached(takeLogSoFar(), this);
    });
    connect(m_stream, &EventStreamClient::eventsReceived, this, &BuildDetailViewModel::handleEvents);
    connect(m_stream, &EventStreamClient::ended, this, &BuildDetailViewModel::streamEnded);
    emit changed();
}

QCoro::Task<> BuildDetailViewModel::takeLogSoFar()
{
    QPointer self(this);
    const quint64 generation = m_streamGeneration;
    m_takingLog = true;
    const auto answer = co_await fetchWholeLog();
    if (!self)
        co_return;
    if (generation != m_streamGeneration)
        co_return; // the page closed the stream, or opened another, meanwhile
    m_takingLog = false;
    if (!answer) {
        // Without the log so far the stream's lines would leave a gap: all again later.
        closeLogsStream();
        reopenLater();
        co_return;
    }
    m_logs.takeFrom(*answer);
    m_logs.endLine();
    m_shownLines = m_logs.lineCount() - 1;
    m_holdingEvents = false;
    for (const ServerSentEvent &event : std::exchange(m_heldEvents, {}))
        appendNewLines(event, m_pendingLogLines);
    flushLogLines();
    // A stream lost meanwhile is opened again once its lines are in.
    if (!m_stream)
        reopenLater();
    emit changed();
}

void BuildDetailViewModel::streamEnded(const QString &failure)
{
    if (!failure.isEmpty())
        devWarning(QStringLiteral("ERROR : ") + failure);
    if (m_exitStarted || isFinished()) {
        closeLogsStream();
        emit changed();
        return;
    }
    // What it delivered still joins the log when the log so far arrives.
    m_stream->deleteLater();
    m_stream = nullptr;
    // The build may have moved on meanwhile; the stream comes back after a while.
    requestBuildInfo();
    if (m_takingLog)
        emit changed();
    else
        reopenLater();
}

void BuildDetailViewModel::reopenLater()
{
    const int delay = m_reconnectDelay;
    m_reconnectDelay = std::min(delay * 2, longestReconnectDelay);
    const int seconds = (delay + 999) / 1000;
    m_streamNotice = locator().get<L10n>().buildDetailLogsReconnecting(QString::number(seconds));
    m_reopenTimer.start(delay);
    emit changed();
}

void BuildDetailViewModel::closeLogsStream()
{
    ++m_streamGeneration;
    m_takingLog = false;
    m_holdingEvents = false;
    m_heldEvents.clear();
    m_reopenTimer.stop();
    m_streamNotice.clear();
    if (!m_stream)
        return;
    m_stream->close();
    m_stream->deleteLater();
    m_stream = nullptr;
}

void BuildDetailViewModel::handleEvents(const QList<ServerSentEvent> &events)
{
    // A stream that delivers works again: the next loss waits the least.
    if (!events.isEmpty())
        m_reconnectDelay = m_reconnectBaseDelay;
    // The log lines of a batch reach the console in one piece; the page itself
    // only changes with the build's status.
    bool statusChanged = false;
    for (const ServerSentEvent &event : events) {
        logServerSentEvent(event);
        if (event.event == u"log") {
            if (m_holdingEvents)
                m_heldEvents.append(event);
            else
                appendNewLines(event, m_pendingLogLines);
            continue;
        }
        if (event.event == u"status" || event.event == u"substatus") {
            flushLogLines();
            if (event.data.contains("config"))
                startDetached(buildConnect(), this);
            requestBuildInfo();
            statusChanged = true;
        }
    }
    flushLogLines();
    if (statusChanged)
        emit changed();
}

void BuildDetailViewModel::flushLogLines()
{
    m_logs.appendUtf8(m_pendingLogLines);
    m_pendingLogLines.resize(0);
}

void BuildDetailViewModel::appendNewLines(const ServerSentEvent &event, QByteArray &lines)
{
    const qsizetype start = lines.size();
    appendLogEventLines(event.data, lines);
    const qsizetype count = QByteArrayView(lines).sliced(start).count('\n');
    bool numbered = false;
    const qsizetype last = event.id.toLongLong(&numbered);
    if (!numbered || last < count) {
        // An event without its number cannot be matched with the log: kept whole.
        m_shownLines += count;
        return;
    }
    // The lines the log already shows are dropped from the event's start.
    const qsizetype known = std::clamp(m_shownLines - (last - count), qsizetype(0), count);
    qsizetype cut = start;
    for (qsizetype line = 0; line < known; ++line)
        cut = lines.indexOf('\n', cut) + 1;
    lines.remove(start, cut - start);
    m_shownLines = std::max(m_shownLines, last);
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
