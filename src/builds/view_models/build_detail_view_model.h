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

#include <QCoroTask>

#include <functional>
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
    const TunnelAttempts &tunnel() const { return m_tunnel; }
    BuildResults &results() { return m_results; }
    // The running build to stop when the page goes: the current build, or the
    // opened one while no fetch has succeeded.
    bool isRunning() const;

    QCoro::Task<> fetchBuildInfo();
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
    void handleEvents(const QList<ServerSentEvent> &events);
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
    TunnelAttempts m_tunnel;
    BuildResults m_results;
    // Only the answer of the latest fetch (or stop) may set the current build.
    quint64 m_buildGeneration = 0;
};
