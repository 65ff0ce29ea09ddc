#pragma once

#include "builds/build.h"
#include "builds/build_connect_model.h"
#include "builds/results/build_results.h"
#include "builds/follow/build_follower.h"
#include "builds/log/log_line_store.h"
#include "builds/tunnel_information.h"
#include "builds/view_models/tunnel_attempts.h"

#include <QObject>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BuildProvider;
class QWidget;
class UserProvider;

// One visit of a build's detail page: follows the build (a BuildFollower), holds
// its connection details, tunnel and results, and leaves it stopped when the page
// of a build just started goes while it runs.
class BuildDetailViewModel : public QObject {
    Q_OBJECT
public:
    // Starts following `buildObj` at once.
    BuildDetailViewModel(BuildProvider &buildProvider, Build buildObj,
                         std::optional<TunnelInformation> tunnelInformation, bool previewFromList,
                         QObject *parent = nullptr);
    ~BuildDetailViewModel() override;

    const Build &openedBuild() const { return m_follower.openedBuild(); }
    bool previewFromList() const { return m_previewFromList; }
    const std::optional<Build> &currentBuild() const { return m_follower.currentBuild(); }
    bool loading() const { return m_loading; }
    bool connecting() const { return m_connecting; }
    bool stopping() const { return m_stopping; }
    const std::optional<BuildConnectModel> &connectionDetails() const { return m_connectionDetails; }
    LogLineStore &logs() { return m_follower.logs(); }
    bool streamOpen() const { return m_follower.streamOpen(); }
    bool fetching() const { return m_follower.fetching(); }
    // What the log view says about the stream while it is lost, or empty.
    const QString &streamNotice() const { return m_follower.streamNotice(); }
    // The first wait before a lost stream is opened again, or a failed fetch of the
    // build made again (1 s); each further attempt waits twice as long, at most 30 s.
    void setReconnectBaseDelay(int milliseconds) { m_follower.setReconnectBaseDelay(milliseconds); }
    const TunnelAttempts &tunnel() const { return m_tunnel; }
    BuildResults &results() { return m_results; }
    // The running build to stop when the page goes: the current build, or the
    // opened one while no fetch has succeeded.
    bool isRunning() const { return m_follower.isRunning(); }

    // False when the build could not be fetched.
    QCoro::Task<bool> fetchBuildInfo() { return m_follower.fetchBuildInfo(); }
    // The whole log, or none when it could not be fetched.
    QCoro::Task<std::unique_ptr<LogLineStore>> fetchWholeLog() { return m_follower.fetchWholeLog(); }
    QCoro::Task<> fetchLogs() { return m_follower.fetchLogs(); }
    void startLogsStream() { m_follower.startLogsStream(); }
    void closeLogsStream() { m_follower.closeLogsStream(); }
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
    // The results a build found final brings along: an ad hoc build's IPA address.
    QCoro::Task<> fetchFinalResults();
    void followStatus(const QByteArray &data);
    // Asks the service how to reach the machine; true when the details arrived.
    QCoro::Task<bool> fetchConnectionDetails();
    void openTunnel();
    QString buildKey() const;

    BuildProvider &m_buildProvider;
    BuildFollower m_follower;
    const std::optional<TunnelInformation> m_tunnelInformation;
    const bool m_previewFromList;
    bool m_loading = true;
    bool m_connecting = false;
    bool m_stopping = false;
    std::optional<BuildConnectModel> m_connectionDetails;
    TunnelAttempts m_tunnel;
    BuildResults m_results;
};
