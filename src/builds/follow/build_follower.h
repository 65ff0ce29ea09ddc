#pragma once

#include "builds/build.h"
#include "builds/follow/back_off.h"
#include "builds/log/log_line_store.h"
#include "commons/http/event_stream_client.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// Follows one build on the service: its log through the event stream, joined to
// the log so far without a line lost or repeated, the stream opened again after a
// back-off while the build runs, and the build's record fetched anew on every
// status event and every time a stream opens; a failed fetch is made again after
// the same back-off. The build page and the command line each follow a build with one.
class BuildFollower : public QObject {
    Q_OBJECT
public:
    // The service streams only what happens from the moment a stream opens: the
    // log so far and the build's record are fetched each time one opens.
    explicit BuildFollower(Build openedBuild, const QString &logHeader = {}, QObject *parent = nullptr);
    ~BuildFollower() override;

    const Build &openedBuild() const { return m_openedBuild; }
    // The latest record fetched from the service (or set after a stop).
    const std::optional<Build> &currentBuild() const { return m_currentBuild; }
    LogLineStore &logs() { return m_logs; }
    bool streamOpen() const { return m_stream != nullptr; }
    // What the log says about the stream while it is lost, or empty.
    const QString &streamNotice() const { return m_streamNotice; }
    // While a lost stream waits to be opened again: the whole seconds of that wait.
    std::optional<int> reconnectingIn() const
    {
        return m_reopenTimer.isActive() ? std::optional((m_reopenTimer.interval() + 999) / 1000) : std::nullopt;
    }
    // The first wait before a lost stream is opened again, or a failed fetch of the
    // build made again (1 s); each further attempt waits twice as long, at most 30 s.
    void setReconnectBaseDelay(int milliseconds);
    // Runs once the whole log of a build found final is in, before the fetch ends.
    void setFinalStep(std::function<QCoro::Task<>()> step) { m_finalStep = std::move(step); }
    bool isRunning() const;
    bool isFinished() const;

    // Fetches the build; once it is final, the stream is closed and the whole log
    // taken. False when the service could not be asked or answered a failure.
    QCoro::Task<bool> fetchBuildInfo();
    // One fetch of the build runs at a time, and at most one more waits for it:
    // a burst of status events costs two fetches, the last one after the burst.
    void requestBuildInfo();
    // The whole log, or none when it could not be fetched.
    QCoro::Task<std::unique_ptr<LogLineStore>> fetchWholeLog();
    QCoro::Task<> fetchLogs();
    void startLogsStream();
    void closeLogsStream();
    // Closes the stream for good: it is not opened again.
    void end();
    bool ended() const { return m_ended; }
    // The service refused the credential: nothing is tried again with it.
    bool credentialRefused() const { return m_credentialRefused; }
    // A fetch of the build or of the log so far is under way.
    bool fetching() const { return m_fetchRunning || m_takingLog; }
    void setCurrentBuild(const Build &build);

signals:
    void changed();
    // The current build was replaced.
    void informationChanged();
    // The followed build reached a final status.
    void buildBecameFinal(const Build &build);
    // A `status` or `substatus` event arrived, with its data.
    void statusReceived(const QByteArray &data);
    // A fetch of the build completed, with its final steps.
    void buildFetched();
    // The service refused the credential; the stream is closed and stays so.
    void refusedCredential();

private:
    QCoro::Task<> runBuildInfoFetches();
    // Whether the build is still to be followed: not left, not final, and with a
    // credential the service takes.
    bool keepsFollowing() const;
    void stopOnRefusedCredential();
    // Opens the stream; once it is open, the log so far is fetched and the stream's
    // lines join it, and the build is fetched for what it missed.
    void openLogsStream();
    QCoro::Task<> takeLogSoFar();
    void streamEnded(const QString &failure);
    void reopenLater();
    void handleEvents(const QList<ServerSentEvent> &events);
    // Appends the lines of a log event that the log does not hold yet.
    void appendNewLines(const ServerSentEvent &event, QByteArray &lines);
    void flushLogLines();
    QString buildKey() const;

    const Build m_openedBuild;
    std::optional<Build> m_currentBuild;
    std::function<QCoro::Task<>()> m_finalStep;
    bool m_ended = false;
    bool m_credentialRefused = false;
    LogLineStore m_logs;
    // Reused for each batch of log events, so that its buffer is allocated once.
    QByteArray m_pendingLogLines;
    QPointer<EventStreamClient> m_stream;
    // The service numbers each event with the count of log lines it has once the
    // event is in; the log shows that many of the service's lines.
    qsizetype m_shownLines = 0;
    // Log events held until the log so far is in, and whether it is on its way.
    bool m_holdingEvents = false;
    bool m_takingLog = false;
    QList<ServerSentEvent> m_heldEvents;
    quint64 m_streamGeneration = 0;
    QTimer m_reopenTimer;
    BackOff m_reopenBackOff;
    QString m_streamNotice;
    bool m_fetchRunning = false;
    bool m_fetchWaiting = false;
    QTimer m_fetchRetryTimer;
    BackOff m_fetchBackOff;
    // Only the answer of the latest fetch (or stop) may set the current build.
    quint64 m_buildGeneration = 0;
};

// Whether a build with this status code has ended: stopped, failed or succeeded.
bool isFinalStatus(const std::optional<QString> &statusCode);
