/*
 * Edits go straight into the values held by ProjectForm and end in changed(), after which
 * observers read the state back through the getters. Slow work runs in coroutines, and those that
 * use members after a wait first check a QPointer to the page. m_loading is raised for the length
 * of a start and keeps out folder choosing, file picking and a second start. startBuild() gives
 * BuildStart a copy of the values, answers its questions through the StartQuestions overrides, and
 * turns the outcome into messages, a toast or navigation.
 */
#include "builds/view_models/builds_view_model.h"

#include "apple_development/applications_provider.h"
#include "builds/archive/project_archive.h"
#include "builds/build_detail_route_args.h"
#include "builds/build_services.h"
#include "builds/start/build_start.h"
#include "builds/start/listing_review.h"
#include "builds/start/start_request.h"
#include "commons/detached.h"
#include "commons/dev_log.h"
#include "commons/locator.h"
#include "commons/navigation.h"
#include "commons/platform/toast_presenter.h"
#include "l10n/l10n.h"

#include <QFileInfo>

// The cast to StartQuestions has to be written here: the base is private, so make_unique could not
// make the conversion itself.
BuildsViewModel::BuildsViewModel(ApplicationsProvider &applications, QObject *parent)
    : QObject(parent)
    , m_applications(applications)
    , m_form(new ProjectForm(this))
    , m_start(std::make_unique<BuildStart>(static_cast<StartQuestions &>(*this)))
{
    connect(&applications, &ApplicationsProvider::changed, this, &BuildsViewModel::followApplications);
    connect(m_form, &ProjectForm::changed, this, &BuildsViewModel::followForm);
    // The signal only tells of later changes, so the list already held by the provider is taken
    // over by hand.
    m_form->values().setApplications(applications.applications());
    startDetached(fetchFlutterVersions(), this);
}

// Defined here because the header only declares BuildStart and ProjectArchive, and their
// unique_ptr members need the complete types to delete them.
BuildsViewModel::~BuildsViewModel() = default;

bool BuildsViewModel::offersApplicationCreation() const
{
    const auto &applications = values().applications();
    // A list that is absent counts the same as an empty one.
    return m_errors && m_errors->application && (!applications || applications->isEmpty());
}

std::optional<TunnelInformation> BuildsViewModel::tunnelPreview() const
{
    const auto tunnel = tunnelInformationOf(values());
    // An empty remote port field is accepted, but one with text that gave no remotePort hides the
    // preview.
    if (!tunnel || tunnel->host.isEmpty() || (!values().tunnelRemotePort.isEmpty() && !tunnel->remotePort))
        return std::nullopt;
    return tunnel;
}

void BuildsViewModel::setLoading(bool loading)
{
    m_loading = loading;
    emit changed();
}

void BuildsViewModel::followApplications()
{
    StartFormValues &values = m_form->values();
    values.setApplications(m_applications.applications());
    // The unchanged text is set again after the new list is in place, so that anything the setter
    // works out from the list comes from the new one.
    values.setApplicationText(values.applicationText());
    emit applicationsChanged();
    emit changed();
}

void BuildsViewModel::followForm()
{
    const auto &folder = values().folder;
    // The form reports changes of many kinds, so only a folder other than the last listed one
    // starts a listing. The coroutine records the folder before its first wait, which keeps a
    // second signal for the same folder from listing it twice.
    if (folder && folder != m_listedFolder)
        startDetached(listUploadContents(*folder), this);
    emit changed();
}

void BuildsViewModel::setApplicationText(const QString &text)
{
    m_form->values().setApplicationText(text);
    emit changed();
}

void BuildsViewModel::setBuildTypeText(const QString &text)
{
    m_form->values().setBuildTypeText(text);
    emit changed();
}

void BuildsViewModel::setFlutterVersionText(const QString &text)
{
    m_form->values().setFlutterVersionText(text);
    emit changed();
}

void BuildsViewModel::setModeText(const QString &text)
{
    m_form->values().setModeText(text);
    emit changed();
}

