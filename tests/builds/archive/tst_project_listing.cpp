// What packing takes in and leaves out of a project folder, as the listing reports it.

#include "builds/archive/project_listing.h"
#include "project_fixture.h"
#include "system_traits.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Keeps the order of listing.leftOut, so comparing the result also checks how the listing sorts
// its entries.
QStringList leftOutNames(const ProjectListing &listing)
{
    QStringList names;
    for (const LeftOutEntry &entry : listing.leftOut)
        names.append(entry.name);
    return names;
}

// Nested directories show up here with a trailing slash, as in "lib/src/", and the order is that
// of the listing.
QStringList itemNames(const ProjectListing &listing)
{
    QStringList names;
    for (const ArchiveItem &item : listing.items)
        names.append(item.name);
    return names;
}

// What `zip -r` of the folder holds, sorted, less the entries of top-level directories,
// which the archive does not have; empty when zip cannot be run.
QStringList zipEntries(const QString &folder)
{
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    QTemporaryDir scratch;
    // The archive is written to a scratch directory outside the folder, so zip does not meet its
    // own output while walking.
    const QString archive = scratch.filePath(QStringLiteral("zip.zip"));
    QProcess zipping;
    // Running in the folder and packing "." gives entry names relative to the project, the form
    // the listing uses.
    zipping.setWorkingDirectory(folder);
    zipping.start(zip, {"-r", "-q", archive, "."});
    // A timeout of -1 waits for as long as the program takes. unzip must not start before zip has
    // finished the archive.
    zipping.waitForFinished(-1);
    QProcess listing;
    // -Z1 prints bare entry names, one to a line, so splitting at newlines is enough to parse
    // them.
    listing.start(unzip, {"-Z1", archive});
    listing.waitForFinished(-1);
    QStringList names = QString::fromUtf8(listing.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // A top-level directory has a single slash, at its end: "lib/" is dropped, while "lib/src/"
    // has two and "lib/main.dart" does not end in one, so both stay.
    names.removeIf([](const QString &name) { return name.endsWith(u'/') && name.count(u'/') == 1; });
    names.sort();
    return names;
}

// Whether the disk of `folder` keeps "probe" and "PROBE" apart.
bool tellsCaseApart(const QString &folder)
{
    // The probe directory is made inside the folder so that it tests the same disk. It is deleted
    // on return, so a listing made afterwards does not see it.
    QTemporaryDir scratch(folder + QStringLiteral("/case-XXXXXX"));
    ProjectFixture::writeFile(scratch.filePath(QStringLiteral("probe")));
    ProjectFixture::writeFile(scratch.filePath(QStringLiteral("PROBE")));
    // Where case is ignored, the second write opens the first file again and one entry remains
    // instead of two.
    return QDir(scratch.path()).entryList(QDir::Files).size() == 2;
}

// Gives the reason to skip, or an empty string when zip, unzip and symbolic links are all
// available. Callers pass a non-empty result to QSKIP.
QString withoutZip()
{
    for (const char *program : {"zip", "unzip"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(program);
    }
    return SystemTraits::withoutSymbolicLinks();
}

// Each loop as its name, "->" and the archive name of the directory it leads back to.
QStringList loopsOf(const ProjectListing &listing)
{
    QStringList loops;
    for (const LeftOutEntry &entry : listing.leftOut) {
        // Tests for the presence of a value, not for text: a loop back to the project folder
        // itself has an empty name and reads "self -> ", while an entry left out for another
        // reason has no value at all.
        if (entry.loopBackTo)
            loops.append(entry.name + " -> " + *entry.loopBackTo);
    }
    return loops;
}

// lib, ios, build, .git and .dart_tool; pubspec.yaml, .tarnix and source.zip.
void writeFlutterProject(const ProjectFixture &project)
{
    // The lengths of the packed files matter: the total in
    // flutterProject_packsSourcesAndSettings_leavesOutBuildOutputs is added up from them, so a
    // changed text here needs a changed sum there.
    ProjectFixture::writeFile(project.inProject("lib/main.dart"), "void main() {}\n");
    ProjectFixture::writeFile(project.inProject("lib/build/generated.dart"), "// generated\n");
    ProjectFixture::writeFile(project.inProject("ios/Runner/Info.plist"), "<plist/>\n");
    ProjectFixture::writeFile(project.inProject("build/app.dill"), "dill");
    ProjectFixture::writeFile(project.inProject(".git/HEAD"), "ref: refs/heads/main\n");
    ProjectFixture::writeFile(project.inProject(".dart_tool/package_config.json"), "{}");
    ProjectFixture::writeFile(project.inProject("pubspec.yaml"), "name: demo\nversion: 1.2.3+45\n");
    ProjectFixture::writeFile(project.inProject(".tarnix"), "mode=release\n");
    ProjectFixture::writeFile(project.inProject("source.zip"), "PK");
}

} // namespace

// Each test builds a folder with ProjectFixture and calls listProject directly, without an event
// loop and without writing an archive. A slot ending in _data supplies the rows for the slot of
// the same name, which runs once per row.
class TestProjectListing : public QObject {
    Q_OBJECT

private slots:
    void flutterProject_packsSourcesAndSettings_leavesOutBuildOutputs()
    {
        ProjectFixture project;
        writeFlutterProject(project);

        // listProject returns an optional that is empty for a cancelled walk. No cancel flag is
        // passed here, so it can be dereferenced; other problems are reported in listing.error.
        const ProjectListing listing = *listProject(project.folder(), {});

        QVERIFY(listing.error.isEmpty());
        QCOMPARE(listing.packed, (QStringList{".tarnix", "ios", "lib", "pubspec.yaml"}));
        QCOMPARE(leftOutNames(listing), (QStringList{".dart_tool", ".git", "build", "source.zip"}));
        // isFixed tells a built-in rule from a line of an ignore file. No ignore rules are passed,
        // so all four entries must have been left out by built-in ones.
        for (const LeftOutEntry &entry : listing.leftOut)
            QVERIFY2(entry.rule && entry.rule->isFixed(), qPrintable(entry.name));
        // Nested entries are never filtered: lib/build travels.
        QCOMPARE(itemNames(listing), (QStringList{".tarnix", "ios/Runner/", "ios/Runner/Info.plist", "lib/build/",
                                                  "lib/build/generated.dart", "lib/main.dart", "pubspec.yaml"}));
        // The sizes in item order, directories adding nothing: .tarnix 13, Info.plist 9,
        // generated.dart 13, main.dart 15 and pubspec.yaml 29, which makes 79 bytes.
        QCOMPARE(listing.totalBytes, 13 + 9 + 13 + 15 + 29);
    }

    // Matching on the full path would leave out every directory of a project kept below
    // a folder named build, or linux-projects.
    void projectBelowFolderNamedLikeAPattern_keepsItsDirectories_data()
    {
        QTest::addColumn<QString>("projectPath");
        QTest::newRow("below build") << "build/app";
        QTest::newRow("below linux-projects") << "linux-projects/app";
        QTest::newRow("below source.zip.d") << "source.zip.d/app";
    }

    void projectBelowFolderNamedLikeAPattern_keepsItsDirectories()
    {
        QFETCH(QString, projectPath);
        // The path given to the fixture puts the project below a parent with a telling name. The
        // expected entries are the same as for a project kept elsewhere.
        ProjectFixture project(projectPath);
        writeFlutterProject(project);

        const ProjectListing listing = *listProject(project.folder(), {});

        QCOMPARE(listing.packed, (QStringList{".tarnix", "ios", "lib", "pubspec.yaml"}));
    }

    void ignoreLines_leaveOutTopLevelEntriesByName_data()
    {
        QTest::addColumn<QString>("ignoreFile");
        QTest::addColumn<QStringList>("packed");

        // The project: directories assets, docs, lib; files .tarnixignore, app.log, assets.json, notes.txt.
        QTest::newRow("no ignore lines") << "" << QStringList{".tarnixignore", "app.log", "assets",   "assets.json",
                                                              "docs",          "lib",     "notes.txt"};
        // The line leaves out assets.json although it gives only the start of that name, while the
        // directory assets stays.
        QTest::newRow("assets without slash: files only")
            << "assets" << QStringList{".tarnixignore", "app.log", "assets", "docs", "lib", "notes.txt"};
        // The trailing slash turns the previous row round: the directory goes and assets.json
        // stays.
        QTest::newRow("assets/: the directory")
            << "assets/" << QStringList{".tarnixignore", "app.log", "assets.json", "docs", "lib", "notes.txt"};
        QTest::newRow("docs/*: the directory")
            << "docs/*" << QStringList{".tarnixignore", "app.log", "assets", "assets.json", "lib", "notes.txt"};
        // The star does not work as a shell wildcard for files: app.log stays packed.
        QTest::newRow("*.log: nothing") << "*.log" << QStringList{".tarnixignore", "app.log", "assets",   "assets.json",
                                                                  "docs",          "lib",     "notes.txt"};
        // None of assets, docs and lib contains an x, yet all three go. That fits the star of a
        // regular expression, where x* also matches no x at all. Files are untouched.
        QTest::newRow("x*: every directory")
            << "x*" << QStringList{".tarnixignore", "app.log", "assets.json", "notes.txt"};
        QTest::newRow("*: every directory")
            << "*" << QStringList{".tarnixignore", "app.log", "assets.json", "notes.txt"};
        // The one row whose line ends in a newline, which must not become part of the name.
        QTest::newRow("a file by name") << "notes.txt\n"
                                        << QStringList{".tarnixignore", "app.log", "assets",
                                                       "assets.json",   "docs",    "lib"};
    }

    void ignoreLines_leaveOutTopLevelEntriesByName()
    {
        QFETCH(QString, ignoreFile);
        ProjectFixture project;
        // These are file paths. Writing each one is what brings the top-level directory above it
        // into being.
        for (const char *directory : {"assets/logo.png", "docs/index.md", "lib/main.dart"})
            ProjectFixture::writeFile(project.inProject(directory), "x");
        for (const char *file : {"app.log", "assets.json", "notes.txt"})
            ProjectFixture::writeFile(project.inProject(file), "x");
        // The rules are read back from this file, so the test covers reading as well as matching.
        // The ignore file is itself packed, which is why .tarnixignore appears in every row.
        ProjectFixture::writeFile(project.inProject(".tarnixignore"), ignoreFile.toUtf8());

        const ProjectListing listing = *listProject(project.folder(), IgnoreRules::read(project.folder()));

        // QTEST compares with the "packed" column of the current row.
        QTEST(listing.packed, "packed");
    }

    void leftOutEntry_namesTheIgnoreLineThatLeftItOut()
    {
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("assets/logo.png"), "x");
        ProjectFixture::writeFile(project.inProject("build/out"), "x");

        // The rules come from text here, with no ignore file on disk. The comment line yields no
        // rule but still counts as a line.
        const ProjectListing listing =
            *listProject(project.folder(), IgnoreRules::parse(QStringLiteral("# media\nassets/*\n")));

        QCOMPARE(listing.leftOut.size(), 2);
        QCOMPARE(listing.leftOut.at(0).rule, (IgnorePattern{"assets", 2, "assets/*"}));
        QCOMPARE(listing.leftOut.at(1).rule->pattern, QStringLiteral("build"));
        QVERIFY(listing.leftOut.at(1).rule->isFixed());
    }

    void links_areFollowed_andThoseLeadingOutsideAreReported()
    {
        if (const QString why = SystemTraits::withoutSymbolicLinks(); !why.isEmpty())
            QSKIP(qPrintable(why));
        ProjectFixture project;
        ProjectFixture::writeFile(project.outside("shared/theme.dart"), "// theme\n");
        ProjectFixture::writeFile(project.outside("config.json"), "{}");
        ProjectFixture::writeFile(project.inProject("lib/main.dart"), "void main() {}\n");
        ProjectFixture::makeLink(project.inProject("lib/shared"), project.outside("shared"));
        // A relative target is resolved from the link's own directory, so this one stays in the
        // project and must not appear among the outside links.
        ProjectFixture::makeLink(project.inProject("lib/entry.dart"), "main.dart");
        ProjectFixture::makeLink(project.inProject("config.json"), project.outside("config.json"));
        // The target does not exist, so there is nothing to pack. The entry is left out, and
        // without a rule, since no pattern caused it.
        ProjectFixture::makeLink(project.inProject("missing"), project.outside("nowhere"));

        const ProjectListing listing = *listProject(project.folder(), {});

        QCOMPARE(listing.packed, (QStringList{"config.json", "lib"}));
        QCOMPARE(leftOutNames(listing), QStringList{"missing"});
        QVERIFY(!listing.leftOut.first().rule);
        // A link to a file is listed under the link's name, and a link to a directory brings a
        // directory entry and the files below it.
        QCOMPARE(itemNames(listing), (QStringList{"config.json", "lib/entry.dart", "lib/main.dart", "lib/shared/",
                                                  "lib/shared/theme.dart"}));
        QCOMPARE(listing.outsideLinks.size(), 2);
        QCOMPARE(listing.outsideLinks.at(0).name, QStringLiteral("config.json"));
        // Targets are reported with links resolved. The expected path is made canonical too, since
        // the temporary folder may itself be reached through a link.
        QCOMPARE(listing.outsideLinks.at(0).target, QFileInfo(project.outside("config.json")).canonicalFilePath());
        QCOMPARE(listing.outsideLinks.at(1).name, QStringLiteral("lib/shared"));
        QCOMPARE(listing.outsideLinks.at(1).target, QFileInfo(project.outside("shared")).canonicalFilePath());
    }

    // A link back to a directory that holds it is left out, saying where it leads; zip -r
    // would follow it until the system refuses the path.
    void linkLoops_areLeftOut_withTheDirectoryTheyLeadBackTo()
    {
        if (const QString why = SystemTraits::withoutSymbolicLinks(); !why.isEmpty())
            QSKIP(qPrintable(why));
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("lib/src/a.dart"), "a");
        // Resolved from lib/src, ".." is lib, a directory the walk is in at that moment. The links
        // below lead to the project folder, one from inside lib and one from the top level.
        ProjectFixture::makeLink(project.inProject("lib/src/up"), "..");
        ProjectFixture::makeLink(project.inProject("lib/project"), "../");
        ProjectFixture::makeLink(project.inProject("self"), ".");

        const ProjectListing listing = *listProject(project.folder(), {});

        QCOMPARE(itemNames(listing), (QStringList{"lib/src/", "lib/src/a.dart"}));
        // Nothing after the arrow stands for the project folder, whose name within the archive is
        // empty.
        QCOMPARE(loopsOf(listing), (QStringList{"lib/project -> ", "lib/src/up -> lib/", "self -> "}));
        QCOMPARE(leftOutNames(listing), (QStringList{"lib/project", "lib/src/up", "self"}));
        // The link self is a top-level entry, yet it counts as left out and not as packed.
        QCOMPARE(listing.packed, QStringList{"lib"});
    }

    void emptyTopLevelDirectory_isPackedWithoutAnEntry()
    {
        ProjectFixture project;
        ProjectFixture::makeDirectory(project.inProject("assets"));
        ProjectFixture::makeDirectory(project.inProject("lib/empty"));

        const ProjectListing listing = *listProject(project.folder(), {});

        QCOMPARE(listing.packed, (QStringList{"assets", "lib"}));
        // Only a directory below the top level gets an entry of its own. The name assets is
        // therefore in packed but has no item.
        QCOMPARE(itemNames(listing), QStringList{"lib/empty/"});
    }

    void secretFiles_inPackedEntries_areReported()
    {
        ProjectFixture project;
        // The upper-case .JKS shows that case does not matter. The key below build must not be
        // reported because build is not packed, and lib/env.dart must not be taken for a .env
        // file.
        for (const char *path :
             {"ios/AuthKey_ABC.p8", "android/app/upload.JKS", "android/key.properties", ".env", "certs/dist.p12",
              "certs/server.pem", "android/release.keystore", "build/leftout.p8", "lib/env.dart"})
            ProjectFixture::writeFile(project.inProject(path), "x");

        const ProjectListing listing = *listProject(project.folder(), {});

        QCOMPARE(listing.secretFiles,
                 (QStringList{".env", "android/app/upload.JKS", "android/key.properties", "android/release.keystore",
                              "certs/dist.p12", "certs/server.pem", "ios/AuthKey_ABC.p8"}));
    }

    // On the Mac's disk "Foo" and "foo", or "é" composed and decomposed, are one name.
    void namesAlikeOnTheMac_areReportedInPairs_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("needsCaseSensitiveDisk");
        QTest::addColumn<QStringList>("clashes"); // first, second, first, second...
        QTest::newRow("case of a file") << QStringList{"lib/Util.dart", "lib/util.dart"} << true
                                        << QStringList{"lib/Util.dart", "lib/util.dart"};
        // The two folders are reported first, with their trailing slash, then the a.png found in
        // both. b.png exists in one of them only and has no counterpart.
        QTest::newRow("case of a folder, and a file in both")
            << QStringList{"assets/Icons/a.png", "assets/icons/a.png", "assets/icons/b.png"} << true
            << QStringList{"assets/Icons/", "assets/icons/", "assets/Icons/a.png", "assets/icons/a.png"};
        // The decomposed name comes first although it is written second: its plain e (U+0065)
        // sorts before the composed letter (U+00E9).
        QTest::newRow("composed and decomposed accent")
            << QStringList{QStringLiteral("lib/caf\u00e9.dart"), QStringLiteral("lib/cafe\u0301.dart")} << false
            << QStringList{QStringLiteral("lib/cafe\u0301.dart"), QStringLiteral("lib/caf\u00e9.dart")};
        QTest::newRow("names that only look alike")
            << QStringList{"lib/util.dart", "lib/util_.dart", "lib/utils.dart"} << false << QStringList{};
    }

    void namesAlikeOnTheMac_areReportedInPairs()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, needsCaseSensitiveDisk);
        QFETCH(QStringList, clashes);
        ProjectFixture project;
        for (const QString &file : files)
            ProjectFixture::writeFile(project.inProject(file), "x");
        // On a disk that ignores case the two files have already become one, so there is no pair
        // to find. Rows that do not depend on case run everywhere.
        if (needsCaseSensitiveDisk && !tellsCaseApart(project.folder()))
            QSKIP("this disk does not tell case apart either");

        const ProjectListing listing = *listProject(project.folder(), {});

        QStringList found;
        // Pairs are flattened into first, second, first, second, the layout of the clashes column,
        // so order within a pair is checked as well.
        for (const CaseClash &clash : listing.caseClashes)
            found << clash.first << clash.second;
        QCOMPARE(found, clashes);
    }

    void items_carryPermissionsAndModificationTimes()
    {
        if (const QString why = SystemTraits::withoutUnixModes(); !why.isEmpty())
            QSKIP(qPrintable(why));
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("tool/run.sh"), "#!/bin/sh\n", 0755, 1'600'000'001);
        // Set after the script is written, because creating a file in a directory changes that
        // directory's modification time.
        ProjectFixture::makeDirectory(project.inProject("tool"), 0750, 1'500'000'000);

        const ProjectListing listing = *listProject(project.folder(), {});

        // Just the script: tool is a top-level directory and has no entry.
        QCOMPARE(listing.items.size(), 1);
        const ArchiveItem &script = listing.items.first();
        // Only the permission bits are expected, without the bits for the kind of file.
        QCOMPARE(script.permissions, 0755u);
        QCOMPARE(script.modified, 1'600'000'001);
        QCOMPARE(script.size, 10);
    }

    // The archive holds what zip -r of the folder holds: a directory reached through a link
    // travels under that name too, however often it is reached, loops aside.
    void listing_holdsWhatZipHolds_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("links"); // each as path and target
        QTest::addColumn<QString>("chain"); // where a chain of 6 double links is made, if anywhere
        QTest::addColumn<QStringList>("loops");
        QTest::addColumn<int>("outsideLinks");

        const QStringList mainFile{"lib/main.dart"};
        // Link targets are resolved from the directory that holds the link, so "shared" here means
        // lib/shared.
        QTest::newRow("inside link to a sibling folder")
            << QStringList{"lib/shared/util.dart", "lib/main.dart"} << QStringList{"lib/linked", "shared"} << ""
            << QStringList{} << 0;
        QTest::newRow("link to an ancestor")
            << QStringList{"lib/src/a.dart", "lib/main.dart"} << QStringList{"lib/src/up", ".."} << ""
            << QStringList{"lib/src/up -> lib/"} << 0;
        QTest::newRow("two links to the same folder")
            << QStringList{"shared/button.dart", "lib/main.dart"}
            << QStringList{"lib/alias", "../shared", "a_shared", "shared", "lib/again", "../shared"} << ""
            << QStringList{} << 0;
        // The two links lead into each other's folders. Starting in lib, the walk enters lib/ui
        // and meets theme, which leads back to lib; starting in packages/ui, it enters theme and
        // meets ui, which leads back to packages/ui. Each way in is followed once before it
        // closes.
        QTest::newRow("folders linking to each other")
            << QStringList{"packages/ui/lib/button.dart", "lib/main.dart"}
            << QStringList{"packages/ui/lib/theme", "../../../lib", "lib/ui", "../packages/ui"} << ""
            << QStringList{"lib/ui/lib/theme -> lib/", "packages/ui/lib/theme/ui -> packages/ui/"} << 0;
        // Each level links twice to the next: 2^6 ways to the leaf.
        QTest::newRow("chain of double links, in the project")
            << mainFile << QStringList{} << "bomb" << QStringList{} << 0;
        // Each level's target outside is named once.
        QTest::newRow("chain of double links, outside through a link")
            << mainFile << QStringList{"lib/deep", "../../bomb/0"} << "../bomb" << QStringList{} << 7;
    }

    void listing_holdsWhatZipHolds()
    {
        if (const QString why = withoutZip(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QFETCH(QStringList, files);
        QFETCH(QStringList, links);
        QFETCH(QString, chain);
        QFETCH(QStringList, loops);
        QFETCH(int, outsideLinks);
        ProjectFixture project;
        for (const QString &file : files)
            ProjectFixture::writeFile(project.inProject(file), file.toUtf8());
        // Takes the list two at a time, path then target. The test on index + 1 keeps a lone last
        // string from being read as a pair.
        for (qsizetype index = 0; index + 1 < links.size(); index += 2)
            ProjectFixture::makeLink(project.inProject(links.at(index)), links.at(index + 1));
        // The 6 is the number of levels the rows and their expected counts are based on, so the
        // two must change together.
        if (!chain.isEmpty())
            ProjectFixture::makeLinkBomb(project.inProject(chain), 6);

        const ProjectListing listing = *listProject(project.folder(), {});

        QVERIFY2(listing.error.isEmpty(), qPrintable(listing.error));
        QCOMPARE(loopsOf(listing), loops);
        QStringList expected = zipEntries(project.folder());
        for (const QString &loop : loops) {
            // "lib/src/up -> lib/" becomes "lib/src/up/". zip follows the loop and holds names
            // below it, which the listing does not. The closing slash also matches the entry of
            // the link itself, but would spare a neighbour such as lib/src/upper.dart.
            const QString below = loop.section(QStringLiteral(" -> "), 0, 0) + u'/';
            expected.removeIf([&](const QString &name) { return name.startsWith(below); });
        }
        QStringList listed = itemNames(listing);
        // zipEntries returns its names sorted, so this side is sorted the same way and only the
        // contents are compared.
        listed.sort();
        QCOMPARE(listed, expected);
        QCOMPARE(listing.outsideLinks.size(), outsideLinks);
    }

    // Zip -r of a chain of 26 double links would hold 2^26 leaves: the entry limit stops the
    // walk, however the chain is reached.
    void linkBomb_stopsAtTheEntryLimit_data()
    {
        QTest::addColumn<QString>("bombPath"); // where the chain's folders are, from the project
        QTest::addColumn<QString>("entry"); // a link in the project to its first folder, if any

        QTest::newRow("in the project") << "bomb"
                                        << "";
        QTest::newRow("outside, through a link below lib") << "../bomb"
                                                           << "lib/deep";
        QTest::newRow("outside, through a top-level link") << "../bomb"
                                                           << "deep";
    }

    void linkBomb_stopsAtTheEntryLimit()
    {
        if (const QString why = SystemTraits::withoutSymbolicLinks(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QFETCH(QString, bombPath);
        QFETCH(QString, entry);
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("lib/main.dart"), "void main() {}\n");
        // 2^26 is 67,108,864, far above the limit of 1,000,000, so the walk cannot reach its end
        // before it is stopped.
        ProjectFixture::makeLinkBomb(project.inProject(bombPath), 26);
        if (!entry.isEmpty())
            ProjectFixture::makeLink(project.inProject(entry), project.inProject(bombPath + "/0"));

        // Kept as an optional, since stopping at the limit must still give a listing, unlike a
        // cancelled walk.
        const std::optional<ProjectListing> listing = listProject(project.folder(), {});

        QVERIFY(listing);
        QCOMPARE(listing->tooManyEntries, std::optional<qint64>(1'000'000));
        QCOMPARE(listing->error, QStringLiteral("Listing stopped after 1000000 entries"));
        // A stopped walk hands over no partial list that could be mistaken for the whole project.
        QVERIFY(listing->items.isEmpty());
    }

    // Every entry met counts, those of left-out top-level entries aside: they are not read.
    void walkPastTheEntryLimit_stopsAndSaysSo_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("stopped");
        // lib, build and pubspec.yaml, then lib's 8 files; build's 5 files are never read.
        QTest::newRow("at the limit") << qint64(11) << false;
        // The walk meets 3 top-level entries and 8 files in lib, 11 in all. A limit of 11 is
        // therefore enough and 10 is not.
        QTest::newRow("one past it") << qint64(10) << true;
        QTest::newRow("far past it") << qint64(3) << true;
    }

    void walkPastTheEntryLimit_stopsAndSaysSo()
    {
        QFETCH(qint64, limit);
        QFETCH(bool, stopped);
        // Pins the default limit, which linkBomb_stopsAtTheEntryLimit relies on by passing no
        // options.
        QCOMPARE(ListingOptions().entryLimit, 1'000'000);
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("pubspec.yaml"), "name: demo\n");
        for (int index = 0; index < 8; ++index)
            ProjectFixture::writeFile(project.inProject(QStringLiteral("lib/%1.dart").arg(index)), "x");
        for (int index = 0; index < 5; ++index)
            ProjectFixture::writeFile(project.inProject(QStringLiteral("build/%1.o").arg(index)), "x");
        ListingOptions options;
        options.entryLimit = limit;

        const ProjectListing listing = *listProject(project.folder(), {}, options);

        QCOMPARE(listing.tooManyEntries, stopped ? std::optional(limit) : std::nullopt);
        // Nine items are the 8 files of lib and pubspec.yaml. lib counts towards the limit but has
        // no item of its own.
        QCOMPARE(listing.items.size(), stopped ? 0 : 9);
        QCOMPARE(listing.error, stopped ? QStringLiteral("Listing stopped after %1 entries").arg(limit) : QString());
    }

    void cancelledWalk_givesNoListing()
    {
        if (const QString why = SystemTraits::withoutSymbolicLinks(); !why.isEmpty())
            QSKIP(qPrintable(why));
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("lib/main.dart"), "x");
        ProjectFixture::makeLinkBomb(project.inProject("bomb"), 30);
        // Already set before the walk starts, so the outcome does not depend on timing. The
        // options hold only its address, so it has to outlive the call.
        const std::atomic_bool cancelled = true;
        ListingOptions options;
        options.cancelled = &cancelled;

        // An empty optional means cancelled. Had the walk run on to the entry limit, it would have
        // returned a listing with an error.
        QVERIFY(!listProject(project.folder(), {}, options));
    }

    void unreadableFolder_isAnError()
    {
        const ProjectListing listing = *listProject(QStringLiteral("/nonexistent/tarnix/project"), {});
        // A folder that cannot be read still yields a listing, with the reason in error. Only the
        // start of the text is compared.
        QVERIFY(listing.error.startsWith(QStringLiteral("Could not read the project folder")));
    }
};

QTEST_GUILESS_MAIN(TestProjectListing)
#include "tst_project_listing.moc"
