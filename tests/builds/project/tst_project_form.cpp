// Choosing a project folder and a target file, and finding the local Flutter
// version, with small `fvm` and `flutter` scripts first on PATH.

#include "commons/locator.h"
#include "builds/project/installed_flutter.h"
#include "builds/project/project_form.h"
#include "fake_platform.h"
#include "fake_programs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTimer>

namespace {

using namespace std::chrono_literals;

// Creates the parent folders first, since QFile::open does not, and truncates, so a second call
// for the same path replaces the old content. QVERIFY returns from this helper alone; the calling
// test goes on after a failed open.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A folder picker that answers after a while, like a person would.
class SlowFolderPicker : public FilePicker {
public:
    // The folder is fixed for the picker's life, so two calls give the same answer.
    explicit SlowFolderPicker(QString folder)
        : m_folder(std::move(folder))
    {
    }
    QCoro::Task<std::optional<QString>> pickFolder(QString) override
    {
        // Counted before the first suspension. QCoro tasks start running when called, so a test
        // can read the count while the picker is still open.
        ++asked;
        // The pause leaves the form in its picking state long enough for a test to call it again
        // or destroy it before the answer comes.
        co_await QCoro::sleepFor(100ms);
        co_return m_folder;
    }
    QCoro::Task<std::optional<QString>> pickFile(QString, QString, QStringList) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> pickSaveFile(QString, QString, QStringList) override
    {
        co_return std::nullopt;
    }
    int asked = 0;

private:
    QString m_folder;
};

} // namespace

// The tests share one temporary root and one PATH, while init() renews the fakes and empties the
// script folder before each test and data row. Project folders stay until the end, so a test that
// needs a fresh one picks its own name. Coroutines are driven to their end with QCoro::waitFor,
// which spins the event loop.
class TestProjectForm : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_bin; // first on PATH
    QString m_home;
    // Answers for the pickers and dialogs are queued here before the form is called, and the
    // titles, requests and toasts it caused are read back afterwards.
    std::unique_ptr<FakePlatform> m_platform;

    // Writing the same name again replaces the program, which is how a test changes the installed
    // version between two folders.
    void installScript(const QString &name, const QByteArray &body) { FakePrograms::install(m_bin, name, body); }

    // A Flutter project: pubspec.yaml, lib/main.dart and the given project file.
    QString makeProject(const QString &name, const QByteArray &tarnix, bool flutterProject = true)
    {
        // The folder outlives the test. Reusing a name keeps files that this call does not
        // rewrite, for example an earlier .tarnix when `tarnix` is null.
        const QString folder = m_root.filePath(name);
        QDir().mkpath(folder);
        if (flutterProject)
            writeFile(folder + "/pubspec.yaml", "name: app\nversion: 1.2.3+45\n");
        writeFile(folder + "/lib/main.dart", "void main() {}\n");
        // Null means no project file, as with `{}` or QByteArray(). An empty but non-null array
        // would write an empty .tarnix.
        if (!tarnix.isNull())
            writeFile(folder + "/.tarnix", tarnix);
        return folder;
    }

    void chooseFolder(ProjectForm &form, const QString &folder)
    {
        // The answer has to be queued before openFolder() starts, because the picker is asked
        // while waitFor runs.
        m_platform->files->setNextFolder(folder);
        QCoro::waitFor(form.openFolder());
        // Whatever became of the folder, taken or refused, the form must be ready for another pick
        // once the task has ended.
        QVERIFY(!form.picking());
    }

