// What packing takes in and leaves out of a project folder, as the listing reports it.

#include "builds/archive/project_listing.h"
#include "project_fixture.h"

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

        const ProjectListing listing = listProject(project.folder(), {});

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

        const ProjectListing listing = listProject(project.folder(), {});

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

        const ProjectListing listing = listProject(project.folder(), IgnoreRules::read(project.folder()));

        QTEST(listing.packed, "packed");
    }

    void leftOutEntry_namesTheIgnoreLineThatLeftItOut()
    {
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("assets/logo.png"), "x");
        ProjectFixture::writeFile(project.inProject("build/out"), "x");

        const ProjectListing listing =
            listProject(project.folder(), IgnoreRules::parse(QStringLiteral("# media\nassets/*\n")));

        QCOMPARE(listing.leftOut.size(), 2);
        QCOMPARE(listing.leftOut.at(0).rule, (IgnorePattern{"assets", 2, "assets/*"}));
        QCOMPARE(listing.leftOut.at(1).rule->pattern, QStringLiteral("build"));
        QVERIFY(listing.leftOut.at(1).rule->isFixed());
    }

    void links_areFollowed_andThoseLeadingOutsideAreReported()
    {
        ProjectFixture project;
        ProjectFixture::writeFile(project.outside("shared/theme.dart"), "// theme\n");
        ProjectFixture::writeFile(project.outside("config.json"), "{}");
        ProjectFixture::writeFile(project.inProject("lib/main.dart"), "void main() {}\n");
        ProjectFixture::makeLink(project.inProject("lib/shared"), project.outside("shared"));
        ProjectFixture::makeLink(project.inProject("lib/entry.dart"), "main.dart");
        ProjectFixture::makeLink(project.inProject("config.json"), project.outside("config.json"));
        ProjectFixture::makeLink(project.inProject("missing"), project.outside("nowhere"));

        const ProjectListing listing = listProject(project.folder(), {});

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
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("lib/src/a.dart"), "a");
        ProjectFixture::makeLink(project.inProject("lib/src/up"), "..");
        ProjectFixture::makeLink(project.inProject("lib/project"), "../");
        ProjectFixture::makeLink(project.inProject("self"), ".");

        const ProjectListing listing = listProject(project.folder(), {});

        QCOMPARE(itemNames(listing), (QStringList{"lib/src/", "lib/src/a.dart"}));
        QCOMPARE(listing.skippedLoops, (QStringList{"lib/project", "lib/src/up", "self"}));
        QCOMPARE(listing.packed, QStringList{"lib"});
    }

    void emptyTopLevelDirectory_isPackedWithoutAnEntry()
    {
        ProjectFixture project;
        ProjectFixture::makeDirectory(project.inProject("assets"));
        ProjectFixture::makeDirectory(project.inProject("lib/empty"));

        const ProjectListing listing = listProject(project.folder(), {});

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

        const ProjectListing listing = listProject(project.folder(), {});

        QCOMPARE(listing.secretFiles,
                 (QStringList{".env", "android/app/upload.JKS", "android/key.properties", "android/release.keystore",
                              "certs/dist.p12", "certs/server.pem", "ios/AuthKey_ABC.p8"}));
    }

    void items_carryPermissionsAndModificationTimes()
    {
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("tool/run.sh"), "#!/bin/sh\n", 0755, 1'600'000'001);
        ProjectFixture::makeDirectory(project.inProject("tool"), 0750, 1'500'000'000);

        const ProjectListing listing = listProject(project.folder(), {});

        QCOMPARE(listing.items.size(), 1);
        const ArchiveItem &script = listing.items.first();
        QCOMPARE(script.permissions, 0755u);
        QCOMPARE(script.modified, 1'600'000'001);
        QCOMPARE(script.size, 10);
    }

    void unreadableFolder_isAnError()
    {
        const ProjectListing listing = listProject(QStringLiteral("/nonexistent/tarnix/project"), {});
        QVERIFY(listing.error.startsWith(QStringLiteral("Could not read the project folder")));
    }
};

QTEST_GUILESS_MAIN(TestProjectListing)
#include "tst_project_listing.moc"