void BuildsViewModel::setSelectedApplication(const Application &application)
{
    m_form->values().selectApplication(application);
    emit changed();
}

void BuildsViewModel::setSelectedBuildType(const QString &value)
{
    m_form->values().selectBuildType(value);
    emit changed();
}

void BuildsViewModel::setSelectedFlutterVersion(const QString &version)
{
    StartFormValues &values = m_form->values();
    values.selectFlutterVersion(version);
    values.flutterVersionSource.reset(); // a version chosen by hand has no source to name
    emit changed();
}

void BuildsViewModel::setSelectedMode(const QString &value)
{
    m_form->values().selectMode(value);
    emit changed();
}

void BuildsViewModel::clearApplication()
{
    m_form->values().selectApplication(std::nullopt);
    emit changed();
}

void BuildsViewModel::setText(TextField field, const QString &text)
{
    // The enum value is the index into this array, so both must keep the same order: tunnelHost is
    // 5 and picks the sixth pointer. A new TextField needs its pointer at the matching place.
    StartFormValues &values = m_form->values();
    QString *const texts[]{&values.minimalIosVersion, &values.appVersion, &values.buildNumber,     &values.flavor,
                           &values.tunnelPort,        &values.tunnelHost, &values.tunnelRemotePort};
    *texts[int(field)] = text;
    emit changed();
}

void BuildsViewModel::setDotTarnix(bool save)
{
    m_saveSettings = save;
    emit changed();
}

OpenPanels BuildsViewModel::openPanels() const
{
    return {*m_advancedSettingsExpanded, *m_sshTunnelExpanded};
}

QCoro::Task<> BuildsViewModel::fetchFlutterVersions()
{
    QPointer self(this);
    // No value means that the request is still running; a failure below stores an empty list
    // instead, so the two can be told apart.
    m_form->values().setFlutterVersions(std::nullopt);
    emit flutterVersionsChanged();
    emit changed();
    const auto response = co_await BuildServices::getFlutterVersionList();
    if (!self)
        co_return;
    if (response.error) {
        devWarning(QStringLiteral("Flutter Version list not retrieved ") + response.detail);
        showErrorToast(response.detail);
        m_form->values().setFlutterVersions(QStringList());
    } else {
        m_form->values().setFlutterVersions(response.data);
    }
    emit flutterVersionsChanged();
    emit changed();
}

QCoro::Task<> BuildsViewModel::openFolder(NotAFlutterProjectQuestion onNotAFlutterProject)
{
    if (m_loading)
        co_return;
    auto choosing = takeFolderFrom(m_form->openFolder(std::move(onNotAFlutterProject)));
    co_await std::move(choosing);
}

QCoro::Task<> BuildsViewModel::openDroppedFolder(QString folder, NotAFlutterProjectQuestion onNotAFlutterProject)
{
    // A dropped file or a path that does not exist is ignored without a message.
    if (m_loading || !QFileInfo(folder).isDir())
        co_return;
    auto choosing = takeFolderFrom(m_form->openDroppedFolder(std::move(folder), std::move(onNotAFlutterProject)));
    co_await std::move(choosing);
}

// The common end of both ways to choose a folder. The panel flag is shared with its card, so
// writing through the pointer opens the card, and changed() makes it show.
QCoro::Task<> BuildsViewModel::takeFolderFrom(QCoro::Task<> choosing)
{
    QPointer self(this);
    co_await std::move(choosing);
    if (!self)
        co_return;
    // Tunnel settings the project file brought are shown, never applied unseen.
    if (values().folder && !values().tunnelPort.isEmpty()) {
        *m_sshTunnelExpanded = true;
        emit changed();
    }
}

QCoro::Task<> BuildsViewModel::pickTargetFile()
{
    if (m_loading)
        co_return;
    co_await m_form->pickTargetFile();
}

