// Starting RustDesk with the connection details, through a stand-in program that
// records the arguments it was given: values from the service that RustDesk could
// read as options never reach it.

#include "builds/rustdesk_launcher.h"
#include "dev_log_capture.h"
#include "system_traits.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Runs the launcher once per data row against a shell script that stands in for the program, then
// checks what start() returned, what the script was given and what was logged. initTestCase()
// writes the script into a temporary folder, and init() clears the previous record, so a record
// found later belongs to the current row. Rows expected to start compare the full argument list;
// the others expect the refusal line in the log.
class TestRustdeskLauncher : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QString m_program;

    QStringList recordedArguments() const
    {
        // No record gives an empty list. Skipping empty parts drops the piece after the final line
        // break, and would drop an empty argument too.
        QFile record(m_program + ".args");
        if (!record.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the data rows as well.
        if (const QString why = SystemTraits::withoutShellScripts(); !why.isEmpty())
            QSKIP(qPrintable(why)); // the stand-in for RustDesk is a shell script
        m_program = m_folder.filePath("rustdesk-1.2.4-x86_64.exe");
        QFile script(m_program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Written whole, then moved into place, so that the test never reads half a record.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n");
        script.close();
        // Without the execute bit the system would not run the script.
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
    }

    void init() { QFile::remove(m_program + ".args"); }

    void start_passesPlainValues_andRefusesOptionsAndControlCharacters_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("started");
        QTest::newRow("plain") << "123456789"
                               << "Xy7-pass word" << true;
        // Only a dash at the front makes a value an option: one inside or at the end passes.
        QTest::newRow("dashes inside, non-ASCII") << "123-456"
                                                  << "pässwörd-" << true;
        QTest::newRow("id is an option") << "--help"
                                         << "pw" << false;
        QTest::newRow("password is an option") << "123456789"
                                               << "-p" << false;
        QTest::newRow("a lone dash") << "-"
                                     << "pw" << false;
        QTest::newRow("line break") << "123456789\n--relay"
                                    << "pw" << false;
        QTest::newRow("carriage return") << "123456789"
                                         << "pw\r" << false;
        QTest::newRow("tab") << "123456789"
                             << "p\tw" << false;
        // Joined from pieces because a plain C string would end at the NUL and leave just "pw";
        // this one has four characters.
        QTest::newRow("nul") << "123456789" << QString("pw") + QChar(0) + "x" << false;
        QTest::newRow("delete") << "123456789" << QString("pw") + QChar(0x7f) << false;
        QTest::newRow("next line (C1)") << QString("123") + QChar(0x85) << "pw" << false;
    }

    void start_passesPlainValues_andRefusesOptionsAndControlCharacters()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(bool, started);
        BuildConnectModel model;
        model.rustdeskId = id;
        model.rustdeskPassword = password;
        DevLogCapture log;

        QCOMPARE(RustdeskLauncher::start(model, "relay.tarnix.test", m_program), started);

        if (started) {
            // The script runs as a separate process, so its record can appear after start() has
            // returned.
            QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(m_program + ".args"); }, 10000));
            QCOMPARE(recordedArguments(),
                     (QStringList{"--connect", id, "--password", password, "--relay", "relay.tarnix.test"}));
        } else {
            QVERIFY2(log.contains("RustDesk not started: the ID or password from the service is not a plain value"),
                     qPrintable(log.joined()));
        }
        QVERIFY2(!log.contains(password), qPrintable(log.joined())); // a password never reaches the log
    }
};

QTEST_GUILESS_MAIN(TestRustdeskLauncher)
#include "tst_rustdesk_launcher.moc"
