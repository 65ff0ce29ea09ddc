#include "builds/follow/build_follower.h"

#include "builds/build_services.h"
#include "builds/log/log_event.h"
#include "commons/detached.h"
#include "commons/dev_log.h"
#include "commons/locator.h"
#include "l10n/l10n.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int firstReconnectDelay = 1000;
constexpr int longestReconnectDelay = 30'000;

bool isRunningCode(const std::optional<QString> &statusCode)
{
    return statusCode == u"created" || statusCode == u"waiting_instance" || statusCode == u"in_progress"
           || statusCode == u"config";
}

} // namespace

bool isFinalStatus(const std::optional<QString> &statusCode)
{
    return statusCode == u"stopped" || statusCode == u"failed" || statusCode == u"succeeded";
}

BuildFollower::BuildFollower(Build openedBuild, const QString &logHeader, QObject *parent)
    : QObject(parent)
    , m_openedBuild(std::move(openedBuild))
    , m_reopenBackOff(firstReconnectDelay, longestReconnectDelay)
    , m_fetchBackOff(firstReconnectDelay, longestReconnectDelay)
{
    m_logs.reset(logHeader);
    m_reopenTimer.setSingleShot(true);
    connect(&m_reopenTimer, &QTimer::timeout, this, [this] {
        if (!m_stream && keepsFollowing())
            openLogsStream();
    });
    m_fetchRetryTimer.setSingleShot(true);
    connect(&m_fetchRetryTimer, &QTimer::timeout, this, [this] {
        if (keepsFollowing())
            requestBuildInfo();
    });
}

BuildFollower::~BuildFollower()
{
    closeLogsStream();
}

QString BuildFollower::buildKey() const
{
    return m_openedBuild.key.value_or(QString());
}

bool BuildFollower::isRunning() const
{
    return isRunningCode(m_currentBuild ? m_currentBuild->statusCode : m_openedBuild.statusCode);
}

bool BuildFollower::isFinished() const
{
    return isFinalStatus(m_currentBuild ? m_currentBuild->statusCode : m_openedBuild.statusCode);
}

bool BuildFollower::keepsFollowing() const
{
    return !m_ended && !m_credentialRefused && !isFinished();
}

void BuildFollower::setReconnectBaseDelay(int milliseconds)
{
    m_reopenBackOff.setFirst(milliseconds);
    m_fetchBackOff.setFirst(milliseconds);
}

void BuildFollower::requestBuildInfo()
{
    if (m_fetchRunning) {
        m_fetchWaiting = true;
        return;
    }
    m_fetchRunning = true;
    startDetached(runBuildInfoFetches(), this);
}

QCoro::Task<> BuildFollower::runBuildInfoFetches()
{
    QPointer self(this);
    bool fetched = false;
    do {
        m_fetchWaiting = false;
        fetched = co_await fetchBuildInfo();
        if (!self)
            co_return;
    } while (m_fetchWaiting);
    m_fetchRunning = false;
    // Whatever the build did meanwhile is only learned from its record.
    if (fetched)
        m_fetchBackOff.reset();
    else if (keepsFollowing())
        m_fetchRetryTimer.start(m_fetchBackOff.next());
}

QCoro::Task<bool> BuildFollower::fetchBuildInfo()
{
    QPointer self(this);
    const quint64 generation = ++m_buildGeneration;
    const auto response = co_await BuildServices::fetchBuild(buildKey());
    if (!self)
        co_return false;
    // A later fetch (or a stop) answers instead of this one.
    if (generation != m_buildGeneration)
        co_return true;
    if (response.error) {
        if (response.statusCode == 401)
            stopOnRefusedCredential();
        co_return false;
    }
    setCurrentBuild(*response.data);
    if (isFinalStatus(m_currentBuild->statusCode)) {
        // Closed first: the fetched log is complete, and a log event arriving
        // after it would repeat its end.
        closeLogsStream();
        co_await fetchLogs();
        if (!self)
            co_return false;
        if (m_finalStep) {
            co_await m_finalStep();
            if (!self)
                co_return false;
        }
    }
    emit buildFetched();
    co_return true;
}

