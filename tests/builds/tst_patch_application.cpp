// Applying a served patch to a project that is a real git repository: the
// patches are made by git from changes to a copy of the project, served by a
// programmable server on loopback, and applied by git. A patch that would
// leave a link leading out of the project is refused with nothing changed; the
// dialog shows git's statistics and summary, cut for long patches.

#include "builds/results/build_results.h"
#include "commons/locator.h"
#include "fake_platform.h"
#include "system_traits.h"
#include "test_http_server.h"
#include "user/token_model.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The path starts with the "/root" that initTestCase adds to the server address, and "b1" is the
// build that downloaded asks for. The three must agree or the request finds no reply.
const QByteArray patchEndpoint = "/root/api/v1/builds/b1/patch/";
// Stands before the project's file list because that list copies it when it is initialised, and
// initialisation in a file runs from top to bottom.
const QByteArray mainSource = "void main() {}\n";

// Both the copy that the patch is made from and the project it is applied to are written from this
// list, so the patch's context fits.
const QList<QPair<QString, QByteArray>> projectFiles{{"pubspec.yaml", "name: app\nversion: 1.0.0+1\n"},
                                                     {"lib/main.dart", mainSource},
                                                     {"lib/old.dart", "// old\n"},
                                                     {"lib/a.dart", "// a\n"},
                                                     {"tool.sh", "echo tool\n"},
                                                     {"assets/icon.txt", "icon\n"}};

// Runs git in the folder and returns its standard output, read as UTF-8, so a patch made through
// it must be UTF-8 text. Any failure ends the whole test program, since later steps depend on the
// repository.
QString git(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // Settings given on the command line win over those of the machine: commits work without a
    // configured identity, are not signed and run no hooks.
    process.start("git", QStringList{"-c", "user.name=Test", "-c", "user.email=test@tarnix.test", "-c",
                                     "commit.gpgsign=false", "-c", "core.hooksPath=/dev/null"}
                             + arguments);
    // The wait also fails when git cannot be started or takes longer than 30 seconds.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("git %s failed: %s", qPrintable(arguments.join(' ')), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

void writeFile(const QString &path, const QByteArray &content)
{
    // Missing parent folders are made first, so a caller can name a file such as lib/gen/f000.dart
    // directly. An existing file is replaced in full.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The target comes first and may be relative, in which case it is read from the folder of the
// link, not from the working directory.
void link(const QString &target, const QString &path)
{
    // Creating a link does not overwrite, so whatever has the name goes first; this is how a file
    // is turned into a link. Removing a link leaves its target alone.
    QFile::remove(path);
    if (!QFile::link(target, path))
        qFatal("cannot link %s", qPrintable(path));
}

// The project as uploaded, with a link inside it: lib/l -> ../assets.
void writeProject(const QString &folder)
{
    // The files come before the link because writing lib/main.dart creates the lib folder that the
    // link is placed in.
    for (const auto &[name, content] : projectFiles)
        writeFile(QDir(folder).filePath(name), content);
    link("../assets", QDir(folder).filePath("lib/l"));
}

void commitAll(const QString &folder)
{
    // Takes in new, changed and deleted files alike, so that the commit matches the folder.
    git(folder, {"add", "-A"});
    git(folder, {"commit", "-q", "-m", "project"});
}

// What the folder holds, each file with its content and each link with its
// target, the repository aside.
QMap<QString, QString> snapshot(const QString &folder)
{
    QMap<QString, QString> entries;
    // The System filter also lists links whose target does not exist, and Hidden lists dot files.
    // The walk does not go into linked folders, so what is behind lib/l is not listed a second
    // time.
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo entry(walk.next());
        const QString name = QDir(folder).relativeFilePath(entry.filePath());
        // Git changes its own data while it works, which would make two snapshots differ although
        // the project is the same.
        if (name == u".git" || name.startsWith(u".git/"))
            continue;
        // Links are tested first because isFile looks at what a link leads to; a link to a file
        // would otherwise be recorded as that file's content.
        if (entry.isSymLink()) {
            entries.insert(name, "-> " + entry.symLinkTarget());
        } else if (entry.isFile()) {
            QFile file(entry.filePath());
            entries.insert(name, file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : "?");
        } else {
            entries.insert(name, "folder");
        }
    }
    return entries;
}

using Change = std::function<void(const QDir &project, const QString &outside)>;

} // namespace

// Lets a function be stored in a test data column. It stands outside the unnamed namespace because
// the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(Change)

