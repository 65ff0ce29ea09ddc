#pragma once

#include "builds/archive/archive_result.h"
#include "builds/archive/ignore_rules.h"
#include "builds/archive/project_listing.h"
#include "builds/archive/project_packer.h"

#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <QCoroTask>

#include <atomic>
#include <optional>

// Lists and packs a project folder away from the user-interface thread: the UI awaits list()
// and pack() and follows progressChanged, which arrive queued on the object's own thread.
class ProjectArchive : public QObject {
    Q_OBJECT

public:
    ProjectArchive(QString folder, IgnoreRules rules, QObject *parent = nullptr);
    // Cancels a listing or pack still running and waits the moment it takes to stop.
    ~ProjectArchive() override;

    // Lists the folder as packing takes it (see listProject); none once cancelled.
    QCoro::Task<std::optional<ProjectListing>> list();
    // Packs a listing of the folder into its archive (see packListing). One list or pack at
    // a time.
    QCoro::Task<ArchiveResult> pack(ProjectListing listing);
    // Stops the running and every later list or pack: a listing gives none, a pack ends
    // with `cancelled` and leaves no archive.
    void cancel() { m_cancelled = true; }

signals:
    void progressChanged(const PackProgress &progress);

private:
    // Called on the packing thread; only the latest state crosses to this object's thread.
    void postProgress(const PackProgress &progress);
    void deliverProgress();

    QString m_folder;
    IgnoreRules m_rules;
    std::atomic_bool m_cancelled = false;
    QMutex m_progressLock;
    PackProgress m_latestProgress;
    bool m_progressPosted = false;
    QThreadPool m_thread; // the listing and packing thread
};

// Removes the project's archive after its upload, saying so in the developer log.
void deleteArchive(const QString &folder);
