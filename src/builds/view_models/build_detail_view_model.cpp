/*
 * Runs the page of one opened build: it follows the build's status and logs, fetches connection
 * details, opens the tunnel and handles leaving the page. A status that mentions "config", or
 * opening a build already in that state from the list, leads through buildConnect() to
 * openTunnel(). Most work is in coroutines during which the page may be destroyed, so they hold a
 * QPointer to it and check it after waiting, before touching members. `m_connecting`, `m_stopping`
 * and the follower's ended() keep overlapping calls from doing the same work twice.
 */
#include "builds/view_models/build_detail_view_model.h"

#include "builds/build_provider.h"
#include "builds/build_services.h"
#include "builds/connection_rows.h"
#include "builds/rustdesk_launcher.h"
#include "builds/tunnel/host_key_pins.h"
#include "commons/detached.h"
#include "commons/dev_log.h"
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

QString credentialsText(const BuildConnectModel &model)
{
    // The empty string puts a blank line between the explanation and the rows.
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
    , m_follower(std::move(buildObj), logsStart)
    , m_tunnelInformation(std::move(tunnelInformation))
    , m_previewFromList(previewFromList)
{
    // The final step and the connections are set up before start(), which runs at once up to its
    // first suspension and may already cause signals.
    m_follower.setFinalStep([this] { return fetchFinalResults(); });
    connect(&m_follower, &BuildFollower::changed, this, &BuildDetailViewModel::changed);
    connect(&m_follower, &BuildFollower::informationChanged, this, &BuildDetailViewModel::informationChanged);
    connect(&m_follower, &BuildFollower::buildBecameFinal, this, &BuildDetailViewModel::buildBecameFinal);
    connect(&m_follower, &BuildFollower::statusReceived, this, &BuildDetailViewModel::followStatus);
    connect(&m_follower, &BuildFollower::buildFetched, this, [this] {
        m_loading = false;
        emit changed();
    });
    connect(&m_tunnel, &TunnelAttempts::changed, this, &BuildDetailViewModel::changed);
    startDetached(start(), this);
}

BuildDetailViewModel::~BuildDetailViewModel()
{
    closeLogsStream();
}

// Empty while the opened build has no key.
QString BuildDetailViewModel::buildKey() const
{
    return openedBuild().key.value_or(QString());
}

QCoro::Task<> BuildDetailViewModel::start()
{
    QPointer self(this);
    m_loading = true;
    // A build that is already final needs no stream or connection, just its information.
    if (!isFinalStatus(openedBuild().statusCode)) {
        if (m_previewFromList) {
            // A build opened from the list already has logs behind it; they are awaited before the
            // stream starts.
            co_await fetchLogs();
            if (!self)
                co_return;
            // The build is in the config state already, so the page connects now instead of
            // waiting for a status to announce it.
            if (openedBuild().isConfig()) {
                co_await buildConnect();
                if (!self)
                    co_return;
            }
        }
        startLogsStream();
    }
    m_follower.requestBuildInfo();
}

QCoro::Task<> BuildDetailViewModel::fetchFinalResults()
{
    // Dereferenced without a check: as the follower's final step, this relies on a current build
    // being set.
    const Build &build = *currentBuild();
    if (build.hasSucceeded() && build.isAdHoc())
        co_await m_results.fetchIPA(buildKey());
}

void BuildDetailViewModel::followStatus(const QByteArray &data)
{
    // A plain search in the raw bytes, so it can match several times. A match during a running
    // request is dropped by `m_connecting`.
    if (data.contains("config"))
        startDetached(buildConnect(), this);
}

QCoro::Task<> BuildDetailViewModel::stopBuild()
{
    if (m_stopping)
        co_return;
    QPointer self(this);
    m_stopping = true;
    emit changed();
    // The stream and the tunnel are closed before the stop request goes out, so stopping the
    // machine does not cut a tunnel still in use.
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
        m_follower.setCurrentBuild(*response.data);
    }
    // Reset after an error as well, so that the user can try to stop again.
    m_stopping = false;
    emit changed();
}

