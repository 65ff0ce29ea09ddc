#pragma once

#include "builds/build.h"
#include "builds/build_connect_model.h"
#include "builds/build_results.h"
#include "builds/log_line_store.h"
#include "builds/tunnel_information.h"
#include "builds/view_models/tunnel_attempts.h"
#include "commons/http/event_stream_client.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BuildProvider;
class QWidget;
class UserProvider;

// One visit of a build's detail page: follows the build through its log stream,
// holds its log, its connection details and tunnel, and leaves it stopped when
// the page of a build just started goes while it runs.
class BuildDetailViewModel : public QObject {
    Q_OBJECT
public:
    // Starts following `buildObj` at once.
    BuildDetailViewModel(BuildProvider &buildProvider, Build buildObj,
                         std::optional<TunnelInformation> tunnelInformation, bool previewFromList,
                         QObject *parent = nullptr);
    ~BuildDetailViewModel() override;

    const Build &openedBuild() const { return m_openedBuild; }
    bool previewFromList() const { return m_previewFromList; }
    const std::optional<Build> &currentBuild() const { return m_currentBuild; }
    bool loading() const { return m_loading; }
    bool connecting() const { return m_connecting; }
    bool stopping() const { return m_stopping; }
    const std::optional<BuildConnectModel> &connectionDetails() const { return m_connectionDetails; }
    LogLineStore &logs() { return m_logs; }
    bool streamOpen() const { return m_stream != nullptr; }
    // What the log view says about the stream while it is lost, or empty.
    const QString &streamNotice() const { return m_streamNotice; }
    // The first wait before a lost stream is opened again (1 s); each further
    // attempt waits twice as long, at most 30 s.
    void setReconnectBaseDelay(int milliseconds);
    const TunnelAttempts &tunnel() const { return m_tunnel; }
    BuildResults &results() { return m_results; }
    // The running build to stop when the page goes: the current build, or the
    // opened one while no fetch has succeeded.
    bool isRunning() const;

    QCoro::Task<> fetchBuildInfo();
    // The whole log, or none when it could not be fetched.
    QCoro::Task<std::unique_ptr<LogLineStore>> fetchWholeLog();
    QCoro::Task<> fetchLogs();
    void startLogsStream();
    void closeLogsStream();
    QCoro::Task<> stopBuild();
    // Ends the stream and the tunnel and, for a build just started that still
    // runs, stops it. Runs once; later calls return at once.
    QCoro::Task<> exitPage();
    void updateBuildListWithLastBuildInfo();
    // Leaves the page when the user signs out.
    void updateProviders(UserProvider &users);

    QCoro::Task<> buildConnect();
    // `credentialsView`, when given, draws the credentials dialog's content.
    QCoro::Task<> startRustdesk(std::function<QWidget *()> credentialsView = {});

    // What the back arrow does before the page closes: false keeps the page.
    QCoro::Task<bool> leaveByBackArrow();

signals:
    void changed();
    // The current build or the connection details were replaced.
    void informationChanged();
    // The followed build reached a final status during this visit.
    void buildBecameFinal(const Build &build);

private:
    QCoro::Task<> start();
    // One fetch of the build runs at a time, and at most one more waits for it:
    // a burst of status events costs two fetches, the last one after the burst.
    void requestBuildInfo();
    QCoro::Task<> runBuildInfoFetches();
    // Opens the stream; unless it follows a log that starts with it, the log so
    // far is fetched once the stream is open and the stream's lines join it.
    void openLogsStream();
    QCoro::Task<> takeLogSoFar();
    void streamEnded(const QString &failure);
    void reopenLater();
    void handleEvents(const QList<ServerSentEvent> &events);
    // Appends the lines of a log event that the log does not hold yet.
    void appendNewLines(const ServerSentEvent &event, QByteArray &lines);
    void flushLogLines();
    bool isFinished() const;
    void setCurrentBuild(const Build &build);
    // Asks the service how to reach the machine; true when the details arrived.
    QCoro::Task<bool> fetchConnectionDetails();
    void openTunnel();
    QString buildKey() const;

    BuildProvider &m_buildProvider;
    const Build m_openedBuild;
    const std::optional<TunnelInformation> m_tunnelInformation;
    const bool m_previewFromList;
    std::optional<Build> m_currentBuild;
    bool m_loading = true;
    bool m_connecting = false;
    bool m_stopping = false;
    bool m_exitStarted = false;
    std::optional<BuildConnectModel> m_connectionDetails;
    LogLineStore m_logs;
    // Reused for each batch of log events, so that its buffer is allocated once.
    QByteArray m_pendingLogLines;
    QPointer<EventStreamClient> m_stream;
    // The service numbers each event with the count of log lines it has once the
    // event is in; the log shows that many of the service's lines.
    qsizetype m_shownLines = 0;
    // Whether the next stream opened needs the log so far (all but the first of
    // a build just started, whose log starts with its stream).
    bool m_takeLogOnOpen;
    // Log events held until the log so far is in, and whether it is on its way.
    bool m_holdingEvents = false;
    bool m_takingLog = false;
    QList<ServerSentEvent> m_heldEvents;
    quint64 m_streamGeneration = 0;
    QTimer m_reopenTimer;
    int m_reconnectBaseDelay;
    int m_reconnectDelay;
    QString m_streamNotice;
    bool m_fetchRunning = false;
    bool m_fetchWaiting = false;
    TunnelAttempts m_tunnel;
    BuildResults m_results;
    // Only the answer of the latest fetch (or stop) may set the current build.
    quint64 m_buildGeneration = 0;
};