// Takes the folder by value, because the caller passes a reference into the form's values, which
// may change during the wait.
QCoro::Task<> BuildsViewModel::listUploadContents(QString folder)
{
    QPointer self(this);
    m_listedFolder = folder;
    m_uploadContents.reset();
    // Replacing the listing of an earlier folder stops it: its result would go unseen.
    m_contentsListing = std::make_unique<ProjectArchive>(folder, IgnoreRules::read(folder));
    // Kept to recognise this call's own listing after the wait, when m_contentsListing may already
    // belong to a later call.
    ProjectArchive *const listing = m_contentsListing.get();
    emit uploadContentsChanged();
    emit changed();
    std::optional<ProjectListing> listed = co_await listing->list();
    // If folder B is chosen while A is being listed, m_contentsListing points to B's archive when
    // A's wait ends, so A's call leaves without touching B's state. The page is checked first,
    // since the last test reads a member.
    if (!self || !listed || m_contentsListing.get() != listing)
        co_return;
    m_contentsListing.reset();
    m_uploadContents = std::move(listed);
    emit uploadContentsChanged();
    emit changed();
}

QCoro::Task<> BuildsViewModel::startBuild(ErrorReporter onError)
{
    if (m_loading)
        co_return;
    QPointer self(this);
    // The start uses this copy only: the form may not change what it uploads.
    const StartFormValues start = values();
    // What the previous attempt left is cleared before setLoading(), whose changed() then shows
    // the clean form and the loading state together.
    m_progress = {};
    m_errors.reset();
    m_fieldMessages = {};
    setLoading(true);
    auto starting = m_start->run(start, {.saveSettings = m_saveSettings, .openPanels = openPanels()});
    const StartOutcome outcome = co_await std::move(starting);
    if (!self)
        co_return;
    switch (outcome.kind) {
    case StartOutcome::Kind::invalid:
        // Only this outcome carries messages for single fields; a refused start sets just
        // m_errors, with the field messages still cleared from above.
        m_fieldMessages = outcome.fieldMessages;
        if (m_fieldMessages.anyTunnelPort())
            *m_sshTunnelExpanded = true; // where the message shows
        m_errors = outcome.errors;
        break;
    case StartOutcome::Kind::lookupFailed:
        locator().get<ToastPresenter>().show(
            {Toast::Kind::error, locator().get<L10n>().genericErrorTitle(), outcome.message, Toast::defaultDuration});
        break;
    case StartOutcome::Kind::localFailure:
        onError(outcome.message);
        break;
    case StartOutcome::Kind::refused:
        m_errors = outcome.errors;
        break;
    case StartOutcome::Kind::started:
        // Relies on a started outcome carrying its build, which is dereferenced without a check.
        locator().get<Navigation>().push(
            Navigation::Route::BuildDetailRoute,
            QVariant::fromValue(BuildDetailRouteArgs{*outcome.build, outcome.tunnel, false}));
        break;
    // Neither shows a message; the form simply becomes usable again.
    case StartOutcome::Kind::declined:
    case StartOutcome::Kind::cancelled:
        break;
    }
    // Reached by every outcome while the page lives. Its changed() also publishes the messages set
    // in the switch, which emits nothing itself.
    setLoading(false);
}

// This and the next two overrides pass a question on to a dialog function; BuildStart gets the
// answer from the returned task.
QCoro::Task<bool> BuildsViewModel::forceNotAFlutterProject(QString message)
{
    return askToForceNotAFlutterProject(std::move(message));
}

QCoro::Task<bool> BuildsViewModel::reuseBuildNumber(int typed, int published)
{
    return reusedBuildNumberAccepted(typed, published);
}

QCoro::Task<bool> BuildsViewModel::packOutsideLinks(QList<OutsideLink> links)
{
    return outsideLinksAccepted(std::move(links));
}

void BuildsViewModel::progressed(const StartProgress &progress)
{
    m_progress = progress;
    emit changed();
}

void BuildsViewModel::cancelStart()
{
    // Does not lower m_loading: startBuild() does that once run() has delivered its outcome, so no
    // new start can begin before the old one has ended.
    m_start->cancel();
}
