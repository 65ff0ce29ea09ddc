// tarnix on a terminal of its own, typed at as a person types: the questions it
// asks, Ctrl-C and "no" at them, and what it shows a terminal only (passwords, the
// IPA's signed address with its QR code).

#include "local_service.h"
#include "project_fixture.h"
#include "service_probe.h"
#include "tarnix_run.h"
#include "terminal_run.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

// Drives tarnix on a terminal: waits for a prompt, types keys, and checks the screen, the exit
// code and what the service then lists. All tests share one service, whose token and first
// application initTestCase fetches before anything else runs. Tests of a question compare the
// number of builds before and after, so they need no knowledge of what the service already holds.
// Where plain output is wanted, such as a build's key, the command runs without a terminal
// instead.
class TestTarnixTerminal : public QObject {
    Q_OBJECT

private:
    LocalService m_service{{"--speed", "50"}};
    QString m_token;
    QString m_application;

    std::unique_ptr<TerminalRun> onTerminal(const QStringList &arguments) const
    {
        return std::make_unique<TerminalRun>(arguments, m_service.address(), m_token);
    }

    qsizetype buildCount() const
    {
        return ServiceProbe::get(m_service.address(), "/api/v1/builds/", m_token).array().size();
    }

    // Returns the first match in the order the service lists its builds, or an empty string if
    // there is none, which the caller has to check.
    QString firstBuildWith(const QString &type, const QString &statusCode) const
    {
        for (const QJsonValue &build : ServiceProbe::get(m_service.address(), "/api/v1/builds/", m_token).array()) {
            if (build["build_type"].toString() == type && build["status_code"].toString() == statusCode)
                return build["key"].toString();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        m_token = ServiceProbe::demoToken(m_service.address());
        QVERIFY(!m_token.isEmpty());
        m_application =
            ServiceProbe::get(m_service.address(), "/api/v1/applications/", m_token).array().first()["key"].toString();
    }

    // Each question, left with Ctrl-C or answered no: nothing is started.
    void question_leftOrDeclined_startsNothing_data()
    {
        QTest::addColumn<bool>("flutterProject");
        QTest::addColumn<QByteArray>("prompt");
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<int>("exitCode");
        // \x03 is the byte a terminal sends for Ctrl-C, and 130 is 128 plus 2, the number of
        // SIGINT.
        QTest::newRow("build type, Ctrl-C") << true << QByteArray("Build type (") << QByteArray("\x03") << 130;
        QTest::newRow("not a Flutter project, Ctrl-C") << false << QByteArray("[y/N] ") << QByteArray("\x03") << 130;
        QTest::newRow("not a Flutter project, no") << false << QByteArray("[y/N] ") << QByteArray("n\r") << 6;
        // Enter alone takes the default, the capital N of [y/N], and so ends with the same code as
        // a typed no.
        QTest::newRow("not a Flutter project, Enter") << false << QByteArray("[y/N] ") << QByteArray("\r") << 6;
    }

    void question_leftOrDeclined_startsNothing()
    {
        QFETCH(bool, flutterProject);
        QFETCH(QByteArray, prompt);
        QFETCH(QByteArray, keys);
        QFETCH(int, exitCode);
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("lib/main.dart"), ProjectFixture::text(200));
        QStringList arguments{"build", project.folder(), "--app", m_application, "--flutter", "3.24.5"};
        // Each project leaves one question open. With a pubspec.yaml only the build type is
        // missing; without one the type is given, so the command asks about the project itself.
        if (flutterProject)
            ProjectFixture::writeFile(project.inProject("pubspec.yaml"), "name: demo_app\nversion: 1.2.3+7\n");
        else
            arguments << "--type"
                      << "development";
        // Counted before the command starts, as the baseline for the comparison after it.
        const qsizetype builds = buildCount();
        const auto run = onTerminal(arguments);
        QVERIFY2(run->waitFor(prompt), run->screen().constData());
        run->type(keys);
        QVERIFY2(run->finishes(), run->screen().constData());
        QCOMPARE(run->exitCode(), exitCode);
        QCOMPARE(buildCount(), builds);
        // A declined build must not leave an archive behind in the user's project either.
        QVERIFY(!QFileInfo::exists(project.inProject(".app.zip")));
    }

    void buildTypePrompt_blankAnswer_isAskedAgain()
    {
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("pubspec.yaml"), "name: demo_app\nversion: 1.2.3+7\n");
        const qsizetype builds = buildCount();
        const auto run = onTerminal({"build", project.folder(), "--app", m_application, "--flutter", "3.24.5"});
        QVERIFY2(run->waitFor("Build type ("), run->screen().constData());
        run->type("\r");
        // The screen keeps what was shown before, so the first prompt is still on it. Waiting for
        // the text alone would succeed at once; only a count of 2 proves that the question came
        // again.
        QVERIFY2(QTest::qWaitFor([&] { return run->screen().count("Build type (") == 2; }, 10000),
                 run->screen().constData());
        run->type("\x03");
        QVERIFY(run->finishes());
        QCOMPARE(run->exitCode(), 130);
        QCOMPARE(buildCount(), builds);
    }

    void connect_onATerminal_showsThePasswords()
    {
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject("pubspec.yaml"), "name: demo_app\nversion: 1.2.3+7\n");
        ProjectFixture::writeFile(project.inProject("lib/main.dart"), "void main() {}\n");
        // Run off a terminal, so that standard output can be read as the key.
        TarnixRun start({"build", project.folder(), "--type", "configuration", "--flutter", "3.24.5"},
                        m_service.address(), m_token);
        QVERIFY(start.finishes(30000));
        const QString key = QString::fromUtf8(start.out).trimmed();
        const auto run = onTerminal({"connect", key});
        QVERIFY(run->finishes());
        QCOMPARE(run->exitCode(), 0);
        // Each answer of the service has passwords of its own: they are looked for, not compared.
        const QString screen = QString::fromUtf8(run->screen());
        // A terminal ends lines with \r\n, hence the optional \r. \S+ must reach the line end, so
        // the note used off a terminal, which contains spaces, cannot match.
        QVERIFY2(screen.contains(QRegularExpression("RustDesk password: \\S+\r?\n")), qPrintable(screen));
        // The leading line break keeps the RustDesk line from matching here as well.
        QVERIFY(screen.contains(QRegularExpression("\npassword: \\S+\r?\n")));
        QVERIFY(!screen.contains("printed on a terminal only"));
        // Only tidies up: the result is not checked, and the temporary lives until finishes
        // returns.
        TarnixRun({"stop", key}, m_service.address(), m_token).finishes(30000);
    }

    void ipa_onATerminal_printsTheAddressAndItsCode()
    {
        // No test here starts an Ad Hoc build that goes through, so this relies on one the service
        // already lists.
        const QString key = firstBuildWith("Ad Hoc", "succeeded");
        QVERIFY(!key.isEmpty());
        const auto run = onTerminal({"ipa", key});
        QVERIFY(run->finishes());
        QCOMPARE(run->exitCode(), 0);
        QVERIFY2(run->screen().contains(m_service.address().toUtf8() + "/media/ipa/"), run->screen().constData());
        QVERIFY(run->screen().contains("\x1b[30;47m")); // the code, dark on light
    }
};

// Makes a main without a GUI application. The moc file has to be included after it because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestTarnixTerminal)
#include "tst_tarnix_terminal.moc"
