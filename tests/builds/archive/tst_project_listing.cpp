// What packing takes in and leaves out of a project folder, as the listing reports it.

#include "builds/archive/project_listing.h"
#include "project_fixture.h"
#include "system_traits.h"

#include <QFileInfo>
#include <QSet>
#include <QTest>

namespace {

QStringList leftOutNames(const ProjectListing &listing)
{
    QStringList names;
    for (const LeftOutEntry &entry : listing.leftOut)
        names.append(entry.name);
    return names;
}

QStringList itemNames(const ProjectListing &listing)
{
    QStringList names;
    for (const ArchiveItem &item : listing.items)
        names.append(item.name);
    return names;
}

// lib, ios, build, .git and .dart_tool; pubspec.yaml, .tarnix and source.zip.
void writeFlutterProject(const ProjectFixture &project)
{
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

class TestProjectListing : public QObject {
    Q_OBJECT

private slots:
    void flutterProject_packsSourcesAndSettings_leavesOutBuildOutputs()
    {
        ProjectFixture project;
        writeFlutterProject(project);

        const ProjectListing listing = *listProject(project.folder(), {});

        QVERIFY(listing.error.isEmpty());
        QCOMPARE(listing.packed, (QStringList{".tarnix", "ios", "lib", "pubspec.yaml"}));
        QCOMPARE(leftOutNames(listing), (QStringList{".dart_tool", ".git", "build", "source.zip"}));
        for (const LeftOutEntry &entry : listing.leftOut)
            QVERIFY2(entry.rule && entry.rule->isFixed(), qPrintable(entry.name));
        // Nested entries are never filtered: lib/build travels.
        QCOMPARE(itemNames(listing), (QStringList{".tarnix", "ios/Runner/", "ios/Runner/Info.plist", "lib/build/",
                                                  "lib/build/generated.dart", "lib/main.dart", "pubspec.yaml"}));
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
        QTest::newRow("assets without slash: files only")
            << "assets" << QStringList{".tarnixignore", "app.log", "assets", "docs", "lib", "notes.txt"};
        QTest::newRow("assets/: the directory")
            << "assets/" << QStringList{".tarnixignore", "app.log", "assets.json", "docs", "lib", "notes.txt"};
        QTest::newRow("docs/*: the directory")
            << "docs/*" << QStringList{".tarnixignore", "app.log", "assets", "assets.json", "lib", "notes.txt"};
        QTest::newRow("*.log: nothing") << "*.log" << QStringList{".tarnixignore", "app.log", "assets",   "assets.json",
                                                                  "docs",          "lib",     "notes.txt"};
        QTest::newRow("x*: every directory")
            << "x*" << QStringList{".tarnixignore", "app.log", "assets.json", "notes.txt"};
        QTest::newRow("*: every directory")
            << "*" << QStringList{".tarnixignore", "app.log", "assets.json", "notes.txt"};
        QTest::newRow("a file by name") << "notes.txt\n"
                                        << QStringList{".tarnixignore", "app.log", "assets",
                                                       "assets.json",   "docs",    "lib"};
    }

    void ignoreLines_leaveOutTopLevelEntriesByName()
    {
        QFETCH(QString, ignoreFile);
        ProjectFixture project;
        for (const char *directory : {"assets/logo.png", "docs/index.md", "lib/main.dart"})
            ProjectFixture::writeFile(project.inProject(directory), "x");
        for (const char *file : {"app.log", "assets.json", "notes.txt"})
            ProjectFixture::writeFile(project.inProject(file), "x");
        ProjectFixture::writeFile(project.inProject(".tarnixignore"), ignoreFile.toUtf8());

        const ProjectListing listing = *listProject(project.folder(), IgnoreRules::read(project.folder()));

        QTEST(listing.packed, "packed");
    }

    void leftOutEntry_namesTheIgnoreLineThatLeftItOut()
    {
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("assets/logo.png"), "x");
        ProjectFixture::writeFile(project.inProject("build/out"), "x");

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
        ProjectFixture::makeLink(project.inProject("lib/entry.dart"), "main.dart");
        ProjectFixture::makeLink(project.inProject("config.json"), project.outside("config.json"));
        ProjectFixture::makeLink(project.inProject("missing"), project.outside("nowhere"));

        const ProjectListing listing = *listProject(project.folder(), {});

        QCOMPARE(listing.packed, (QStringList{"config.json", "lib"}));
        QCOMPARE(leftOutNames(listing), QStringList{"missing"});
        QVERIFY(!listing.leftOut.first().rule);
        QCOMPARE(itemNames(listing), (QStringList{"config.json", "lib/entry.dart", "lib/main.dart", "lib/shared/",
                                                  "lib/shared/theme.dart"}));
        QCOMPARE(listing.outsideLinks.size(), 2);
        QCOMPARE(listing.outsideLinks.at(0).name, QStringLiteral("config.json"));
        QCOMPARE(listing.outsideLinks.at(0).target, QFileInfo(project.outside("config.json")).canonicalFilePath());
        QCOMPARE(listing.outsideLinks.at(1).name, QStringLiteral("lib/shared"));
        QCOMPARE(listing.outsideLinks.at(1).target, QFileInfo(project.outside("shared")).canonicalFilePath());
    }

    void linkLoops_areSkipped_andReported()
    {
        if (const QString why = SystemTraits::withoutSymbolicLinks(); !why.isEmpty())
            QSKIP(qPrintable(why));
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("lib/src/a.dart"), "a");
        ProjectFixture::makeLink(project.inProject("lib/src/up"), "..");
        ProjectFixture::makeLink(project.inProject("lib/project"), "../");
        ProjectFixture::makeLink(project.inProject("self"), ".");

        const ProjectListing listing = *listProject(project.folder(), {});

        QCOMPARE(itemNames(listing), (QStringList{"lib/src/", "lib/src/a.dart"}));
        QCOMPARE(listing.skippedRepeats, (QStringList{"lib/project", "lib/src/up", "self"}));
        QCOMPARE(listing.packed, QStringList{"lib"});
    }

