#include "builds/view_models/builds_view_model.h"

#include "apple_development/application_services.h"
#include "apple_development/applications_provider.h"
#include "builds/archive/project_archive.h"
#include "builds/build_detail_route_args.h"
#include "builds/build_services.h"
#include "builds/project/form_texts.h"
#include "builds/project/tarnix_file.h"
#include "builds/start/listing_review.h"
#include "builds/start/start_request.h"
#include "commons/detached.h"
#include "commons/dev_log.h"
#include "commons/http/upload_monitor.h"
#include "commons/locator.h"
#include "commons/navigation.h"
#include "commons/platform/dialog_presenter.h"
#include "commons/platform/toast_presenter.h"
#include "l10n/l10n.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

using namespace std::chrono;

// Whether a start goes on after the publication check: a publication whose build
// number is not above the application's last published one asks first. No when the
// page went away meanwhile.
QCoro::Task<bool> buildNumberAccepted(StartFormValues start, QPointer<BuildsViewModel> page)
{
    if (start.selectedBuildType() != u"publication")
        co_return true;
    auto lookup = ApplicationServices::getApplicationBuildNumber(start.selectedApplication()->key);
    const auto response = co_await std::move(lookup);
    if (!page)
        co_return false;
    const L10n &l10n = locator().get<L10n>();
    if (response.error) {
        locator().get<ToastPresenter>().show({Toast::Kind::error, l10n.genericErrorTitle(),
                                              l10n.buildsStartWarningBuildNumberError(), Toast::defaultDuration});
        co_return false;
    }
    const std::optional<int> published = *response.data;
    const auto typed = parseInteger(start.buildNumber);
    if (!published || !typed || *typed > *published)
        co_return true;
    auto question = defaultModalFunction(
        l10n.buildsStartWarningBuildNumberCancel(), l10n.buildsStartWarningBuildNumberContinue(),
        l10n.buildsStartWarningBuildNumberContent(QString::number(*typed), QString::number(*published)),
        l10n.buildsStartWarningBuildNumberTitle());
    const auto answer = co_await std::move(question);
    co_return page &&answer == true;
}

// A build the service created for a start nobody waits for any more is stopped.
void stopAbandonedBuild(const Build &build)
{
    if (!build.key)
        return;
    devLog(QStringLiteral("Build start abandoned: stopping build ") + *build.key);
    startDetached(BuildServices::buildStop(*build.key), QCoreApplication::instance());
}

// The errors a refused start shows. A failure without field texts (the connection
// broke, the service went silent) shows its detail, so it is never silent.
BuildErrors refusalErrors(const APIResponse<Build> &response)
{
    BuildErrors errors = BuildErrors::fromJson(response.errors);
    if (response.errors.isEmpty())
        errors.detail = response.detail.isEmpty() ? locator().get<L10n>().genericErrorTitle() : response.detail;
    return errors;
}

} // namespace

BuildsViewModel::BuildsViewModel(ApplicationsProvider &applications, QObject *parent)
    : QObject(parent)
    , m_applications(applications)
    , m_form(new ProjectForm(this))
{
    connect(&applications, &ApplicationsProvider::changed, this, &BuildsViewModel::followApplications);
    connect(m_form, &ProjectForm::changed, this, &BuildsViewModel::followForm);
    m_form->values().setApplications(applications.applications());
    startDetached(fetchFlutterVersions(), this);
}

BuildsViewModel::~BuildsViewModel()
{
    // The upload ends once this object is gone, so that its end finds nothing of it.
    if (m_upload)
        QMetaObject::invokeMethod(m_upload.data(), &UploadMonitor::cancel, Qt::QueuedConnection);
}

bool BuildsViewModel::offersApplicationCreation() const
{
    const auto &applications = values().applications();
    return m_errors && m_errors->application && (!applications || applications->isEmpty());
}

std::optional<TunnelInformation> BuildsViewModel::tunnelPreview() const
{
    const auto tunnel = tunnelInformationOf(values());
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
    values.setApplicationText(values.applicationText());
    emit applicationsChanged();
    emit changed();
}

void BuildsViewModel::followForm()
{
    const auto &folder = values().folder;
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
    if (m_loading || !QFileInfo(folder).isDir())
        co_return;
    auto choosing = takeFolderFrom(m_form->openDroppedFolder(std::move(folder), std::move(onNotAFlutterProject)));
    co_await std::move(choosing);
}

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

QCoro::Task<> BuildsViewModel::listUploadContents(QString folder)
{
    QPointer self(this);
    m_listedFolder = folder;
    m_uploadContents.reset();
    // Replacing the listing of an earlier folder stops it: its result would go unseen.
    m_contentsListing = std::make_unique<ProjectArchive>(folder, IgnoreRules::read(folder));
    ProjectArchive *const listing = m_contentsListing.get();
    emit uploadContentsChanged();
    emit changed();
    std::optional<ProjectListing> listed = co_await listing->list();
    if (!self || !listed || m_contentsListing.get() != listing)
        co_return;
    m_contentsListing.reset();
    m_uploadContents = std::move(listed);
    emit uploadContentsChanged();
    emit changed();
}