class TestPatchApplication : public QObject {
    Q_OBJECT

private:
    // The server lasts for the whole run, so the address set once stays valid. The platform and
    // the work folder are replaced before every test row.
    TestHttpServer m_server;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<QTemporaryDir> m_work;

    QString workPath(const QString &name) const { return QDir(m_work->path()).filePath(name); }

    // A folder outside every project, which no patch may reach.
    QString outside() const { return workPath("outside"); }

    // The patch that git writes for `change` made on a copy of the project, served as the build's.
    void servePatchOf(const Change &change)
    {
        // The copy and the project are separate folders next to each other, so making the patch
        // leaves the project as it was.
        const QString machine = workPath("machine");
        writeProject(machine);
        git(machine, {"init", "-q"});
        commitAll(machine);
        // The change is made after the commit, so the difference to the commit is exactly this
        // change.
        change(QDir(machine), outside());
        // Staging first brings new files into the patch, as a plain diff passes over files that
        // git does not track.
        git(machine, {"add", "-A"});
        // With -M a moved file is written as a rename instead of a deletion and a creation. The
        // rename row and the summary test both need that form.
        const QByteArray patch = git(machine, {"diff", "--cached", "-M", "--binary"}).toUtf8();
        // An empty patch means that the change did nothing, and the test would then check nothing.
        QVERIFY(!patch.isEmpty());
        // This replaces the reply of the test before, as each patch is served under the same path.
        m_server.setReply("GET", patchEndpoint, {200, "OK", patch, "application/octet-stream"});
    }

    // A project folder that is a git repository of its own, as most are.
    QString repositoryProject()
    {
        // Committed and clean, with the same content as the copy had before its change.
        const QString project = workPath("project");
        writeProject(project);
        git(project, {"init", "-q"});
        commitAll(project);
        return project;
    }

    std::unique_ptr<BuildResults> downloaded(const QString &project)
    {
        auto results = std::make_unique<BuildResults>();
        // Runs the event loop until the download has finished, so the code after it can read the
        // final status.
        QCoro::waitFor(results->downloadPatch("b1", project));
        // The check macros of Qt Test return without a value, which a function with a result
        // cannot do, so a failed download ends the program here.
        if (results->patchStatus() != PatchStatus::downloaded)
            qFatal("the patch did not come down");
        return results;
    }

    QString dialogText() const
    {
        // Gives the text of the first dialog of the current test, or an empty string when none was
        // shown, so a check on it fails with a message instead of reading an empty list.
        return m_platform->dialogs->requests.isEmpty() ? QString() : m_platform->dialogs->requests.first().content;
    }

private slots:
    void initTestCase()
    {
        // A skip in this function skips all tests of the class.
        if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
            QSKIP("no git on the PATH: these tests apply patches with it");
        qputenv("TARNIX_API_URL", m_server.address().toUtf8() + "/root");
    }

