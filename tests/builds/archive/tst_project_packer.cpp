// Packing a project folder into .app.zip, read back with libzip and checked with unzip -t.

#include "archive_reader.h"
#include "builds/archive/project_listing.h"
#include "builds/archive/project_packer.h"
#include "dev_log_capture.h"
#include "project_fixture.h"
#include "system_traits.h"

#include <QFileInfo>
#include <QTest>

namespace {

// The kinds of file in a Unix mode, as the archive records them.
constexpr quint32 unixDirectory = 0040000;
// The kind sits above the permission bits, so the two combine with a bitwise or: 0100000 | 0600 is
// 0100600, a regular file its owner may read and write.
constexpr quint32 unixRegularFile = 0100000;

// Returns a pointer into the caller's list, valid while that list lives unchanged, or null for an
// unknown name. The tests compare all names first, so a missing entry fails there before a pointer
// is used.
const ReadEntry *entryNamed(const QList<ReadEntry> &entries, const QString &name)
{
    for (const ReadEntry &entry : entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// Lists the folder and packs what was listed, as a start does.
ArchiveResult packProject(const QString &folder, const IgnoreRules &rules, const PackOptions &options = {})
{
    // No cancel flag reaches the listing, so it has a value even when options.cancelled is set:
    // that flag acts on the packing alone.
    return packListing(folder, *listProject(folder, rules), options);
}

// Packs with the folder's own ignore rules and reads the archive back. A failed pack gives an
// empty list and a warning, so the caller's comparison of names fails with the reason in the
// output.
QList<ReadEntry> packAndRead(const QString &folder, const PackOptions &options = {})
{
    const ArchiveResult result = packProject(folder, IgnoreRules::read(folder), options);
    if (!result.isOk()) {
        qWarning() << "packing failed:" << result.message;
        return {};
    }
    QString error;
    const QList<ReadEntry> entries = readArchive(archivePath(folder), &error);
    if (!error.isEmpty())
        qWarning() << "archive unreadable:" << error;
    // The size in the result must be that of the finished file. A difference is only warned about
    // here and does not fail the test.
    if (QFileInfo(archivePath(folder)).size() != result.size)
        qWarning() << "archive size differs from the result";
    return entries;
}

// Compares the start of the name, so a partly written file called .app.zip plus some suffix counts
// as a leftover too.
bool leavesNoArchive(const ProjectFixture &project)
{
    for (const QString &name : project.topLevelNames()) {
        if (name.startsWith(QStringLiteral(".app.zip")))
            return false;
    }
    return true;
}

} // namespace

// Most tests pack a fixture folder in one blocking call and then look at the result, the entries
// read back or what is left in the folder. Those about failure and cancelling step in through
// onProgress, which runs during the pack.
class TestProjectPacker : public QObject {
    Q_OBJECT

private slots:
    void project_isPackedInListingOrder_withPermissionsTimesAndContent()
    {
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("lib/main.dart"), "void main() {}\n", 0644, 1'600'000'001);
        ProjectFixture::writeFile(project.inProject("lib/src/widget.dart"), ProjectFixture::text(20'000), 0600,
                                  1'600'000'002);
        ProjectFixture::writeFile(project.inProject(QString::fromUtf8("lib/café/naïve.dart")), "// ü\n", 0644,
                                  1'600'000'003);
        ProjectFixture::writeFile(project.inProject("lib/empty.dart"), "", 0644, 1'600'000'004);
        // Comes after widget.dart is written, since adding a file would replace the directory's
        // modification time.
        ProjectFixture::makeDirectory(project.inProject("lib/src"), 0750, 1'600'000'105);
        ProjectFixture::writeFile(project.inProject("tool/run.sh"), "#!/bin/sh\n", 0755, 1'600'000'006);
        ProjectFixture::writeFile(project.inProject("pubspec.yaml"), "name: demo\n", 0644, 1'600'000'007);
        ProjectFixture::writeFile(project.inProject(QString::fromUtf8("ünïcode.txt")), "x", 0644, 1'600'000'008);
        ProjectFixture::writeFile(project.inProject("build/app.dill"), "dill");

        const QList<ReadEntry> entries = packAndRead(project.folder());

        // The top-level directories lib and tool have no entries, nested ones do, and build is
        // missing because the listing leaves it out.
        QCOMPARE(entryNames(entries),
                 (QStringList{"lib/café/", "lib/café/naïve.dart", "lib/empty.dart", "lib/main.dart", "lib/src/",
                              "lib/src/widget.dart", "pubspec.yaml", "tool/run.sh", "ünïcode.txt"}));
        const ReadEntry *widget = entryNamed(entries, "lib/src/widget.dart");
        QCOMPARE(widget->content, ProjectFixture::text(20'000));
        // Modes are compared only where the system keeps them. Times and content are checked
        // everywhere.
        const bool keepsModes = SystemTraits::withoutUnixModes().isEmpty();
        if (keepsModes)
            QCOMPARE(widget->mode, unixRegularFile | 0600);
        QCOMPARE(widget->modified, 1'600'000'002);
        // The DOS time field of a zip counts in steps of two seconds, so it may be off by that
        // much, while the time compared above must match to the second.
        QVERIFY(qAbs(widget->dosModified - 1'600'000'002) <= 2);
        // Method 8 is deflate in the zip format. The empty file below is expected to use it as
        // well.
        QCOMPARE(widget->method, quint16(8));
        const ReadEntry *source = entryNamed(entries, "lib/src/");
        if (keepsModes)
            QCOMPARE(source->mode, unixDirectory | 0750);
        QCOMPARE(source->modified, 1'600'000'105);
        if (keepsModes)
            QCOMPARE(entryNamed(entries, "tool/run.sh")->mode, unixRegularFile | 0755);
        QCOMPARE(entryNamed(entries, "lib/café/naïve.dart")->content, QByteArray("// ü\n"));
        QCOMPARE(entryNamed(entries, "lib/empty.dart")->content, QByteArray());
        QCOMPARE(entryNamed(entries, "lib/empty.dart")->method, quint16(8));
        QVERIFY(unzipTests(archivePath(project.folder())));
    }

    void fileContent_survivesEveryWayOfCompressing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("compresses");

        const QByteArray oneMiB = ProjectFixture::text(1024 * 1024);
        QTest::newRow("small text") << ProjectFixture::text(5'000) << true;
        // 1024 * 1024 bytes fill one piece with nothing over, the boundary where an extra empty
        // piece or a missing end would show.
        QTest::newRow("text of exactly one piece") << oneMiB << true;
        QTest::newRow("text of several pieces") << ProjectFixture::text(3'500'000) << true;
        QTest::newRow("random bytes, small") << ProjectFixture::randomBytes(100'000) << false;
        // Not a multiple of 1 MiB: two full pieces make 2,097,152 bytes and leave 402,855 for a
        // shorter last one.
        QTest::newRow("random bytes, several pieces") << ProjectFixture::randomBytes(2'500'007) << false;
        // Only the middle third resists compression. The total comes to a little over a third of
        // the size, which is still under the half that the test allows.
        QTest::newRow("text, random, text") << oneMiB + ProjectFixture::randomBytes(1024 * 1024) + oneMiB << true;
        QTest::newRow("random below the sample size") << ProjectFixture::randomBytes(1'000) << false;
    }

    void fileContent_survivesEveryWayOfCompressing()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, compresses);
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("assets/data.bin"), content);

        const QList<ReadEntry> entries = packAndRead(project.folder());

        QCOMPARE(entries.size(), 1);
        QVERIFY(entries.first().content == content);
        // For content that does not shrink, the allowance grows with the size: 100,000 random
        // bytes may take 100,020, and 1,000 may take 1,010.
        const qint64 size = content.size();
        if (compresses)
            QVERIFY(entries.first().compressedSize < size / 2);
        else // stored deflate blocks: five bytes for every 65,535 and a few per piece
            QVERIFY(entries.first().compressedSize <= size + size / 10'000 + 10);
        QVERIFY(unzipTests(archivePath(project.folder())));
    }

    void links_areFollowed_andLoopsLeftOutWithALogLine()
    {
        if (const QString why = SystemTraits::withoutSymbolicLinks(); !why.isEmpty())
            QSKIP(qPrintable(why));
        ProjectFixture project;
        ProjectFixture::writeFile(project.outside("shared/theme.dart"), "// theme\n");
        ProjectFixture::writeFile(project.outside("LICENSE"), "MIT\n");
        ProjectFixture::makeLink(project.inProject("lib/shared"), project.outside("shared"));
        ProjectFixture::makeLink(project.inProject("lib/again"), ".");
        // A link to another link. Its files are packed again under lib/theme/, but the log names
        // the outside folder once, under lib/shared.
        ProjectFixture::makeLink(project.inProject("lib/theme"), "shared");
        ProjectFixture::makeLink(project.inProject("LICENSE"), project.outside("LICENSE"));
        // Has to exist before packing starts in order to catch the lines written during it.
        DevLogCapture log;

        const QList<ReadEntry> entries = packAndRead(project.folder());

        QCOMPARE(entryNames(entries), (QStringList{"LICENSE", "lib/shared/", "lib/shared/theme.dart", "lib/theme/",
                                                   "lib/theme/theme.dart"}));
        QCOMPARE(entryNamed(entries, "LICENSE")->content, QByteArray("MIT\n"));
        QCOMPARE(entryNamed(entries, "lib/theme/theme.dart")->content, QByteArray("// theme\n"));
        // Files from outside the project are named too.
        QCOMPARE(log.lines(),
                 (QStringList{"Archive: left out lib/again, a link back to lib/ (a loop)",
                              "Archive: LICENSE leads outside the project, to " + project.outside("LICENSE"),
                              "Archive: lib/shared leads outside the project, to " + project.outside("shared")}));
    }

    void archive_neverHoldsItself_evenWhenTheFolderIsReachedThroughALink()
    {
        if (const QString why = SystemTraits::withoutSymbolicLinks(); !why.isEmpty())
            QSKIP(qPrintable(why));
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("lib/main.dart"), "void main() {}\n");
        ProjectFixture::writeFile(project.inProject(".app.zip"), "an earlier archive");
        // Leads to the earlier archive under another name. It is missing from the entries expected
        // below, so going by the name .app.zip alone would not be enough.
        ProjectFixture::makeLink(project.inProject("lib/earlier.zip"), "../.app.zip");
        ProjectFixture::makeLink(project.inProject("lib/project"), "..");
        // Packing goes through this link, so the archive's path as given differs from its real
        // path, and a plain comparison of the two texts would not recognise it.
        ProjectFixture::makeLink(project.outside("link-to-app"), project.folder());

        const QList<ReadEntry> entries = packAndRead(project.outside("link-to-app"));

        QCOMPARE(entryNames(entries), QStringList{"lib/main.dart"});
        // The earlier archive has been replaced in the real folder, with no temporary file beside
        // it.
        QCOMPARE(project.topLevelNames(), (QStringList{".app.zip", "lib"}));
    }

    void archiveLinkShippedWithTheProject_isReplaced_notFollowed()
    {
        if (const QString why = SystemTraits::withoutSymbolicLinks(); !why.isEmpty())
            QSKIP(qPrintable(why));
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("lib/main.dart"), "void main() {}\n");
        ProjectFixture::writeFile(project.outside("victim.txt"), "keep");
        // The link sits exactly where the archive is to go. Opening that path for writing would
        // overwrite victim.txt outside the project.
        ProjectFixture::makeLink(project.inProject(".app.zip"), project.outside("victim.txt"));

        const QList<ReadEntry> entries = packAndRead(project.folder());

        QCOMPARE(entryNames(entries), QStringList{"lib/main.dart"});
        // The archive must now be a file of its own in place of the link. The check on the
        // victim's content shows that nothing was written through it.
        QVERIFY(!QFileInfo(archivePath(project.folder())).isSymLink());
        QFile victim(project.outside("victim.txt"));
        QVERIFY(victim.open(QIODevice::ReadOnly));
        QCOMPARE(victim.readAll(), QByteArray("keep"));
    }

    void fileVanishingWhilePacking_failsNamingIt_andLeavesNoArchive()
    {
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("lib/a.dart"), "a");
        ProjectFixture::writeFile(project.inProject("lib/b.dart"), "b");
        // An archive from before must be gone as well after the failure, or it could be taken for
        // the result of this pack.
        ProjectFixture::writeFile(project.inProject(".app.zip"), "an earlier archive");
        PackOptions options;
        // Acts on a report made before any file is finished. By then the listing already names
        // b.dart, so the pack has to notice the loss when it comes to read the file.
        options.onProgress = [&](const PackProgress &progress) {
            if (progress.filesDone == 0)
                QFile::remove(project.inProject("lib/b.dart"));
        };

        const ArchiveResult result = packProject(project.folder(), {}, options);

        QCOMPARE(result.status, ArchiveResult::Status::failed);
        // Followed by the system's own words for a missing file.
        QVERIFY2(result.message.startsWith(QStringLiteral("Could not read \"lib/b.dart\": ")),
                 qPrintable(result.message));
        QVERIFY(leavesNoArchive(project));
    }

    void fileShrinkingWhilePacking_failsNamingIt()
    {
        ProjectFixture project;
        // Large enough to take several pieces, so the file can shrink from 3,000,000 bytes to 5
        // while it is still being packed.
        ProjectFixture::writeFile(project.inProject("lib/a.dart"), ProjectFixture::text(3'000'000));
        PackOptions options;
        options.onProgress = [&](const PackProgress &progress) {
            if (progress.filesDone == 0)
                ProjectFixture::writeFile(project.inProject("lib/a.dart"), "short");
        };

        const ArchiveResult result = packProject(project.folder(), {}, options);

        QCOMPARE(result.status, ArchiveResult::Status::failed);
        QCOMPARE(result.message, QStringLiteral("\"lib/a.dart\" changed while the project was being packed"));
        QVERIFY(leavesNoArchive(project));
    }

    void unreadableFile_failsNamingIt()
    {
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("lib/secret.dart"), "x", 0000);
        // Tries the actual read instead of looking at the mode, since root can open a file without
        // any permission bits.
        if (QFile(project.inProject("lib/secret.dart")).open(QIODevice::ReadOnly))
            QSKIP("this account reads the file all the same (root, or no permission bits); the vanished file "
                  "covers this path");

        const ArchiveResult result = packProject(project.folder(), {});

        QCOMPARE(result.status, ArchiveResult::Status::failed);
        QVERIFY(result.message.startsWith(QStringLiteral("Could not read \"lib/secret.dart\"")));
        QVERIFY(leavesNoArchive(project));
    }

    void sizeLimit_acceptsAnArchiveOfExactlyTheLimit_refusesOneByteMore()
    {
        QCOMPARE(PackOptions().sizeLimit, 500'000'000);
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("assets/a.bin"), ProjectFixture::randomBytes(300'000));
        ProjectFixture::writeFile(project.inProject("lib/main.dart"), ProjectFixture::text(10'000));
        // The first pack measures the archive. The limits below hold only because packing the same
        // files again gives the same number of bytes.
        const qint64 size = packProject(project.folder(), {}).size;
        QVERIFY(size > 300'000);

        PackOptions exactly;
        exactly.sizeLimit = size;
        const ArchiveResult accepted = packProject(project.folder(), {}, exactly);
        QCOMPARE(accepted.status, ArchiveResult::Status::ok);
        QCOMPARE(QFileInfo(archivePath(project.folder())).size(), size);

        PackOptions oneByteLess;
        oneByteLess.sizeLimit = size - 1;
        // The accepted archive is still in the folder when this pack starts, so the refusal has to
        // remove it too.
        const ArchiveResult refused = packProject(project.folder(), {}, oneByteLess);
        QCOMPARE(refused.status, ArchiveResult::Status::tooLarge);
        QVERIFY(refused.message.startsWith(QStringLiteral("Zipped directory size exceeds 500MB")));
        QVERIFY(leavesNoArchive(project));
    }

    void sizeLimit_stopsPackingOnceTheArchivePassesIt()
    {
        ProjectFixture project;
        for (int index = 0; index < 12; ++index)
            ProjectFixture::writeFile(project.inProject(QStringLiteral("assets/%1.bin").arg(index, 2, 10, QChar(u'0'))),
                                      ProjectFixture::randomBytes(1'000'000, quint32(index)));
        PackProgress last;
        PackOptions options;
        // Random bytes hardly shrink, so the first file of 1,000,000 fits and the second takes the
        // archive to about 2,000,000, past the limit.
        options.sizeLimit = 1'500'000;
        options.onProgress = [&](const PackProgress &progress) { last = progress; };

        const ArchiveResult result = packProject(project.folder(), {}, options);

        QCOMPARE(result.status, ArchiveResult::Status::tooLarge);
        // The total covers all 12 files from the outset, although packing stops after two at the
        // latest.
        QCOMPARE(last.bytesTotal, 12'000'000);
        QVERIFY(last.filesDone <= 2);
        QVERIFY(leavesNoArchive(project));
    }

    void cancel_stopsPacking_andLeavesNoArchive()
    {
        ProjectFixture project;
        for (int index = 0; index < 5; ++index)
            ProjectFixture::writeFile(project.inProject(QStringLiteral("lib/%1.dart").arg(index)),
                                      ProjectFixture::text(100'000));
        std::atomic_bool cancelled = false;
        PackProgress last;
        PackOptions options;
        // The options keep the address of the flag, which the callback sets while the pack runs,
        // so it has to outlive the call.
        options.cancelled = &cancelled;
        options.onProgress = [&](const PackProgress &progress) {
            last = progress;
            if (progress.filesDone == 1)
                cancelled = true;
        };

        const ArchiveResult result = packProject(project.folder(), {}, options);

        QCOMPARE(result.status, ArchiveResult::Status::cancelled);
        // The flag is set by the report of the first finished file. A count still at 1 shows that
        // no later file was reported as done.
        QCOMPARE(last.filesDone, 1);
        QCOMPARE(last.filesTotal, 5);
        QVERIFY(leavesNoArchive(project));
    }
};

// Provides a QCoreApplication without a GUI. The moc file is included below it because the class
// with Q_OBJECT is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestProjectPacker)
#include "tst_project_packer.moc"
