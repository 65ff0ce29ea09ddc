// What the command line makes of outside text and of its options' durations.

#include "cli/duration.h"
#include "cli/safe_text.h"

#include <QTest>

class TestCliText : public QObject {
    Q_OBJECT

private slots:
    void safeText_showsControlCharactersEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain, tab and line feed") << "a\tb\nc"
                                                  << "a\tb\nc";
        QTest::newRow("colour") << "\x1b[31mred\x1b[0m"
                                << "\\x1b[31mred\\x1b[0m";
        QTest::newRow("OSC 52 clipboard") << "\x1b]52;c;ZWNobyBoaQ==\x07"
                                          << "\\x1b]52;c;ZWNobyBoaQ==\\x07";
        QTest::newRow("OSC 8 link") << "\x1b]8;;http://x\x1b\\y"
                                    << "\\x1b]8;;http://x\\x1b\\y";
        QTest::newRow("C1 CSI") << QString(QChar(0x9b)) + "2J"
                                << "\\x9b2J";
        QTest::newRow("DEL and NUL") << QString("a\x7f") + QChar(0) + "b"
                                     << "a\\x7f\\x00b";
        QTest::newRow("inner carriage return") << "ok\rFAKE"
                                               << "ok\\rFAKE";
        QTest::newRow("line ends CR LF") << "one\r\ntwo\r"
                                         << "one\ntwo";
        QTest::newRow("non-ASCII") << "Größe ✓"
                                   << "Größe ✓";
    }

    void safeText_showsControlCharactersEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(safeText(text), shown);
    }

    void parseDuration_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds"); // -1: no duration
        QTest::newRow("seconds") << "90" << qint64(90);
        QTest::newRow("with unit") << "90s" << qint64(90);
        QTest::newRow("minutes") << "10m" << qint64(600);
        QTest::newRow("sum") << "1h30m" << qint64(5400);
        QTest::newRow("zero") << "0" << qint64(-1);
        QTest::newRow("word") << "soon" << qint64(-1);
        QTest::newRow("negative") << "-5" << qint64(-1);
        QTest::newRow("over a week") << "200h" << qint64(-1);
        QTest::newRow("bare number before a unit") << "5 1m" << qint64(-1);
    }

    void parseDuration()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        const auto parsed = ::parseDuration(text);
        QCOMPARE(parsed ? parsed->count() : qint64(-1), seconds);
    }
};

QTEST_GUILESS_MAIN(TestCliText)
#include "tst_cli_text.moc"