QCoro::Task<> BuildDetailViewModel::exitPage()
{
    // The back arrow and a sign-out can both lead here; the later call returns at once.
    if (m_follower.ended())
        co_return;
    // Sign-out and the window's close wait for this ticket, within their limit.
    const PageExits::Ticket ticket = pageExits().begin();
    QPointer self(this);
    // Marked before the first wait, so that a second exit, or connection details arriving
    // meanwhile, already find the page ended.
    m_follower.end();
    co_await m_tunnel.close();
    // Leaving a build opened from the list closes the tunnel but lets the build go on. Otherwise a
    // running build is stopped below, and one no longer running is fetched for its latest state.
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
    m_follower.setCurrentBuild(*response.data);
    updateBuildListWithLastBuildInfo();
    emit changed();
}

void BuildDetailViewModel::updateBuildListWithLastBuildInfo()
{
    // Skipped while there is no current build or no list to put it into.
    if (currentBuild() && m_buildProvider.builds())
        m_buildProvider.insertLastBuild(*currentBuild());
}

void BuildDetailViewModel::updateProviders(UserProvider &users)
{
    // May be called repeatedly during one sign-out: exitPage() acts on the first call only.
    if (users.loggingOut())
        startDetached(exitPage(), this);
}

QCoro::Task<bool> BuildDetailViewModel::fetchConnectionDetails()
{
    // A second caller gets false and goes no further; the request under way finishes for the first
    // caller alone.
    if (m_connecting)
        co_return false;
    QPointer self(this);
    m_connecting = true;
    emit changed();
    const auto response = co_await BuildServices::buildConnect(buildKey());
    if (!self)
        co_return false;
    // Cleared before looking at the result, so a failed request can be repeated.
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
    // True also means that this object still exists, since fetchConnectionDetails() returns false
    // once it has gone. That is why no QPointer is needed here.
    if (connected)
        openTunnel();
}

void BuildDetailViewModel::openTunnel()
{
    // The details may arrive after exitPage() has closed the tunnel; opening one then would leave
    // it running behind a page that has ended.
    if (!m_tunnelInformation || m_follower.ended())
        return;
    const TunnelInformation &tunnel = *m_tunnelInformation;
    // The values follow the order of the struct's fields, and `answerLimit` keeps its default of
    // 20 seconds. With local port 3000, a remote port of 8080 makes the machine listen on 8080,
    // while 5900 or none makes it listen on 3000.
    m_tunnel.open(SshTunnelSettings{m_connectionDetails->hostIp, m_connectionDetails->sshPort,
                                    m_connectionDetails->password, tunnel.listeningPort(), tunnel.host, tunnel.port,
                                    m_connectionDetails->hostKeyFingerprints, defaultHostKeyPinsFile()});
}

QCoro::Task<> BuildDetailViewModel::startRustdesk(std::function<QWidget *()> credentialsView)
{
    const bool connected = co_await fetchConnectionDetails();
    // Stops here after an error, during another request, or once the page has gone; past this line
    // the details are set.
    if (!connected)
        co_return;
    // Only a build started from this client's form has a project to work on.
    const bool started =
        openedBuild().projectFolder && RustdeskLauncher::start(*m_connectionDetails, settings().rustdeskRelayHost);
    // A missing project folder and a launcher that did not start both end in the dialog with the
    // credentials.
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
    // With no current build yet, the build counts as running, so leaving takes the careful path.
    const bool running = !currentBuild() || currentBuild()->isInProgressOrConfig();
    if (m_previewFromList) {
        // No question is asked here, because exitPage() does not stop a build opened from the
        // list.
        if (running)
            co_await exitPage();
        // The page may have gone during exitPage(), so `self` is tested before any member is used.
        if (self && currentBuild())
            m_buildProvider.replaceBuild(*currentBuild());
        co_return true;
    }
    if (!running) {
        updateBuildListWithLastBuildInfo();
        co_return true;
    }
    // Named, not a temporary of the co_await expression: g++ 12 destroys such
    // temporaries twice.
    DefaultModalOptions options;
    // Captures the QPointer by value, so the handler can still run when the page has been
    // destroyed behind the dialog.
    options.onConfirmPressed = [self]() -> QCoro::Task<bool> {
        if (self)
            co_await self->exitPage();
        co_return true;
    };
    const L10n &l10n = locator().get<L10n>();
    const auto answer =
        co_await defaultModalFunction(l10n.buildDetailQuitModalCancel(), l10n.buildDetailQuitModalConfirm(),
                                      l10n.buildDetailQuitModalContent(), l10n.buildDetailQuitModalTitle(), options);
    // Only a confirmed dialog lets the page go; any other answer keeps it open.
    co_return answer == true;
}