private slots:
    void initTestCase()
    {
        m_bin = m_root.filePath("bin");
        m_home = m_root.filePath("home");
        QDir().mkpath(m_bin);
        QDir().mkpath(m_home);
        // Child processes inherit this environment. The script folder comes first so its programs
        // win over installed ones, and the system path stays behind it for the tools the scripts
        // call.
        qputenv("PATH", (QDir::toNativeSeparators(m_bin) + QDir::listSeparator() + FakePrograms::systemPath()).toUtf8());
        // The row that runs in the user's home compares the script's working folder with this
        // value.
        qputenv("HOME", m_home.toUtf8());
    }

    void init()
    {
        // Registrations of the previous test go before the new fakes are made; otherwise a picker
        // registered by one test could still serve the next.
        locator().reset();
        m_platform = std::make_unique<FakePlatform>();
        // Scripts of the previous row must not remain: rows such as "no flutter installed" count
        // on finding no program here.
        QDir(m_bin).removeRecursively();
        QDir().mkpath(m_bin);
    }

    void installedVersion_data()
    {
        QTest::addColumn<QByteArray>("flutter");
        QTest::addColumn<QByteArray>("fvm");
        QTest::addColumn<bool>("useFVM");
        QTest::addColumn<QString>("version");
        using FakePrograms::pick;
        // pick() takes the shell text first and the Windows batch text second. The bullet is
        // written as its UTF-8 bytes, and the space after \xa2 matters: without it the "c" of
        // "channel" would be read as another hex digit.
        const QByteArray versionLine =
            pick("echo 'Flutter 3.24.5 \xe2\x80\xa2 channel stable \xe2\x80\xa2 https://github.com/flutter'"
                 "\necho 'Tools \xe2\x80\xa2 Dart 3.5.4'",
                 "echo Flutter 3.24.5 \xe2\x80\xa2 channel stable \xe2\x80\xa2 https://github.com/flutter"
                 "\necho Tools \xe2\x80\xa2 Dart 3.5.4");
        QTest::newRow("flutter's version line") << versionLine << QByteArray() << false << "3.24.5";
        // The output is the same as in the row above, so the exit code alone makes the difference:
        // a failed program's version is not taken.
        QTest::newRow("error exit") << versionLine + pick("\nexit 1", "\nexit /b 1") << QByteArray() << false << "";
        QTest::newRow("no version line") << pick("echo 'Dart SDK version: 3.5.4'", "echo Dart SDK version: 3.5.4")
                                         << QByteArray() << false << "";
        // The version line goes to stderr while stdout stays empty, so a version here would mean
        // the two streams were mixed.
        QTest::newRow("version on the error output")
            << pick("echo 'Flutter 3.24.5' >&2", "echo Flutter 3.24.5 1>&2") << QByteArray() << false << "";
        QTest::newRow("no flutter installed") << QByteArray() << QByteArray() << false << "";
        // Both programs are installed with different versions, so 3.22.3 can come from fvm alone.
        // Its script prints nothing unless the first two arguments are "flutter" and "--version",
        // which checks the command line too.
        QTest::newRow("fvm with its arguments")
            << versionLine
            << pick(R"([ "$1 $2" = "flutter --version" ] && echo 'Flutter 3.22.3 • channel')",
                    R"(if "%1 %2"=="flutter --version" echo Flutter 3.22.3 • channel)")
            << true << "3.22.3";
        // A working flutter is present, yet nothing is found: asked for fvm, the function does not
        // fall back to flutter. That fallback is tested with the form's openFolder().
        QTest::newRow("no fvm installed") << versionLine << QByteArray() << true << "";
        // Windows takes the home folder from the account, whatever HOME says.
        QTest::newRow("runs in the user's home")
            << pick(R"sh([ "$(pwd)" = "$HOME" ] && echo 'Flutter 1.1.1')sh",
                    R"(if /i "%CD%"=="%USERPROFILE%" echo Flutter 1.1.1)")
            << QByteArray() << false << "1.1.1";
    }

    void installedVersion()
    {
        QFETCH(QByteArray, flutter);
        QFETCH(QByteArray, fvm);
        QFETCH(bool, useFVM);
        QFETCH(QString, version);
        // A null script means the program is not installed, which differs from a program that
        // prints nothing.
        if (!flutter.isNull())
            installScript("flutter", flutter);
        if (!fvm.isNull())
            installScript("fvm", fvm);
        const auto found = QCoro::waitFor(getInstalledFlutterVersion({.useFVM = useFVM}));
        // No version and an empty one compare equal here, so "" in the version column stands for
        // nothing found.
        QCOMPARE(found.value_or(QString()), version);
    }

    void installedVersion_hangingProgram_isEndedAtTheTimeLimit()
    {
        const QString marker = m_root.filePath("child");
        // The script starts a child of its own, so that ending the direct process is not enough to
        // pass.
        installScript("flutter", FakePrograms::hangingWithChild(marker));
        QElapsedTimer timer;
        timer.start();
        const auto found = QCoro::waitFor(getInstalledFlutterVersion({.timeLimit = 300ms}));

        QVERIFY(!found);
        // Far above the 300 ms limit, to leave room for a slow machine, but still finite, so
        // waiting for the program itself would fail.
        QVERIFY(timer.elapsed() < 10000);
        // Without this check the next one would pass trivially if the child had never run.
        QVERIFY(QFileInfo::exists(marker)); // the child was started
        // what the script started ends too
        QVERIFY(QTest::qWaitFor([&] { return !FakePrograms::childRuns(marker); }, 5000));
    }

    void openFolder_readsTheProjectFile_thenPubspec()
    {
        // The version and build number here contradict the pubspec.yaml that makeProject() writes,
        // 1.2.3+45, so the comparisons below show which file each value came from.
        const QString folder = makeProject("app", "build-type=ad-hoc\nflutter=3.24.5\napp-version=9.9.9\n"
                                                  "build-number=7\nflavor=prod\n");
        ProjectForm form;
        // Set before the folder is chosen, because a version in the project file is taken when it
        // is among the offered ones.
        form.values().setFlutterVersions(QStringList{"3.24.5", "3.22.3"});
        QSignalSpy changes(&form, &ProjectForm::changed);
        chooseFolder(form, folder);

        const StartFormValues &values = form.values();
        QCOMPARE(values.folder, std::optional(folder));
        QCOMPARE(values.selectedBuildType(), QStringLiteral("ad-hoc"));
        QCOMPARE(values.buildTypeText(), QStringLiteral("Ad-hoc"));
        QCOMPARE(values.selectedFlutterVersion(), std::optional<QString>("3.24.5"));
        QCOMPARE(values.flutterVersionSource, std::optional(FlutterVersionSource::tarnixFile));
        QCOMPARE(values.appVersion, QStringLiteral("1.2.3")); // pubspec.yaml wins
        QCOMPARE(values.buildNumber, QStringLiteral("45"));
        QCOMPARE(values.flavor, QStringLiteral("prod"));
        QCOMPARE(values.target, QStringLiteral("lib/main.dart"));
        QCOMPARE(m_platform->files->titles, QStringList{"Select a folder"});
        QVERIFY(m_platform->dialogs->requests.isEmpty());
        QVERIFY(m_platform->toasts->toasts.isEmpty());
        QVERIFY(changes.size() >= 2); // picking, then the folder's values
    }

    void openFolder_notAFlutterProject_asks_data()
    {
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<bool>("taken");
        // The first column is what the dialog returns and the second whether the folder is
        // adopted. An empty optional, a dialog closed without a choice, counts as a refusal.
        QTest::newRow("Cancel") << std::optional(false) << false;
        QTest::newRow("dialog closed") << std::optional<bool>() << false;
        QTest::newRow("Force") << std::optional(true) << true;
    }

    void openFolder_notAFlutterProject_asks()
    {
        QFETCH(std::optional<bool>, answer);
        QFETCH(bool, taken);
        // The last argument leaves out pubspec.yaml, which triggers the question. lib/main.dart is
        // still written, so a forced folder gets the default target.
        const QString folder = makeProject("plain", "mode=debug\n", false);
        ProjectForm form;
        m_platform->dialogs->setNextAnswer(answer);
        chooseFolder(form, folder);

        QCOMPARE(m_platform->dialogs->requests.size(), 1);
        const ConfirmationRequest &question = m_platform->dialogs->requests.first();
        QCOMPARE(question.title, QStringLiteral("Error"));
        QCOMPARE(question.content, QStringLiteral("The selected directory does not appear to be a flutter project"));
        QCOMPARE(question.cancelText, QStringLiteral("Cancel"));
        QCOMPARE(question.confirmText, QStringLiteral("Force"));
        QCOMPARE(form.values().folder.has_value(), taken);
        // "debug" comes from the project file and "release" is the form's default, so a refused
        // folder shows that its .tarnix left no trace in the form.
        QCOMPARE(form.values().selectedMode(), taken ? QStringLiteral("debug") : QStringLiteral("release"));
        QCOMPARE(form.values().target, taken ? QStringLiteral("lib/main.dart") : QString());
    }

    void openFolder_findsAFlutterVersion_data()
    {
        QTest::addColumn<bool>("fvm");
        QTest::addColumn<bool>("flutter");
        QTest::addColumn<QByteArray>("tarnix");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("source");
        // The rows walk down the order of sources: project file, fvm, flutter, then the offered
        // list. Each source has its own version number, so the result tells which one answered.
        QTest::newRow("fvm first") << true << true << QByteArray() << "3.22.3"
                                   << "FlutterVersionSource.fvm";
        QTest::newRow("then flutter") << false << true << QByteArray() << "3.19.6"
                                      << "FlutterVersionSource.regularFlutter";
        // With neither program installed, the first of the offered versions, 3.24.5, is used.
        QTest::newRow("then the newest offered") << false << false << QByteArray() << "3.24.5"
                                                 << "FlutterVersionSource.lastAvailableVersion";
        // 1.0.0 is not in the offered list, so the search goes on to fvm. Its 3.22.3 is not
        // offered either and is still taken: the list limits the project file, not the installed
        // programs.
        QTest::newRow("project file's version not offered")
            << true << false << QByteArray("flutter=1.0.0\n") << "3.22.3"
            << "FlutterVersionSource.fvm";
        QTest::newRow("project file's version") << true << true << QByteArray("flutter=3.24.4\n") << "3.24.4"
                                                << "FlutterVersionSource.tarnixFile";
    }

    void openFolder_findsAFlutterVersion()
    {
        QFETCH(bool, fvm);
        QFETCH(bool, flutter);
        QFETCH(QByteArray, tarnix);
        QFETCH(QString, version);
        QFETCH(QString, source);
        if (fvm)
            installScript("fvm", "echo 'Flutter 3.22.3 • channel stable'");
        if (flutter)
            installScript("flutter", "echo 'Flutter 3.19.6 • channel stable'");
        ProjectForm form;
        form.values().setFlutterVersions(QStringList{"3.24.5", "3.24.4"});
        // The data tag names the folder, so a .tarnix written for one row cannot be read by
        // another row that has none.
        chooseFolder(form, makeProject(QTest::currentDataTag(), tarnix));

        QCOMPARE(form.values().flutterVersionText(), version);
        QCOMPARE(form.values().selectedFlutterVersion(), std::optional(version));
        QCOMPARE(enumText(*form.values().flutterVersionSource), source);
    }

    void openFolder_secondFolder_keepsTheChosenVersion()
    {
        installScript("flutter", "echo 'Flutter 3.19.6'");
        ProjectForm form;
        chooseFolder(form, makeProject("first", {}));
        // The installed version changes between the two folders. Had the form asked again for the
        // second one, it would now show 3.22.0 instead of 3.19.6.
        installScript("flutter", "echo 'Flutter 3.22.0'");
        chooseFolder(form, makeProject("second", "flavor=dev\n"));

        QCOMPARE(form.values().folder, std::optional(m_root.filePath("second")));
        QCOMPARE(form.values().selectedFlutterVersion(), std::optional<QString>("3.19.6"));
        QCOMPARE(form.values().flavor, QStringLiteral("dev"));
    }

    void openFolder_target_defaultAndCheck_data()
    {
        QTest::addColumn<QByteArray>("tarnix");
        QTest::addColumn<bool>("hasMain");
        QTest::addColumn<QString>("target");
        QTest::newRow("default") << QByteArray() << true << "lib/main.dart";
        QTest::newRow("default missing") << QByteArray() << false << "";
        QTest::newRow("project file's target")
            << QByteArray("target=lib/main_dev.dart\n") << true << "lib/main_dev.dart";
        // A target named by the project file but absent gives an empty target. It is not replaced
        // by lib/main.dart, although that file exists in this row.
        QTest::newRow("project file's target missing") << QByteArray("target=lib/gone.dart\n") << true << "";
        // The path exists in the project but is a directory, so a plain existence check would
        // wrongly accept it.
        QTest::newRow("a folder is no target") << QByteArray("target=lib\n") << true << "";
    }

    void openFolder_target_defaultAndCheck()
    {
        QFETCH(QByteArray, tarnix);
        QFETCH(bool, hasMain);
        QFETCH(QString, target);
        const QString folder = makeProject(QTest::currentDataTag(), tarnix);
        writeFile(folder + "/lib/main_dev.dart", "void main() {}\n");
        // makeProject() always writes lib/main.dart, so the row without it has to remove it before
        // the folder is opened.
        if (!hasMain)
            QFile::remove(folder + "/lib/main.dart");
        ProjectForm form;
        chooseFolder(form, folder);
        QCOMPARE(form.values().target, target);
    }

    void openFolder_unreadableFiles_areReported_andTheRestIsRead()
    {
        // \xe9 is "é" in Latin-1; followed by a newline it is not valid UTF-8, so the project file
        // cannot be decoded.
        const QString folder = makeProject("broken", "flavor=caf\xe9\n");
        // Replaces the valid file with one whose bracket is never closed. It still exists, so the
        // folder counts as a Flutter project and no question is asked.
        writeFile(folder + "/pubspec.yaml", "version: [1.2.3+4\n");
        ProjectForm form;
        chooseFolder(form, folder);

        QCOMPARE(form.values().folder, std::optional(folder));
        QCOMPARE(form.values().target, QStringLiteral("lib/main.dart"));
        const auto &toasts = m_platform->toasts->toasts;
        // One toast per unreadable file, the project file's first. Neither failure stops the
        // folder from being taken.
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts.at(0).kind, Toast::Kind::error);
        QVERIFY2(toasts.at(0).message.startsWith("The .tarnix file could not be read: "),
                 qPrintable(toasts.at(0).message));
        QVERIFY2(toasts.at(1).message.startsWith("The pubspec.yaml file could not be read: yaml-cpp: error"),
                 qPrintable(toasts.at(1).message));
    }

    void openFolder_cancelled_changesNothing()
    {
        ProjectForm form;
        QSignalSpy changes(&form, &ProjectForm::changed);
        m_platform->files->setNextFolder(std::nullopt);
        QCoro::waitFor(form.openFolder());
        QVERIFY(!form.values().folder);
        QVERIFY(!form.picking());
        QCOMPARE(changes.size(), 2); // picking on, then off
    }

    void openFolder_whilePicking_isIgnored_andTheFormMayClose()
    {
        const QString folder = makeProject("slow", {});
        auto picker = std::make_shared<SlowFolderPicker>(folder);
        // Takes the place of the fake picker for this test; the local shared pointer keeps it
        // alive for the counts read after the form is gone.
        locator().registerSingleton<FilePicker>(picker);
        auto form = std::make_unique<ProjectForm>();
        // Runs as far as the picker's pause and returns a suspended task, so the form is picking
        // while the test goes on.
        auto first = form->openFolder();
        QVERIFY(form->picking());
        QCoro::waitFor(form->openFolder()); // ignored
        // Still 1: the second call ended without reaching the picker.
        QCOMPARE(picker->asked, 1);
        QCoro::waitFor(std::move(first));
        QCOMPARE(form->values().folder, std::optional(folder));

        auto closing = form->openFolder();
        // The suspended task outlives its form. When the picker answers, the task has to notice
        // this and end without touching the form's members.
        form.reset(); // the page closes while the picker is open
        QCoro::waitFor(std::move(closing));
        QCOMPARE(picker->asked, 2);
    }

    void pickTargetFile_takesFilesInsideTheFolder_data()
    {
        QTest::addColumn<QString>("picked"); // relative to the root; empty: cancelled
        QTest::addColumn<QString>("target");
        QTest::newRow("inside") << "project/lib/main_prod.dart"
                                << "lib/main_prod.dart";
        QTest::newRow("outside") << "elsewhere/main.dart"
                                 << "lib/main.dart";
        // "project2" begins with "project", so comparing the paths as bare strings would take this
        // file as inside the folder.
        QTest::newRow("folder name as a prefix") << "project2/lib/main.dart"
                                                 << "lib/main.dart";
        QTest::newRow("cancelled") << ""
                                   << "lib/main.dart";
    }

    void pickTargetFile_takesFilesInsideTheFolder()
    {
        QFETCH(QString, picked);
        QFETCH(QString, target);
        ProjectForm form;
        QCoro::waitFor(form.pickTargetFile()); // no folder yet: nothing to pick from
        QVERIFY(m_platform->files->fileStarts.isEmpty());

        const QString folder = makeProject("project", {});
        chooseFolder(form, folder);
        // The picked path is absolute, while the target the form keeps is relative to the project
        // folder, as the "inside" row shows.
        m_platform->files->setNextFile(picked.isEmpty() ? std::nullopt : std::optional(m_root.filePath(picked)));
        QCoro::waitFor(form.pickTargetFile());

        // The dialog opens at the current target. The single entry also confirms that the call
        // made before a folder was chosen asked nothing.
        QCOMPARE(m_platform->files->fileStarts, QStringList{folder + "/lib/main.dart"});
        QCOMPARE(m_platform->files->titles.last(), QStringLiteral("Select a file"));
        QCOMPARE(form.values().target, target);
        QVERIFY(!form.picking());
    }

    void writeTarnixFile_givesAMessageOnFailure()
    {
        const QString folder = makeProject("saved", {});
        ProjectForm form;
        chooseFolder(form, folder);
        // An empty optional means the file was written; a failure returns the text to show to the
        // user.
        QCOMPARE(form._writeTarnixFile(folder + "/.tarnix"), std::nullopt);
        // One below the lowest valid port, so the settings are refused with the field's name and
        // its own message inside the general one.
        form.values().tunnelPort = "0";
        QCOMPARE(form._writeTarnixFile(folder + "/.tarnix"),
                 std::optional<QString>("The .tarnix file could not be written: Tunnel port: Enter a port between 1 "
                                        "and 65535"));
        QVERIFY(
            form._writeTarnixFile(folder + "/missing/.tarnix")->startsWith("The .tarnix file could not be written: "));
    }
};

// The tests need an event loop for the coroutines but no windows, so they run without a display.
QTEST_GUILESS_MAIN(TestProjectForm)
#include "tst_project_form.moc"
