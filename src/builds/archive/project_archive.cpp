/*
 * Runs listing and packing on a private thread and brings progress back to the object's own
 * thread. The jobs work on copies of the folder name and the rules or listing, and share the
 * cancel flag with the object. Progress passes through one guarded slot, so a slow receiver gets
 * the latest state instead of a backlog.
 */
#include "builds/archive/project_archive.h"

#include "commons/dev_log.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

ProjectArchive::ProjectArchive(QString folder, IgnoreRules rules, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_rules(std::move(rules))
{
    m_thread.setMaxThreadCount(1);
}

ProjectArchive::~ProjectArchive()
{
    // The flag goes first, or the wait would last for the whole job. The wait is needed because a
    // job uses `m_cancelled` and, when packing, `this`.
    cancel();
    m_thread.waitForDone();
}

QCoro::Task<std::optional<ProjectListing>> ProjectArchive::list()
{
    ListingOptions options;
    options.cancelled = &m_cancelled;
    QFuture<std::optional<ProjectListing>> running = QtConcurrent::run(
        &m_thread, [folder = m_folder, rules = m_rules, options] { return listProject(folder, rules, options); });
    // Nothing of this object is touched once the listing is over: it may be gone by then.
    co_return co_await running;
}

QCoro::Task<ArchiveResult> ProjectArchive::pack(ProjectListing listing)
{
    PackOptions options;
    options.cancelled = &m_cancelled;
    options.onProgress = [this](const PackProgress &progress) { postProgress(progress); };
    QFuture<ArchiveResult> running =
        QtConcurrent::run(&m_thread, [folder = m_folder, listing = std::move(listing), options] {
            return packListing(folder, listing, options);
        });
    // Nothing of this object is touched once the pack is over: it may be gone by then.
    co_return co_await running;
}

void ProjectArchive::postProgress(const PackProgress &progress)
{
    QMutexLocker locker(&m_progressLock);
    m_latestProgress = progress;
    // A delivery already queued will pick up this newer state: ten reports before the event loop
    // turns give one signal.
    if (std::exchange(m_progressPosted, true))
        return;
    QMetaObject::invokeMethod(this, &ProjectArchive::deliverProgress, Qt::QueuedConnection);
}

void ProjectArchive::deliverProgress()
{
    PackProgress progress;
    {
        // Copy and flag change under one lock, so a later report queues a new delivery. The lock
        // ends before the signal, so slots do not hold up packing.
        QMutexLocker locker(&m_progressLock);
        progress = m_latestProgress;
        m_progressPosted = false;
    }
    emit progressChanged(progress);
}

void deleteArchive(const QString &folder)
{
    const QFileInfo archive(archivePath(folder));
    // exists() follows links, so a link whose target is gone needs isSymLink() to be found.
    if (!archive.exists() && !archive.isSymLink()) {
        devLog(QStringLiteral("Zip file does not exist."));
        return;
    }
    if (QFile::remove(archive.filePath()))
        devLog(QStringLiteral("Zip file deleted."));
    else
        devWarning(QStringLiteral("Zip file not deleted."));
}