    void emptyTopLevelDirectory_isPackedWithoutAnEntry()
    {
        ProjectFixture project;
        ProjectFixture::makeDirectory(project.inProject("assets"));
        ProjectFixture::makeDirectory(project.inProject("lib/empty"));

        const ProjectListing listing = *listProject(project.folder(), {});

        QCOMPARE(listing.packed, (QStringList{"assets", "lib"}));
        QCOMPARE(itemNames(listing), QStringList{"lib/empty/"});
    }

    void secretFiles_inPackedEntries_areReported()
    {
        ProjectFixture project;
        for (const char *path :
             {"ios/AuthKey_ABC.p8", "android/app/upload.JKS", "android/key.properties", ".env", "certs/dist.p12",
              "certs/server.pem", "android/release.keystore", "build/leftout.p8", "lib/env.dart"})
            ProjectFixture::writeFile(project.inProject(path), "x");

        const ProjectListing listing = *listProject(project.folder(), {});

        QCOMPARE(listing.secretFiles,
                 (QStringList{".env", "android/app/upload.JKS", "android/key.properties", "android/release.keystore",
                              "certs/dist.p12", "certs/server.pem", "ios/AuthKey_ABC.p8"}));
    }

    void items_carryPermissionsAndModificationTimes()
    {
        if (const QString why = SystemTraits::withoutUnixModes(); !why.isEmpty())
            QSKIP(qPrintable(why));
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("tool/run.sh"), "#!/bin/sh\n", 0755, 1'600'000'001);
        ProjectFixture::makeDirectory(project.inProject("tool"), 0750, 1'500'000'000);

        const ProjectListing listing = *listProject(project.folder(), {});

        QCOMPARE(listing.items.size(), 1);
        const ArchiveItem &script = listing.items.first();
        QCOMPARE(script.permissions, 0755u);
        QCOMPARE(script.modified, 1'600'000'001);
        QCOMPARE(script.size, 10);
    }

    // Two links to the next folder, level after level: following each way would list
    // 2^levels folders. Each real folder is listed once; the second link to it is skipped.
    void linkBomb_listsEachFolderOnce_data()
    {
        QTest::addColumn<QString>("bombPath"); // where the bomb's folders are, from the project
        QTest::addColumn<QString>("entry"); // a link in the project to its first folder, if any
        QTest::addColumn<int>("levels");
        QTest::addColumn<QStringList>("firstItems");
        QTest::addColumn<QString>("leaf");
        QTest::addColumn<int>("skipped");

        QTest::newRow("in the project, 18 levels")
            << "bomb"
            << "" << 18 << QStringList{"bomb/0/", "bomb/1/", "bomb/10/"} << "bomb/18/leaf.txt" << 36;
        QTest::newRow("outside, through a link below lib, 25 levels")
            << "../bomb"
            << "lib/deep" << 25 << QStringList{"lib/deep/", "lib/deep/a/", "lib/deep/a/a/"}
            << "lib/deep" + QString("/a").repeated(25) + "/leaf.txt" << 25;
        QTest::newRow("outside, through a top-level link, 30 levels")
            << "../bomb"
            << "deep" << 30 << QStringList{"deep/a/", "deep/a/a/", "deep/a/a/a/"}
            << "deep" + QString("/a").repeated(30) + "/leaf.txt" << 30;
    }

    void linkBomb_listsEachFolderOnce()
    {
        if (const QString why = SystemTraits::withoutSymbolicLinks(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QFETCH(QString, bombPath);
        QFETCH(QString, entry);
        QFETCH(int, levels);
        QFETCH(QStringList, firstItems);
        QFETCH(QString, leaf);
        QFETCH(int, skipped);
        ProjectFixture project;
        ProjectFixture::makeLinkBomb(project.inProject(bombPath), levels);
        if (!entry.isEmpty())
            ProjectFixture::makeLink(project.inProject(entry), project.inProject(bombPath + "/0"));

        const std::optional<ProjectListing> listing = listProject(project.folder(), {});

        QVERIFY(listing);
        QVERIFY(listing->error.isEmpty());
        QVERIFY(!listing->tooManyEntries);
        // Every folder of the bomb (the first one has no entry when it is a top-level link)
        // and the leaf, once each.
        const int folders = entry.count(u'/') == 0 && !entry.isEmpty() ? levels : levels + 1;
        QCOMPARE(listing->items.size(), folders + 1);
        QCOMPARE(itemNames(*listing).mid(0, 3), firstItems);
        QCOMPARE(itemNames(*listing).count(leaf), 1);
        QSet<QString> realFolders;
        for (const ArchiveItem &item : listing->items) {
            if (item.directory)
                realFolders.insert(QFileInfo(item.path).canonicalFilePath());
        }
        QCOMPARE(realFolders.size(), folders);
        QCOMPARE(listing->skippedRepeats.size(), skipped);
    }

    // A folder of the project travels under its own name, even when a link to it comes
    // first by name; a link to a folder that is left out brings that folder in.
    void linkToAProjectFolder_isSkipped_linkToALeftOutFolder_isFollowed()
    {
        if (const QString why = SystemTraits::withoutSymbolicLinks(); !why.isEmpty())
            QSKIP(qPrintable(why));
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("shared/button.dart"), "b");
        ProjectFixture::writeFile(project.inProject("build/gen/model.g.dart"), "g");
        ProjectFixture::makeLink(project.inProject("lib/alias"), "../shared");
        ProjectFixture::makeLink(project.inProject("lib/gen"), "../build/gen");
        ProjectFixture::makeLink(project.inProject("a_shared"), "shared");

        const ProjectListing listing = *listProject(project.folder(), {});

        QCOMPARE(listing.packed, (QStringList{"lib", "shared"}));
        QCOMPARE(itemNames(listing), (QStringList{"lib/gen/", "lib/gen/model.g.dart", "shared/button.dart"}));
        QCOMPARE(listing.skippedRepeats, (QStringList{"a_shared", "lib/alias"}));
    }

    // Every entry read counts, those of left-out top-level entries aside: they are not read.
    void walkPastTheEntryLimit_stopsAndSaysSo_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("stopped");
        // lib, build and pubspec.yaml, then lib's 8 files; build's 5 files are never read.
        QTest::newRow("at the limit") << qint64(11) << false;
        QTest::newRow("one past it") << qint64(10) << true;
        QTest::newRow("far past it") << qint64(3) << true;
    }

    void walkPastTheEntryLimit_stopsAndSaysSo()
    {
        QFETCH(qint64, limit);
        QFETCH(bool, stopped);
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
        const std::atomic_bool cancelled = true;
        ListingOptions options;
        options.cancelled = &cancelled;

        QVERIFY(!listProject(project.folder(), {}, options));
    }

    void unreadableFolder_isAnError()
    {
        const ProjectListing listing = *listProject(QStringLiteral("/nonexistent/tarnix/project"), {});
        QVERIFY(listing.error.startsWith(QStringLiteral("Could not read the project folder")));
    }
};

QTEST_GUILESS_MAIN(TestProjectListing)
#include "tst_project_listing.moc"