void BuildFollower::stopOnRefusedCredential()
{
    m_credentialRefused = true;
    closeLogsStream();
    m_fetchRetryTimer.stop();
    m_streamNotice = locator().get<L10n>().buildDetailLogsCredentialRefused();
    emit refusedCredential();
    emit changed();
}

QCoro::Task<std::unique_ptr<LogLineStore>> BuildFollower::fetchWholeLog()
{
    // Fetched aside, so that the log shown stays whole until the answer is; a
    // child, so that the fetch stops when the follower goes.
    QPointer fetched(new LogLineStore(this));
    const auto response = co_await BuildServices::getLogs(buildKey(), *fetched);
    std::unique_ptr<LogLineStore> answer(fetched.data());
    if (response.error)
        answer.reset();
    co_return answer;
}

QCoro::Task<> BuildFollower::fetchLogs()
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

void BuildFollower::startLogsStream()
{
    closeLogsStream();
    openLogsStream();
}

void BuildFollower::openLogsStream()
{
    const quint64 generation = ++m_streamGeneration;
    m_holdingEvents = true;
    m_heldEvents.clear();
    m_stream = BuildServices::buildSSEClient(buildKey(), this);
    connect(m_stream, &EventStreamClient::opened, this, [this, generation] {
        m_streamNotice.clear();
        emit changed();
        if (generation != m_streamGeneration)
            return;
        // Asked once the service streams, so that the log so far and the record
        // overlap the stream rather than leave a gap: a status change before this
        // moment, during an outage or before the first open, has no event for it.
        startDetached(takeLogSoFar(), this);
        requestBuildInfo();
    });
    connect(m_stream, &EventStreamClient::eventsReceived, this, &BuildFollower::handleEvents);
    connect(m_stream, &EventStreamClient::ended, this, &BuildFollower::streamEnded);
    emit changed();
}

QCoro::Task<> BuildFollower::takeLogSoFar()
{
    QPointer self(this);
    const quint64 generation = m_streamGeneration;
    m_takingLog = true;
    const auto answer = co_await fetchWholeLog();
    if (!self)
        co_return;
    if (generation != m_streamGeneration)
        co_return; // the stream was closed, or another opened, meanwhile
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

void BuildFollower::streamEnded(const QString &failure)
{
    if (!failure.isEmpty())
        devWarning(QStringLiteral("ERROR : ") + failure);
    if (!keepsFollowing()) {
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

void BuildFollower::reopenLater()
{
    m_reopenTimer.start(m_reopenBackOff.next());
    m_streamNotice = locator().get<L10n>().buildDetailLogsReconnecting(QString::number(*reconnectingIn()));
    emit changed();
}

void BuildFollower::closeLogsStream()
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

void BuildFollower::end()
{
    m_ended = true;
    m_fetchRetryTimer.stop();
    closeLogsStream();
}

void BuildFollower::handleEvents(const QList<ServerSentEvent> &events)
{
    // A stream that delivers works again: the next loss waits the least.
    if (!events.isEmpty())
        m_reopenBackOff.reset();
    // The log lines of a batch reach the log in one piece; the rest only
    // changes with the build's status.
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
            emit statusReceived(event.data);
            requestBuildInfo();
            statusChanged = true;
        }
    }
    flushLogLines();
    if (statusChanged)
        emit changed();
}

void BuildFollower::flushLogLines()
{
    m_logs.appendUtf8(m_pendingLogLines);
    m_pendingLogLines.resize(0);
}

void BuildFollower::appendNewLines(const ServerSentEvent &event, QByteArray &lines)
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

void BuildFollower::setCurrentBuild(const Build &build)
{
    ++m_buildGeneration;
    const bool wasFinal = isFinished();
    m_currentBuild = build;
    emit informationChanged();
    if (!wasFinal && isFinalStatus(build.statusCode))
        emit buildBecameFinal(build);
}