    void init()
    {
        // The new platform comes with an empty list of dialogs, so the first request in it belongs
        // to the current test.
        m_platform = std::make_unique<FakePlatform>();
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"header.payload.signature"}));
        m_work = std::make_unique<QTemporaryDir>();
        // Creates the outside folder as well. The file is a target for a link and lets a snapshot
        // show whether anything outside was touched.
        writeFile(QDir(outside()).filePath("secret.txt"), "outside the project\n");
    }

    void applyPatch_leavingALinkOutside_isRefused_andChangesNothing_data()
    {
        QTest::addColumn<Change>("change");
        // The text the refusal must contain. OUTSIDE stands for the outside folder's path, which
        // is not known here because the rows are built before init makes the work folder.
        QTest::addColumn<QString>("named");
        QTest::newRow("created, absolute target")
            << Change([](const QDir &project, const QString &outside) { link(outside, project.filePath("lib/x")); })
            << "lib/x -> OUTSIDE";
        // From project/lib, two steps up lead to the work folder, where "outside" lies next to the
        // project.
        QTest::newRow("created, climbing out")
            << Change([](const QDir &project, const QString &) { link("../../outside", project.filePath("lib/x")); })
            << "lib/x -> ../../outside";
        QTest::newRow("a file turned into a link") << Change([](const QDir &project, const QString &outside) {
            link(outside + "/secret.txt", project.filePath("lib/a.dart"));
        }) << "lib/a.dart -> OUTSIDE/secret.txt";
        // The link's text does not change, only its place: from lib, "../assets" is the project's
        // own folder, but from the top it points next to the project. Looking at new link targets
        // alone would miss this move.
        QTest::newRow("a link moved to where its target climbs out")
            << Change([](const QDir &project, const QString &) {
                   QVERIFY(QFile::rename(project.filePath("lib/l"), project.filePath("l")));
               })
            << "l -> ../assets";
    }

    void applyPatch_leavingALinkOutside_isRefused_andChangesNothing()
    {
        if (const QString lack = SystemTraits::withoutSymbolicLinks(); !lack.isEmpty())
            QSKIP(qPrintable(lack));
        QFETCH(Change, change);
        QFETCH(QString, named);
        // The row's change is wrapped so that each patch also has a harmless part, which shows
        // whether a refusal stops the whole patch.
        servePatchOf([&change](const QDir &project, const QString &outside) {
            // Beside the link, a plain change that must not land either.
            writeFile(project.filePath("lib/main.dart"), "void main() => run();\n");
            change(project, outside);
        });
        const QString project = repositoryProject();
        const auto results = downloaded(project);
        // Taken after the download and right before applying, so a difference later can come only
        // from applying.
        const QMap<QString, QString> before = snapshot(project);
        const QMap<QString, QString> outsideBefore = snapshot(outside());

        QCoro::waitFor(results->applyPatch());

        QCOMPARE(results->patchStatus(), PatchStatus::errorApply);
        // One dialog and no more: the refusal takes the place of the question whether to apply.
        QCOMPARE(m_platform->dialogs->requests.size(), 1);
        const ConfirmationRequest &refusal = m_platform->dialogs->requests.first();
        QCOMPARE(refusal.title, QStringLiteral("The patch cannot be applied"));
        QVERIFY(refusal.noSelection);
        QVERIFY2(refusal.content.startsWith("The patch was not applied: it would leave links in the project that "
                                            "lead outside it"),
                 qPrintable(refusal.content));
        // The path of this run is put in for OUTSIDE before comparing; rows with relative targets
        // do not contain the word and stay as they are.
        QVERIFY2(refusal.content.contains(named.replace("OUTSIDE", outside())), qPrintable(refusal.content));
        QCOMPARE(snapshot(project), before);
        QCOMPARE(snapshot(outside()), outsideBefore);
    }

    void applyPatch_withALinkInside_appliesIt()
    {
        if (const QString lack = SystemTraits::withoutSymbolicLinks(); !lack.isEmpty())
            QSKIP(qPrintable(lack));
        servePatchOf([](const QDir &project, const QString &) {
            // From lib the target leads to assets/icon.txt within the project, so a new link as
            // such is no reason to refuse.
            link("../assets/icon.txt", project.filePath("lib/icon"));
            writeFile(project.filePath("lib/main.dart"), "void main() => run();\n");
        });
        const QString project = repositoryProject();
        const auto results = downloaded(project);

        QCoro::waitFor(results->applyPatch());

        QCOMPARE(results->patchStatus(), PatchStatus::applied);
        // 120000 is the mode git gives to symbolic links, so the dialog shows that the new entry
        // is a link.
        QVERIFY2(dialogText().contains(" create mode 120000 lib/icon"), qPrintable(dialogText()));
        const QFileInfo created(QDir(project).filePath("lib/icon"));
        QVERIFY(created.isSymLink());
        // Qt returns the target as an absolute path, so the relative "../assets/icon.txt" is
        // compared in its resolved form.
        QCOMPARE(created.symLinkTarget(), QDir(project).filePath("assets/icon.txt"));
    }

    // Git's summary names what the statistics leave out: files created,
    // deleted and renamed, and modes changed.
    void applyPatch_dialog_showsGitsSummary()
    {
        // A mode change where files carry modes.
        const bool modes = SystemTraits::withoutUnixModes().isEmpty();
        servePatchOf([modes](const QDir &project, const QString &) {
            writeFile(project.filePath("lib/new.dart"), "// new\n");
            QVERIFY(QFile::remove(project.filePath("lib/old.dart")));
            QVERIFY(QFile::rename(project.filePath("lib/a.dart"), project.filePath("lib/b.dart")));
            QFile tool(project.filePath("tool.sh"));
            if (modes)
                QVERIFY(tool.setPermissions(tool.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        });
        const QString project = repositoryProject();
        const auto results = downloaded(project);
        // The question is answered with no, so the test sees the dialog's text without the patch
        // being applied, and the status stays at downloaded.
        m_platform->dialogs->setNextAnswer(false);

        QCoro::waitFor(results->applyPatch());

        QCOMPARE(results->patchStatus(), PatchStatus::downloaded);
        QCOMPARE(m_platform->dialogs->requests.size(), 1);
        const QString text = dialogText();
        QStringList lines{"git will make these changes in your project:", " create mode 100644 lib/new.dart",
                          " delete mode 100644 lib/old.dart", " rename lib/{a.dart => b.dart} (100%)"};
        // The creation, the deletion and the rename count as one file each, which makes three; the
        // mode change of tool.sh adds the fourth where files have modes.
        lines += modes ? QStringList{"4 files changed", " mode change 100644 => 100755 tool.sh"}
                       : QStringList{"3 files changed"};
        for (const QString &line : lines)
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" in:\n") + text));
    }

    // The two rows lie on the limit and beyond it: 200 files fit with no remainder, while 250
    // leave 50 to be counted.
    void applyPatch_dialog_listsAtMost200Files_andCountsTheRest_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("listed");
        QTest::newRow("200: all listed") << 200 << 200;
        QTest::newRow("250: 50 counted") << 250 << 200;
    }

    void applyPatch_dialog_listsAtMost200Files_andCountsTheRest()
    {
        QFETCH(int, files);
        QFETCH(int, listed);
        servePatchOf([files](const QDir &project, const QString &) {
            // Numbers are padded to three digits, so the order by name is the order by number and
            // the first 200 files are f000 to f199.
            for (int index = 0; index < files; ++index)
                writeFile(project.filePath(QString("lib/gen/f%1.dart").arg(index, 3, 10, QChar('0'))), "//\n");
        });
        const QString project = repositoryProject();
        const auto results = downloaded(project);
        m_platform->dialogs->setNextAnswer(false);

        QCoro::waitFor(results->applyPatch());

        const QString text = dialogText();
        // Counts the statistics lines, which have the name, spaces and a bar. The next check
        // counts the summary's lines for the same files, as both lists are cut at the same length.
        QCOMPARE(text.count(QRegularExpression("^ lib/gen/f\\d+\\.dart +\\|", QRegularExpression::MultilineOption)),
                 listed);
        QCOMPARE(text.count(QRegularExpression("^ create mode 100644 lib/gen/", QRegularExpression::MultilineOption)),
                 listed);
        // Each of the two lists ends with its own "and 50 more", hence two. With nothing left over
        // the phrase must be absent, not say "and 0 more".
        QCOMPARE(text.count(QString("and %1 more").arg(files - listed)), files > listed ? 2 : 0);
        // The total still counts all files, including those cut from the lists.
        QVERIFY2(text.contains(QString(" %1 files changed").arg(files)), qPrintable(text));
        // f200 is the first file past the limit. With 200 files it does not exist, and with 250 it
        // is cut.
        QVERIFY(text.contains("lib/gen/f000.dart") && !text.contains("lib/gen/f200.dart"));
    }

    // A project inside a bigger repository: git takes the project as its work
    // tree, not the repository around it, whose top would move the patch's names.
    void applyPatch_inAProjectInsideAnotherRepository_changesTheProject()
    {
        servePatchOf([](const QDir &project, const QString &) {
            writeFile(project.filePath("lib/main.dart"), "void main() => run();\n");
        });
        // repositoryProject is not used here because the repository must start one folder above
        // the project. The patch names lib/main.dart, while from the repository's top the same
        // file is app/lib/main.dart.
        const QString repository = workPath("monorepo");
        const QString project = QDir(repository).filePath("app");
        // Writing the project also creates the repository folder, which must exist before git can
        // run in it.
        writeProject(project);
        git(repository, {"init", "-q"});
        commitAll(repository);
        const auto results = downloaded(project);

        QCoro::waitFor(results->applyPatch());

        QCOMPARE(results->patchStatus(), PatchStatus::applied);
        // The status alone is not enough: names read from the wrong folder could leave the project
        // unchanged, so the file's content is checked too.
        QFile main(QDir(project).filePath("lib/main.dart"));
        QVERIFY(main.open(QIODevice::ReadOnly));
        QCOMPARE(main.readAll(), QByteArray("void main() => run();\n"));
        QVERIFY2(dialogText().contains("lib/main.dart"), qPrintable(dialogText()));
    }
};

// The dialogs are recorded by the fake platform, so a core application without a display is
// enough.
QTEST_GUILESS_MAIN(TestPatchApplication)
#include "tst_patch_application.moc"
