// Packing from the user-interface thread: awaited, followed and cancelled without blocking.

#include "builds/archive/project_archive.h"
#include "dev_log_capture.h"
#include "project_fixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <QCoroTask>

namespace {

// Each file goes into lib/, so "lib" is the sole top-level name a test should find after a pack
// that left no archive behind.
void writeProject(const ProjectFixture &project, int files, qsizetype fileSize)
{
    for (int index = 0; index < files; ++index)
        ProjectFixture::writeFile(project.inProject(QStringLiteral("lib/%1.dart").arg(index)),
                                  ProjectFixture::text(fileSize));
}

} // namespace

// The slots run on one thread and hold no state in common. QCoro::waitFor spins an event loop
// until a task ends, which is what lets progress signals and deferred deletions arrive while a
// test waits.
class TestProjectArchive : public QObject {
    Q_OBJECT

private slots:
    void pack_runsOffTheCallingThread_andReportsProgressOnIt()
    {
        ProjectFixture project;
        writeProject(project, 20, 50'000);
        ProjectArchive archive(project.folder(), {});
        QList<PackProgress> progress;
        bool everyReportOnThisThread = true;
        // Passing this as context makes the lambda run in the thread the test object lives in, so
        // it can fill the local list without a lock.
        connect(&archive, &ProjectArchive::progressChanged, this, [&](const PackProgress &state) {
            everyReportOnThisThread = everyReportOnThisThread && QThread::currentThread() == thread();
            progress.append(state);
        });

        std::optional<ProjectListing> listing = QCoro::waitFor(archive.list());
        QVERIFY(listing);
        QCoro::Task<ArchiveResult> task = archive.pack(*listing);
        QVERIFY(!task.isReady()); // the caller goes on while the folder is packed
        const ArchiveResult result = QCoro::waitFor(std::move(task));
        // Reports posted to this thread may still be queued when the task ends. Delivering them
        // first makes progress.last() the final state.
        QCoreApplication::processEvents();

        QCOMPARE(result.status, ArchiveResult::Status::ok);
        QCOMPARE(QFileInfo(archivePath(project.folder())).size(), result.size);
        QVERIFY(everyReportOnThisThread);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().filesDone, 20);
        QCOMPARE(progress.last().filesTotal, 20);
        QCOMPARE(progress.last().bytesDone, 20 * 50'000);
    }

    void cancel_endsThePackAsCancelled_withoutArchive()
    {
        ProjectFixture project;
        writeProject(project, 40, 200'000);
        ProjectArchive archive(project.folder(), {});
        // The first report cancels the pack. With 40 files of 200,000 bytes, 8,000,000 in total,
        // there is still work left to stop at that point.
        connect(&archive, &ProjectArchive::progressChanged, &archive, &ProjectArchive::cancel);

        const ArchiveResult result = QCoro::waitFor(archive.pack(*QCoro::waitFor(archive.list())));

        QCOMPARE(result.status, ArchiveResult::Status::cancelled);
        QCOMPARE(project.topLevelNames(), QStringList{"lib"});
    }

    void destroyingTheArchiveWhilePacking_stopsIt_andTheAwaitingTaskEnds()
    {
        ProjectFixture project;
        writeProject(project, 40, 200'000);
        auto *archive = new ProjectArchive(project.folder(), {});
        // deleteLater only posts the deletion. The loop inside waitFor carries it out while the
        // pack is still awaited, so the pointer must not be used after that call.
        connect(archive, &ProjectArchive::progressChanged, archive, &QObject::deleteLater);

        const ArchiveResult result = QCoro::waitFor(archive->pack(*QCoro::waitFor(archive->list())));

        QCOMPARE(result.status, ArchiveResult::Status::cancelled);
        QCOMPARE(project.topLevelNames(), QStringList{"lib"});
    }

    void cancelledArchive_listsNothing_andPacksNothing()
    {
        ProjectFixture project;
        writeProject(project, 3, 1000);
        ProjectArchive archive(project.folder(), {});
        // The listing is taken before the cancel, so pack gets a complete one and its refusal can
        // only come from the cancelled state.
        const ProjectListing listing = *QCoro::waitFor(archive.list());

        archive.cancel();

        QVERIFY(!QCoro::waitFor(archive.list()));
        QCOMPARE(QCoro::waitFor(archive.pack(listing)).status, ArchiveResult::Status::cancelled);
        QCOMPARE(project.topLevelNames(), QStringList{"lib"});
    }

    void deleteArchive_removesIt_andSaysSo()
    {
        ProjectFixture project;
        ProjectFixture::writeFile(archivePath(project.folder()), "PK");
        DevLogCapture log;

        deleteArchive(project.folder());
        // The second call finds the file already gone, which gives the second of the two log
        // lines.
        deleteArchive(project.folder());

        QCOMPARE(log.lines(), (QStringList{"Zip file deleted.", "Zip file does not exist."}));
        QVERIFY(project.topLevelNames().isEmpty());
    }
};

// Starts a QCoreApplication without a GUI, which the event loops in the tests need.
QTEST_GUILESS_MAIN(TestProjectArchive)
#include "tst_project_archive.moc"
