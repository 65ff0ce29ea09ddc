/*
 * Runs a build start as a chain of coroutines: the checks and the build number question come
 * first, then the optional project file, then packing, and last the upload, whose response becomes
 * the StartOutcome. The object may be destroyed during any co_await, so each coroutine holds a
 * QPointer to it and tests that before using members again. Packing and upload both report through
 * m_progress, while m_archive and m_upload point at the stage now running, which is how cancel()
 * finds what to stop. These members hold the state of one start, so runs must not overlap.
 */
#include "builds/start/build_start.h"

#include "apple_development/application_services.h"
#include "builds/archive/project_archive.h"
#include "builds/build_services.h"
#include "builds/project/form_texts.h"
#include "builds/project/tarnix_file.h"
#include "builds/start/listing_review.h"
#include "builds/start/start_questions.h"
#include "builds/start/start_request.h"
#include "commons/detached.h"
#include "commons/dev_log.h"
#include "commons/http/upload_monitor.h"
#include "commons/locator.h"
#include "l10n/l10n.h"

#include <QCoreApplication>

namespace {

using namespace std::chrono;

// A build the service created for a start nobody waits for any more is stopped.
void stopAbandonedBuild(const Build &build)
{
    if (!build.key)
        return;
    devLog(QStringLiteral("Build start abandoned: stopping build ") + *build.key);
    // The application is the context here because the BuildStart may already be destroyed.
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

BuildStart::BuildStart(StartQuestions &questions, QObject *parent)
    : QObject(parent)
    , m_questions(questions)
{
}

// The cancel is queued because a direct call could resume upload() while its QPointer still reads
// as valid: that is cleared only later, in the QObject destructor. If the monitor is destroyed
// first, Qt drops the queued call.
BuildStart::~BuildStart()
{
    // The upload ends once this object is gone, so that its end finds nothing of it.
    if (m_upload)
        QMetaObject::invokeMethod(m_upload.data(), &UploadMonitor::cancel, Qt::QueuedConnection);
}

// Replaces the whole state, so a field the caller does not name falls back to its default.
void BuildStart::setProgress(const StartProgress &progress)
{
    m_progress = progress;
    m_questions.progressed(m_progress);
}

QCoro::Task<StartOutcome> BuildStart::run(StartFormValues start, StartOptions options)
{
    QPointer self(this);
    m_progress = {};
    StartOutcome outcome;
    // Both checks run before either result is looked at, so one invalid outcome can carry field
    // messages and errors together.
    outcome.fieldMessages = validateStartFields(start, options.openPanels);
    outcome.errors = failedStartChecks(start);
    if (outcome.errors || outcome.fieldMessages.any()) {
        outcome.kind = StartOutcome::Kind::invalid;
        co_return outcome;
    }
    // `start` and `outcome` go by reference, which holds because this coroutine's frame stays
    // alive while it waits.
    auto checking = buildNumberAccepted(start, outcome);
    const bool accepted = co_await std::move(checking);
    if (!self || !accepted)
        co_return outcome;
    // Written before the folder is listed, so that packing sees the new values on disk.
    if (options.saveSettings) {
        if (const auto error = TarnixFile::write(*start.folder + QStringLiteral("/.tarnix"), start)) {
            outcome.kind = StartOutcome::Kind::localFailure;
            outcome.message = locator().get<L10n>().buildsProjectFileWriteError(*error);
            co_return outcome;
        }
    }
    auto uploading = upload(std::move(start));
    co_return co_await std::move(uploading);
}

// Whether a start goes on after the publication check: a publication whose build
// number is not above the application's last published one asks first. No when
// this start went away meanwhile; `outcome` then says why not.
QCoro::Task<bool> BuildStart::buildNumberAccepted(const StartFormValues &start, StartOutcome &outcome)
{
    // Set in advance for the exits that return false without a kind of their own. When the answer
    // is true, run() discards this outcome and returns the one from upload().
    outcome.kind = StartOutcome::Kind::declined;
    if (start.selectedBuildType() != u"publication")
        co_return true;
    QPointer self(this);
    auto lookup = ApplicationServices::getApplicationBuildNumber(start.selectedApplication()->key);
    const auto response = co_await std::move(lookup);
    if (!self)
        co_return false;
    if (response.error) {
        outcome.kind = StartOutcome::Kind::lookupFailed;
        outcome.message = locator().get<L10n>().buildsStartWarningBuildNumberError();
        co_return false;
    }
    const std::optional<int> published = *response.data;
    const auto typed = parseInteger(start.buildNumber);
    // With 41 published, 42 goes on at once, while 41 or 40 asks first. A missing published number
    // or an unreadable typed one also goes on. Past this line the typed number is at most an int,
    // so the cast below cannot overflow upwards.
    if (!published || !typed || *typed > *published)
        co_return true;
    auto question = m_questions.reuseBuildNumber(int(*typed), *published);
    const bool answer = co_await std::move(question);
    co_return self &&answer;
}

QCoro::Task<ArchiveResult> BuildStart::packFolder(QString folder)
{
    QPointer self(this);
    m_archive = std::make_unique<ProjectArchive>(folder, IgnoreRules::read(folder));
    connect(m_archive.get(), &ProjectArchive::progressChanged, this, [this](const PackProgress &progress) {
        m_progress.packed = progress;
        m_questions.progressed(m_progress);
    });
    setProgress({.phase = StartProgress::Phase::packing});
    auto packing = listAndPack();
    const ArchiveResult packed = co_await std::move(packing);
    // If this object is gone, m_archive went with it and must not be touched.
    if (self)
        m_archive.reset();
    co_return packed;
}

QCoro::Task<ArchiveResult> BuildStart::listAndPack()
{
    QPointer self(this);
    auto listing = co_await m_archive->list();
    // An empty listing counts as cancelled, not as a failure.
    if (!self || !listing)
        co_return ArchiveResult::cancelled();
    if (const std::optional<QString> problem = listingProblem(*listing))
        co_return ArchiveResult::failed(*problem);
    // What the user is asked about is what gets packed: the folder is not listed again.
    bool accepted = true;
    if (!listing->outsideLinks.isEmpty()) {
        auto asking = m_questions.packOutsideLinks(listing->outsideLinks);
        accepted = co_await std::move(asking);
    }
    if (!self || !accepted)
        co_return ArchiveResult::cancelled();
    co_return co_await m_archive->pack(std::move(*listing));
}

QCoro::Task<StartOutcome> BuildStart::upload(StartFormValues start)
{
    QPointer self(this);
    // The kind starts as cancelled, so the exits below that return it untouched report a cancelled
    // start.
    StartOutcome outcome;
    const QString folder = *start.folder;
    auto packing = packFolder(folder);
    const ArchiveResult packed = co_await std::move(packing);
    if (!self) {
        // Gone as the packing ended: the archive it had just made goes too.
        if (packed.isOk())
            deleteArchive(folder);
        co_return outcome;
    }
    if (!packed.isOk()) {
        const bool cancelled = packed.status == ArchiveResult::Status::cancelled;
        setProgress({.phase = cancelled ? StartProgress::Phase::cancelled : StartProgress::Phase::idle});
        if (!cancelled) {
            outcome.kind = StartOutcome::Kind::localFailure;
            outcome.message = packed.message;
        }
        co_return outcome;
    }

    UploadMonitor monitor; // lives as long as the upload, whatever becomes of this object
    m_upload = &monitor;
    connect(&monitor, &UploadMonitor::progressed, this, &BuildStart::showUploadProgress);
    m_uploadRate = TransferRate();
    m_uploadClock.start();
    setProgress({.phase = StartProgress::Phase::uploading, .bytesTotal = packed.size});
    BuildStartRequest request = startRequestOf(start);
    request.monitor = &monitor;
    auto sending = BuildServices::buildStart(std::move(request));
    const auto response = co_await std::move(sending);
    // Done before the test of `self`, so the archive goes whether the upload succeeded, failed or
    // was abandoned. It needs only `folder`, which lives in this frame.
    deleteArchive(folder);
    // A cancel can come when the service has already created the build, for example after the last
    // byte was sent. The response then holds a build, which has to be stopped.
    const bool wanted = self && !monitor.isCancelled();
    if (!wanted && !response.error)
        stopAbandonedBuild(*response.data);
    if (!self)
        co_return outcome;
    m_upload = nullptr;
    if (!wanted) {
        setProgress({.phase = StartProgress::Phase::cancelled});
        co_return outcome;
    }
    setProgress({});
    if (response.error) {
        outcome.kind = StartOutcome::Kind::refused;
        outcome.errors = refusalErrors(response);
        co_return outcome;
    }
    // The folder is known only on this side, and the status is set to running whatever the
    // response held.
    Build build = *response.data;
    build.projectFolder = folder;
    build.statusCode = QStringLiteral("in_progress");
    outcome.kind = StartOutcome::Kind::started;
    outcome.build = std::move(build);
    outcome.tunnel = tunnelInformationOf(start);
    co_return outcome;
}

void BuildStart::showUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    if (bytesTotal <= 0)
        return; // Qt reports 0 of 0 before the body is known
    // The sample goes in before the speed and time left are read, so both include it. Fields are
    // changed one by one to keep the phase set when the upload began.
    m_uploadRate.add(milliseconds(m_uploadClock.elapsed()), bytesSent);
    m_progress.bytesSent = bytesSent;
    m_progress.bytesTotal = bytesTotal;
    m_progress.bytesPerSecond = m_uploadRate.bytesPerSecond();
    m_progress.secondsLeft = m_uploadRate.secondsLeft(bytesTotal);
    m_questions.progressed(m_progress);
}

// Only asks the running stage to stop; the coroutine waiting on it then ends the start and reports
// the outcome.
void BuildStart::cancel()
{
    if (m_archive)
        m_archive->cancel();
    if (m_upload)
        m_upload->cancel();
}
