// The build log's line store and the search through it.

#include "builds/log/log_line_store.h"
#include "builds/log/log_search.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Lines = QList<qsizetype>;

namespace {

// Each string goes in through its own append, so a test decides where the text is split. The store
// emits signals and so is a QObject, which cannot be copied; that is why it is handed back by
// pointer.
std::unique_ptr<LogLineStore> storeOf(const QStringList &pieces)
{
    auto store = std::make_unique<LogLineStore>();
    for (const QString &piece : pieces) {
        store->append(piece);
    }
    return store;
}

// Reads the store line by line through lineCount and line, the open last line included. An empty
// store therefore gives one empty string, not an empty list.
QStringList linesOf(const LogLineStore &store)
{
    QStringList lines;
    for (qsizetype index = 0; index < store.lineCount(); ++index) {
        lines.append(store.line(index));
    }
    return lines;
}

} // namespace

// The tests compare a store built from pieces with plain string lists. The search tests put a
// LogSearch on top of a store and check that it stays in step while the store changes.
class TestLogLineStore : public QObject {
    Q_OBJECT

private slots:
    // The number of lines is the number of line breaks plus one: text after the last break is an
    // open line, and when nothing follows that break the open line is empty.
    void pieces_becomeLines_anOpenLastLineContinues_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("nothing") << QStringList{} << QStringList{""};
        QTest::newRow("one open line") << QStringList{"abc"} << QStringList{"abc"};
        QTest::newRow("a closed line leaves an empty last one") << QStringList{"abc\n"} << QStringList{"abc", ""};
        QTest::newRow("pieces continue the open line")
            << QStringList{"ab", "c\nd", "", "e\n", "f"} << QStringList{"abc", "de", "f"};
        QTest::newRow("a piece of line breaks only") << QStringList{"a", "\n\n"} << QStringList{"a", "", ""};
        // The carriage return after "b" arrives one piece before its line feed, so it can be
        // recognised as part of the break only when the next piece comes. The one inside "c\rd"
        // has no line feed after it and stays in the line.
        QTest::newRow("carriage returns before breaks are not text")
            << QStringList{"a\r\nb\r", "\nc\rd"} << QStringList{"a", "b", "c\rd"};
        // The widest line, "the longest" with 11 bytes, neither continues an earlier piece nor
        // stays open, so the width has to be taken from lines in the middle of a piece too.
        QTest::newRow("the longest line inside a piece")
            << QStringList{"ab", "c\nthe longest\r\nx\n", "yz"} << QStringList{"abc", "the longest", "x", "yz"};
        QTest::newRow("text beyond ASCII") << QStringList{"é✓\n", "日本", "語 ❌"} << QStringList{"é✓", "日本語 ❌"};
    }
    void pieces_becomeLines_anOpenLastLineContinues()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, lines);
        const auto store = storeOf(pieces);
        QCOMPARE(linesOf(*store), lines);
        // The whole text keeps what the lines leave out: the carriage returns and the breaks come
        // back exactly as appended.
        QCOMPARE(store->text(), pieces.join(QString()));
        // Sizes are UTF-8 bytes, not characters: "é✓\n" is 2 + 3 + 1 = 6.
        QCOMPARE(store->textSize(), pieces.join(QString()).toUtf8().size());
        // The expected width is also in bytes and leaves out the line break and its carriage
        // return. For "日本語 ❌" it is 9 + 1 + 3 = 13.
        qsizetype longest = 0;
        for (const QString &line : lines) {
            longest = std::max(longest, line.toUtf8().size());
        }
        QCOMPARE(store->longestLineSize(), longest);
    }

    void takeFrom_movesTheWholeLog_andEmptiesTheOther()
    {
        // The receiver starts with text of its own, which must be gone afterwards and not be
        // joined with the new log.
        const auto shown = storeOf({"old\n"});
        const auto fetched = storeOf({"error: one\n", "two"});
        QSignalSpy reset(shown.get(), &LogLineStore::wasReset);
        shown->takeFrom(*fetched);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(linesOf(*shown), QStringList({"error: one", "two"}));
        // The error position has to come along with the text, as nothing is appended to the
        // receiver that could reveal it again.
        QCOMPARE(shown->firstErrorLine(), std::optional<qsizetype>(0));
        // The emptied store is in the state of a new one: a single empty line and no bytes.
        QCOMPARE(linesOf(*fetched), QStringList({""}));
        QCOMPARE(fetched->textSize(), 0);
        // Both go on as any store does.
        shown->append(u"\nthree");
        fetched->append(u"new");
        // "two" was still open when it was moved, so the appended break closes it rather than
        // adding an empty line.
        QCOMPARE(shown->text(), QStringLiteral("error: one\ntwo\nthree"));
        QCOMPARE(fetched->text(), QStringLiteral("new"));
    }

    // An empty last line counts as closed. That holds for an empty store as well, which stays
    // empty instead of gaining a line break.
    void endLine_closesAnOpenLineOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ended");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("open line") << "a\nb"
                                   << "a\nb\n";
        QTest::newRow("closed line") << "a\n"
                                     << "a\n";
    }

    void endLine_closesAnOpenLineOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, ended);
        const auto store = storeOf({text});
        store->endLine();
        QCOMPARE(store->text(), ended);
    }

    void append_reportsTheFirstLineThatChanged_andNothingForEmptyText()
    {
        LogLineStore store;
        QSignalSpy appended(&store, &LogLineStore::linesAppended);
        store.append(u"ab");
        store.append(u"c\nd\ne");
        store.append(u"");
        store.append(u"\n");
        store.append(u"f");
        const Lines firstChanged{appended.at(0).at(0).value<qsizetype>(), appended.at(1).at(0).value<qsizetype>(),
                                 appended.at(2).at(0).value<qsizetype>(), appended.at(3).at(0).value<qsizetype>()};
        // Five appends give four signals, as the empty piece sends none.
        QCOMPARE(appended.size(), 4);
        QCOMPARE(firstChanged, (Lines{0, 0, 2, 3}));
    }

    void reset_replacesEverything_errorAndWidthIncluded()
    {
        auto store = storeOf({"main.swift:1:2: error: bad\n", QString(300, u'x')});
        QSignalSpy reset(store.get(), &LogLineStore::wasReset);
        store->reset(u"Log file does not exist");
        QCOMPARE(reset.size(), 1);
        QCOMPARE(linesOf(*store), QStringList{"Log file does not exist"});
        QCOMPARE(store->firstErrorLine(), std::nullopt);
        // The new text is 23 ASCII characters and so 23 bytes, far below the old width of 300.
        QCOMPARE(store->longestLineSize(), 23);
    }

    // The start line belongs to the search in both directions, and the result is a line index, or
    // no value when nothing matches.
    void find_ignoresCase_inBothDirections_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<std::optional<qsizetype>>("found");
        // Lines: 0 "Compiling Runner", 1 "ééé warning: Unused", 2 "", 3 "Linking RUNNER", 4 "Ünïcode done"
        QTest::newRow("forwards from the start") << "runner" << qsizetype(0) << false << std::optional<qsizetype>(0);
        QTest::newRow("forwards skips earlier lines")
            << "runner" << qsizetype(1) << false << std::optional<qsizetype>(3);
        QTest::newRow("forwards past the last match")
            << "runner" << qsizetype(4) << false << std::optional<qsizetype>();
        // The three é before the match take six bytes but three characters, so a mix-up of byte
        // and character offsets could show here.
        QTest::newRow("after multi-byte text on the line")
            << "WARNING" << qsizetype(0) << false << std::optional<qsizetype>(1);
        QTest::newRow("backwards includes the line itself")
            << "runner" << qsizetype(3) << true << std::optional<qsizetype>(3);
        QTest::newRow("backwards skips later lines") << "runner" << qsizetype(2) << true << std::optional<qsizetype>(0);
        QTest::newRow("backwards never takes the next line's start")
            << "compiling" << qsizetype(0) << true << std::optional<qsizetype>(0);
        QTest::newRow("backwards from the first line, longer needle")
            << "Compiling Runner and more" << qsizetype(0) << true << std::optional<qsizetype>();
        QTest::newRow("across a line break never")
            << "runner\nlinking" << qsizetype(0) << false << std::optional<qsizetype>();
        // Ignoring case covers letters outside ASCII: "ÜNÏCODE" finds "Ünïcode" on the open last
        // line.
        QTest::newRow("beyond ASCII, folded") << "ÜNÏCODE" << qsizetype(0) << false << std::optional<qsizetype>(4);
        QTest::newRow("beyond ASCII, backwards") << "ÉÉ" << qsizetype(4) << true << std::optional<qsizetype>(1);
        QTest::newRow("empty needle") << "" << qsizetype(0) << false << std::optional<qsizetype>();
        // The text has five lines, so 5 is one past the last index. It gives no match and does not
        // wrap to the start.
        QTest::newRow("start out of range") << "runner" << qsizetype(5) << false << std::optional<qsizetype>();
    }
    void find_ignoresCase_inBothDirections()
    {
        QFETCH(QString, needle);
        QFETCH(qsizetype, from);
        QFETCH(bool, backwards);
        QFETCH(std::optional<qsizetype>, found);
        const auto store = storeOf({"Compiling Runner\nééé warning: Unused\n\nLinking RUNNER\nÜnïcode done"});
        QCOMPARE(store->find(needle, from, backwards), found);
    }

    void aLogOfManyMegabytes_readsAndSearchesTheSameAcrossItsBlocks()
    {
        // Pieces of 100 lines, over two megabytes in all, with a match every 7919 lines.
        LogLineStore store;
        QStringList expected;
        for (int piece = 0; piece < 500; ++piece) {
            QString text;
            for (int index = piece * 100; index < (piece + 1) * 100; ++index) {
                // The index is padded to six characters, so an ordinary line is 45 bytes plus its
                // break. 50000 of them make about 2.3 million bytes, above the 2097152 checked
                // below.
                const QString line = QStringLiteral("%1 %2 of a long log, ünïcode included")
                                         .arg(index % 7919 == 0 ? QStringLiteral("Needle") : QStringLiteral("line"))
                                         .arg(index, 6);
                expected.append(line);
                text += line + u'\n';
            }
            store.append(text);
        }
        // The last piece ends with a break, which leaves an empty open line at index 50000. It
        // also gives the joined text its final break.
        expected.append(QString());
        QVERIFY(store.textSize() > 2 * 1024 * 1024);
        QCOMPARE(linesOf(store), expected);
        QCOMPARE(store.text(), expected.join(u'\n'));
        // The matches are at 0, 7919, 15838, 23757, 31676, 39595 and 47514; the next multiple,
        // 55433, is past the end.
        QCOMPARE(store.countMatchingLines(QStringLiteral("NEEDLE")), 7);
        // Starting one line after the match at 7919 must lead to the next, 2 × 7919 = 15838.
        QCOMPARE(store.find(QStringLiteral("needle"), 7920), std::optional<qsizetype>(15838));
        // One line before the match at 47514 the search goes back to 39595, while the next check
        // starts on the match and stays there.
        QCOMPARE(store.find(QStringLiteral("needle"), 47513, true), std::optional<qsizetype>(39595));
        QCOMPARE(store.find(QStringLiteral("needle"), 47514, true), std::optional<qsizetype>(47514));
        QCOMPARE(store.find(QStringLiteral("ünïcode included"), 49999, true), std::optional<qsizetype>(49999));
    }

    void countMatchingLines_countsLinesNotOccurrences_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<qsizetype>("to");
        QTest::addColumn<qsizetype>("count");
        // Lines: 0 "warning warning", 1 "ok", 2 "WARNING", 3 "warn", 4 "Warning" (open)
        QTest::newRow("whole log") << "warning" << qsizetype(0) << qsizetype(5) << qsizetype(3);
        QTest::newRow("a range") << "warning" << qsizetype(1) << qsizetype(3) << qsizetype(1);
        QTest::newRow("empty range") << "warning" << qsizetype(2) << qsizetype(2) << qsizetype(0);
        QTest::newRow("a prefix of the needle") << "warnings" << qsizetype(0) << qsizetype(5) << qsizetype(0);
    }
    void countMatchingLines_countsLinesNotOccurrences()
    {
        QFETCH(QString, needle);
        QFETCH(qsizetype, from);
        QFETCH(qsizetype, to);
        QFETCH(qsizetype, count);
        const auto store = storeOf({"warning warning\nok\nWARNING\nwarn\nWarning"});
        QCOMPARE(store->countMatchingLines(needle, from, to), count);
        // Without a range the count covers the whole log with its open last line, so it is
        // compared where the row's range does the same.
        if (from == 0 && to == store->lineCount()) {
            QCOMPARE(store->countMatchingLines(needle), count);
        }
    }

    // A line counts as an error by its form, not by the word alone. The rows with a value show the
    // accepted forms, and those with none show near misses.
    void firstErrorLine_knowsCompilerAndXcodeErrors_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<std::optional<qsizetype>>("line");
        const auto none = std::optional<qsizetype>();
        QTest::newRow("clang") << QStringList{"ok\n", "/src/ios/Runner/main.m:12:5: error: use of undeclared\n"}
                               << std::optional<qsizetype>(1);
        QTest::newRow("swift fatal") << QStringList{"AppDelegate.swift:3:8: fatal error: no such module\n"}
                                     << std::optional<qsizetype>(0);
        QTest::newRow("dart") << QStringList{"a\nb\nlib/main.dart:10:3: Error: Expected ';' after this.\n"}
                              << std::optional<qsizetype>(2);
        QTest::newRow("xcpretty mark") << QStringList{"▸ Compiling\n", "❌  ld: library not found\n"}
                                       << std::optional<qsizetype>(1);
        QTest::newRow("xcodebuild summary") << QStringList{"\n** BUILD FAILED **\n"} << std::optional<qsizetype>(1);
        QTest::newRow("Error: at line start")
            << QStringList{"x\nError: No pubspec.yaml file found.\n"} << std::optional<qsizetype>(1);
        QTest::newRow("the first of several")
            << QStringList{"a.c:1:1: error: x\nb.c:2:2: error: y\n"} << std::optional<qsizetype>(0);
        // Neither piece holds the whole pattern. The open line must be looked at again once "or:
        // x" completes it.
        QTest::newRow("split across pieces")
            << QStringList{"ok\na.c:1:1: err", "or: x\nmore\n"} << std::optional<qsizetype>(1);
        QTest::newRow("the open last line") << QStringList{"ok\n** BUILD FAILED **"} << std::optional<qsizetype>(1);
        QTest::newRow("a mark alone") << QStringList{"❌"} << std::optional<qsizetype>(0);
        // One closing asterisk is missing, so the summary is not recognised; with the full text,
        // as in the row above it, an open line is enough.
        QTest::newRow("a summary cut short") << QStringList{"** BUILD FAILED *"} << none;
        QTest::newRow("warnings") << QStringList{"a.swift:1:2: warning: unused\n"} << none;
        QTest::newRow("error counts") << QStringList{"0 errors, 2 warnings\n"} << none;
        QTest::newRow("files named error") << QStringList{"Compiling error.swift\nerror_view.dart:1:1: note\n"} << none;
        // "Error:" counts at the start of a line, but not after other words.
        QTest::newRow("Error: inside a line") << QStringList{"Retrying after Error: timeout\n"} << none;
        QTest::newRow("success") << QStringList{"** BUILD SUCCEEDED **\n"} << none;
    }
    void firstErrorLine_knowsCompilerAndXcodeErrors()
    {
        QFETCH(QStringList, pieces);
        QFETCH(std::optional<qsizetype>, line);
        QCOMPARE(storeOf(pieces)->firstErrorLine(), line);
    }

    void saveTo_writesTheTextAsUtf8_orSaysWhyNot()
    {
        QTemporaryDir folder;
        // The carriage return and the missing final break must both reach the file unchanged, so
        // the file is compared as bytes.
        const auto store = storeOf({"é line\r\n", "last ✓"});
        QString error;
        const QString path = folder.filePath("build.log");
        QVERIFY(store->saveTo(path, &error));
        QVERIFY(error.isEmpty());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QString("é line\r\nlast ✓").toUtf8());

        // Saving does not create missing folders: it returns false and puts a reason in the
        // string, which the successful save left empty.
        QVERIFY(!store->saveTo(folder.filePath("missing/build.log"), &error));
        QVERIFY(!error.isEmpty());
    }

    void search_startsAtTheGivenLine_andWrapsBothWays()
    {
        const auto store = storeOf({"hit 0\nmiss\nhit 2\nmiss\nhit 4\n"});
        LogSearch search(*store);
        QSignalSpy changed(&search, &LogSearch::changed);
        search.setNeedle(QStringLiteral("HIT"), 3);
        QCOMPARE(search.currentLine(), std::optional<qsizetype>(4));
        QCOMPARE(search.matchCount(), 3);
        search.next();
        QCOMPARE(search.currentLine(), std::optional<qsizetype>(0));
        search.previous();
        QCOMPARE(search.currentLine(), std::optional<qsizetype>(4));
        search.previous();
        QCOMPARE(search.currentLine(), std::optional<qsizetype>(2));
        // One signal for the new needle and one for each of the three moves.
        QCOMPARE(changed.size(), 4);

        search.setNeedle(QStringLiteral("absent"), 0);
        QCOMPARE(search.currentLine(), std::nullopt);
        QCOMPARE(search.matchCount(), 0);
        // Without a match there is nothing to wrap to, so moving leaves the current line unset.
        search.next();
        QCOMPARE(search.currentLine(), std::nullopt);
    }

    void search_countFollowsTheGrowingLog_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("a match completed by a later piece") << QStringList{"er", "ror\n"} << qsizetype(1);
        // Three appends touch the first line, which matches from the start. It must count once,
        // not once per append.
        QTest::newRow("the open line counted once it closes") << QStringList{"error", " more", "\nok"} << qsizetype(1);
        QTest::newRow("one line per piece") << QStringList{"error\n", "error\n", "ok\n", "ERROR"} << qsizetype(3);
        QTest::newRow("two matches on one line") << QStringList{"error error\n"} << qsizetype(1);
    }
    void search_countFollowsTheGrowingLog()
    {
        QFETCH(QStringList, pieces);
        QFETCH(qsizetype, count);
        LogLineStore store;
        // The search is attached and given its needle while the store is empty, so its count can
        // come only from following the appends.
        LogSearch search(store);
        search.setNeedle(QStringLiteral("error"));
        for (const QString &piece : pieces) {
            store.append(piece);
        }
        QCOMPARE(search.matchCount(), count);
        // The count kept while the log grew must equal one made afresh over the finished text.
        QCOMPARE(search.matchCount(), store.countMatchingLines(QStringLiteral("error")));
    }

    void search_afterReset_countsTheNewText_andHasNoCurrentLine()
    {
        const auto store = storeOf({"error\nerror\n"});
        LogSearch search(*store);
        search.setNeedle(QStringLiteral("error"));
        QCOMPARE(search.currentLine(), std::optional<qsizetype>(0));
        store->reset(u"ok\nerror");
        QCOMPARE(search.matchCount(), 1);
        QCOMPARE(search.currentLine(), std::nullopt);
    }
};

// Runs the tests with a core application, which gives an event loop without needing a display.
QTEST_GUILESS_MAIN(TestLogLineStore)
#include "tst_log_line_store.moc"
