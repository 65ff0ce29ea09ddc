// What may pass through Windows' cmd to a batch file, and which program found on
// the PATH is started directly. Pure rules: they run here on every system.

#include "commons/platform/cmd_rules.h"

#include <QTest>

// Checks three rules by tables of cases: which command line cmd is given for a batch file or why
// it is refused, which paths count as batch files, and which program found on the PATH may be
// started directly. Each rule is a plain function from texts to a result, so Windows paths are
// just strings here and no process is started. Each _data function fills the rows that the test of
// the same name fetches one at a time. A refusal is a text in the result, and the usable part of
// that result is then empty.
class TestCmdRules : public QObject {
    Q_OBJECT

private slots:
    void cmdCommandLine_refusesWordsCmdWouldChange_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("refusedFor");
        const QString flutter = "C:\\flutter\\bin\\flutter.bat";
        QTest::addRow("variable") << flutter << QStringList{"%USERPROFILE%"} << "holds %";
        // In cmd this slice stands for the last character of its own command line, which can be a
        // quote. That quote would close the quoting and let the ampersand start a second command.
        QTest::addRow("quote out of a slice") << flutter << QStringList{"a %CMDCMDLINE:~-1% & calc"} << "holds %";
        // No variable is named here, yet the word is refused: a percent sign is enough by itself.
        QTest::addRow("lone percent") << flutter << QStringList{"100%"} << "holds %";
        QTest::addRow("delayed variable") << flutter << QStringList{"!PATH!"} << "holds !";
        QTest::addRow("exclamation mark") << flutter << QStringList{"hello!"} << "holds !";
        QTest::addRow("quote") << flutter << QStringList{"a\" & calc & \""} << "holds \"";
        QTest::addRow("line feed") << flutter << QStringList{"a\ncalc"} << "line break";
        QTest::addRow("carriage return") << flutter << QStringList{"a\rcalc"} << "line break";
        QTest::addRow("null character") << flutter << QStringList{QString("a") + QChar(u'\0') + "b"}
                                        << "null character";
        // Before a closing quote, a backslash is read by many programs as escaping that quote,
        // which would run this word into the next one.
        QTest::addRow("trailing backslash") << flutter << QStringList{"C:\\p\\", "--version"} << "backslash";
        // The first word is harmless, so this row shows that the later ones are examined too.
        QTest::addRow("second word") << flutter << QStringList{"--version", "%x%"} << "holds %";
        QTest::addRow("script in a percent folder")
            << "C:\\%PATH%\\flutter.bat" << QStringList{"--version"} << "holds %";
        QTest::addRow("script in an exclamation folder")
            << "C:\\Users\\wow!\\flutter.bat" << QStringList{"--version"} << "holds !";
        // The limit of cmd is 8191 characters, which this single word exceeds even without the
        // script.
        QTest::addRow("longer than cmd reads") << flutter << QStringList{QString(8200, u'a')} << "longer than cmd's";
    }

    void cmdCommandLine_refusesWordsCmdWouldChange()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, arguments);
        QFETCH(QString, refusedFor);
        const CmdCommandLine line = cmdCommandLine(script, arguments);
        QVERIFY(line.arguments.isEmpty());
        QVERIFY2(line.refusal.startsWith("Cannot run " + script + " through cmd: "), qPrintable(line.refusal));
        QVERIFY2(line.refusal.contains(refusedFor), qPrintable(line.refusal));
    }

    void cmdCommandLine_quotesWhatCmdWouldSplitAndKeepsExpansionOff_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        // With /s cmd strips the first and the last quote after /c and keeps the rest, so what
        // runs is "C:\flutter\bin\flutter.bat" --version. The script is quoted even without a
        // space in it, while a plain word stays bare. /d skips the AutoRun commands and /v:off
        // turns off expansion by exclamation marks.
        QTest::addRow("plain words") << "C:\\flutter\\bin\\flutter.bat" << QStringList{"--version"}
                                     << "/d /v:off /s /c \"\"C:\\flutter\\bin\\flutter.bat\" --version\"";
        // Quoting is decided word by word: flutter stays bare, and only the word with the
        // ampersand gets quotes.
        QTest::addRow("ampersand in a project path")
            << "C:\\tools\\fvm.bat" << QStringList{"flutter", "--project=C:\\p\\a&b"}
            << "/d /v:off /s /c \"\"C:\\tools\\fvm.bat\" flutter \"--project=C:\\p\\a&b\"\"";
        QTest::addRow("spaces, brackets and carets")
            << "C:\\Program Files\\fvm\\fvm.cmd" << QStringList{"a b", "(x)", "^y", "|z", "<w>"}
            << "/d /v:off /s /c \"\"C:\\Program Files\\fvm\\fvm.cmd\" \"a b\" \"(x)\" \"^y\" \"|z\" \"<w>\"\"";
        QTest::addRow("inner backslashes")
            << "C:\\f.bat" << QStringList{"C:\\a b\\c"} << "/d /v:off /s /c \"\"C:\\f.bat\" \"C:\\a b\\c\"\"";
        // Without its quotes an empty word would vanish from the line. Of the three quotes at the
        // end, two are the word and the last closes the outer pair.
        QTest::addRow("empty word") << "C:\\f.bat" << QStringList{""} << "/d /v:off /s /c \"\"C:\\f.bat\" \"\"\"";
    }

    void cmdCommandLine_quotesWhatCmdWouldSplitAndKeepsExpansionOff()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        const CmdCommandLine line = cmdCommandLine(script, arguments);
        QCOMPARE(line.refusal, QString());
        QCOMPARE(line.arguments, expected);
    }

    void isBatchFile_knowsWhatWindowsHandsToCmd_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("batch");
        QTest::addRow("bat") << "C:\\flutter\\bin\\flutter.bat" << true;
        QTest::addRow("cmd in capitals") << "C:\\Git\\cmd\\GIT.CMD" << true;
        QTest::addRow("exe") << "C:\\Git\\cmd\\git.exe" << false;
        // Only the ending of the file itself counts, not that of a folder on the way.
        QTest::addRow("bat folder") << "C:\\x.bat\\flutter.exe" << false;
    }

    void isBatchFile_knowsWhatWindowsHandsToCmd()
    {
        QFETCH(QString, path);
        QFETCH(bool, batch);
        QCOMPARE(isBatchFile(path), batch);
    }

    void directProgram_acceptsOnlyAProgramFile_data()
    {
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("refused");
        QTest::addRow("git.exe") << "C:\\Program Files\\Git\\cmd\\git.exe"
                                 << "C:\\Program Files\\Git\\cmd\\git.exe" << false;
        QTest::addRow("GIT.EXE") << "C:\\Git\\GIT.EXE"
                                 << "C:\\Git\\GIT.EXE" << false;
        // An empty path means that nothing was found; the bare name is then kept and there is no
        // refusal.
        QTest::addRow("not found: left to the system") << ""
                                                       << "git" << false;
        QTest::addRow("git.cmd") << "C:\\p\\a&b\\git.cmd"
                                 << "" << true;
        QTest::addRow("git.bat") << "C:\\tools\\git.bat"
                                 << "" << true;
        // Refused although Windows can start a .com file without cmd: the rule admits .exe alone,
        // in capitals or not.
        QTest::addRow("git.com") << "C:\\tools\\git.com"
                                 << "" << true;
        QTest::addRow("git.vbs") << "C:\\tools\\git.vbs"
                                 << "" << true;
    }

    void directProgram_acceptsOnlyAProgramFile()
    {
        QFETCH(QString, found);
        QFETCH(QString, program);
        QFETCH(bool, refused);
        const ProgramOnPath git = directProgram("git", found);
        QCOMPARE(git.program, program);
        // The refusal repeats the path found, so that the user can see which file stood in the
        // way.
        if (refused)
            QCOMPARE(git.refusal, "Only git.exe is run; the git found on the PATH is " + found);
        else
            QCOMPARE(git.refusal, QString());
    }
};

QTEST_GUILESS_MAIN(TestCmdRules)
#include "tst_cmd_rules.moc"