bool BuildsViewModel::checkForm(const StartFormValues &start)
{
    m_errors.reset();
    m_fieldMessages = validateStartFields(start, openPanels());
    if (m_fieldMessages.anyTunnelPort())
        *m_sshTunnelExpanded = true; // where the message shows
    m_errors = failedStartChecks(start);
    return !m_errors && !m_fieldMessages.any();
}

QCoro::Task<> BuildsViewModel::startBuild(ErrorReporter onError)
{
    if (m_loading)
        co_return;
    QPointer self(this);
    // The start uses this copy only: the form may not change what it uploads.
    const StartFormValues start = values();
    const bool saveSettings = m_saveSettings;
    m_progress = {};
    setLoading(true);
    if (checkForm(start)) {
        auto checking = buildNumberAccepted(start, self);
        bool accepted = co_await std::move(checking);
        if (!self)
            co_return;
        if (accepted && saveSettings) {
            if (const auto error = TarnixFile::write(*start.folder + QStringLiteral("/.tarnix"), start)) {
                onError(locator().get<L10n>().buildsProjectFileWriteError(*error));
                accepted = false;
            }
        }
        if (accepted) {
            auto uploading = upload(start, std::move(onError));
            co_await std::move(uploading);
            if (!self)
                co_return;
        }
    }
    setLoading(false);
}

QCoro::Task<ArchiveResult> BuildsViewModel::packFolder(QString folder)
{
    QPointer self(this);
    m_archive = std::make_unique<ProjectArchive>(folder, IgnoreRules::read(folder));
    connect(m_archive.get(), &ProjectArchive::progressChanged, this, [this](const PackProgress &progress) {
        m_progress.packed = progress;
        emit changed();
    });
    m_progress = {.phase = StartProgress::Phase::packing};
    emit changed();
    auto packing = listAndPack();
    const ArchiveResult packed = co_await std::move(packing);
    if (self)
        m_archive.reset();
    co_return packed;
}

QCoro::Task<ArchiveResult> BuildsViewModel::listAndPack()
{
    QPointer self(this);
    auto listing = co_await m_archive->list();
    if (!self || !listing)
        co_return ArchiveResult::cancelled();
    if (const std::optional<QString> problem = listingProblem(*listing))
        co_return ArchiveResult::failed(*problem);
    // What the user is asked about is what gets packed: the folder is not listed again.
    auto asking = outsideLinksAccepted(listing->outsideLinks);
    const bool accepted = co_await std::move(asking);
    if (!self || !accepted)
        co_return ArchiveResult::cancelled();
    co_return co_await m_archive->pack(std::move(*listing));
}

QCoro::Task<> BuildsViewModel::upload(StartFormValues start, ErrorReporter onError)
{
    QPointer self(this);
    const QString folder = *start.folder;
    auto packing = packFolder(folder);
    const ArchiveResult packed = co_await std::move(packing);
    if (!self)
        co_return;
    if (!packed.isOk()) {
        const bool cancelled = packed.status == ArchiveResult::Status::cancelled;
        m_progress = {.phase = cancelled ? StartProgress::Phase::cancelled : StartProgress::Phase::idle};
        if (!cancelled)
            onError(packed.message);
        co_return;
    }

    UploadMonitor monitor; // lives as long as the upload, whatever becomes of this object
    m_upload = &monitor;
    connect(&monitor, &UploadMonitor::progressed, this, &BuildsViewModel::showUploadProgress);
    m_uploadRate = TransferRate();
    m_uploadClock.start();
    m_progress = {.phase = StartProgress::Phase::uploading, .bytesTotal = packed.size};
    emit changed();
    BuildStartRequest request = startRequestOf(start);
    request.monitor = &monitor;
    auto sending = BuildServices::buildStart(std::move(request));
    const auto response = co_await std::move(sending);
    deleteArchive(folder);
    const bool wanted = self && !monitor.isCancelled();
    if (!wanted && !response.error)
        stopAbandonedBuild(*response.data);
    if (!self)
        co_return;
    m_upload = nullptr;
    if (!wanted) {
        m_progress = {.phase = StartProgress::Phase::cancelled};
        co_return;
    }
    m_progress = {};
    if (response.error) {
        m_errors = refusalErrors(response);
        co_return;
    }
    Build build = *response.data;
    build.projectFolder = folder;
    build.statusCode = QStringLiteral("in_progress");
    locator().get<Navigation>().push(
        Navigation::Route::BuildDetailRoute,
        QVariant::fromValue(BuildDetailRouteArgs{build, tunnelInformationOf(start), false}));
}

void BuildsViewModel::showUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    if (bytesTotal <= 0)
        return; // Qt reports 0 of 0 before the body is known
    m_uploadRate.add(milliseconds(m_uploadClock.elapsed()), bytesSent);
    m_progress.bytesSent = bytesSent;
    m_progress.bytesTotal = bytesTotal;
    m_progress.bytesPerSecond = m_uploadRate.bytesPerSecond();
    m_progress.secondsLeft = m_uploadRate.secondsLeft(bytesTotal);
    emit changed();
}

void BuildsViewModel::cancelStart()
{
    if (m_archive)
        m_archive->cancel();
    if (m_upload)
        m_upload->cancel();
}
