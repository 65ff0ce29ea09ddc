// The build log console: following, search, saving, the jump to the first
// error and copying, on the offscreen platform.

#include "builds/log/log_line_store.h"
#include "builds/views/log_console.h"
#include "builds/views/log_view.h"
#include "commons/widgets/accessibility.h"
#include "fake_platform.h"
#include "screenshots.h"
#include "styles/theme.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Covers `from` up to but not including `to`. When a text starts at 0, the number in each line
// equals its index in the store, which lets the tests name lines by number; a special line put in
// between takes the place of the number left out.
QString numberedLines(int from, int to)
{
    QString text;
    for (int index = from; index < to; ++index) {
        text += QStringLiteral("line %1 of the build\n").arg(index);
    }
    return text;
}

// A shown console over a store, with the frame of appends already taken.
struct ShownConsole {
    // Returns once the first text is on screen, so a spy made afterwards counts just the refreshes
    // the test itself causes.
    explicit ShownConsole(const QString &text)
    {
        // Watched from the start: on a busy machine the frame may come while the window is exposed.
        QSignalSpy refreshed(console.view(), &LogView::refreshed);
        store.append(text);
        console.resize(800, console.height());
        console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console));
        // The refresh may have come while the window was being exposed; waiting regardless would
        // then time out.
        QVERIFY(!refreshed.isEmpty() || refreshed.wait(1000));
    }
    // Waits for the pending appends to be shown.
    void settle()
    {
        // The spy is made after the append, which works because the refresh comes later from the
        // event loop. Call it straight after appending: with nothing pending, or with the refresh
        // already taken, it fails after a second.
        QSignalSpy refreshed(console.view(), &LogView::refreshed);
        QVERIFY(refreshed.wait(1000));
    }
    QScrollBar *scrollBar() const { return console.view()->verticalScrollBar(); }
    // A name that no button has gives null, so the object names used in the tests have to match
    // those set in the console.
    QToolButton *button(const char *name) const { return console.findChild<QToolButton *>(QLatin1String(name)); }
    bool lineInSight(qsizetype line) const
    {
        const qsizetype first = console.view()->firstVisibleLine();
        const int lineHeight = console.view()->fontMetrics().lineSpacing();
        return first <= line && line < first + console.view()->viewport()->height() / lineHeight;
    }

    // Has to stay above `console`, which takes a reference to it: members are built in this order
    // and destroyed in reverse, so the store outlives the console.
    LogLineStore store;
    LogConsole console{store};
};

} // namespace

// Each test shows a console of its own, but the fake platform is shared by all and nothing resets
// it in between, so tests that look at toasts or the clipboard clear them first.
class TestLogConsole : public QObject {
    Q_OBJECT

private:
    FakePlatform m_platform;

private slots:
    void initTestCase()
    {
        // Done once, before any console exists, so that each is built with the theme and can be
        // found through the accessibility interfaces.
        Theme::apply(*qApp);
        installAccessibility();
    }

    void appendsOfAFrame_areShownOnce_atTheEndWhileFollowing()
    {
        ShownConsole shown(numberedLines(0, 10));
        QSignalSpy refreshed(shown.console.view(), &LogView::refreshed);
        // The loop does not return to the event loop, so 2000 appends pile up and have to be shown
        // by a single refresh.
        for (int index = 10; index < 2010; ++index) {
            shown.store.append(numberedLines(index, index + 1));
        }
        QVERIFY(refreshed.wait(1000));
        // Leaves time for a second refresh to turn up; without the pause the count of one would be
        // checked too early to mean much.
        QTest::qWait(50);
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(shown.scrollBar()->value(), shown.scrollBar()->maximum());
        QVERIFY(shown.lineInSight(2009));
    }

    void scrollingUp_stopsFollowing_theEndOrTheButtonResumesIt()
    {
        ShownConsole shown(numberedLines(0, 500));
        QToolButton *follow = shown.button("followButton");
        QVERIFY(follow->isChecked());

        // Two notches of the wheel, at 120 units each; a positive value turns it away from the
        // user and scrolls up. It is sent to the viewport because that is where a scroll area gets
        // its wheel events.
        QWheelEvent up({10, 10}, shown.console.view()->viewport()->mapToGlobal(QPoint(10, 10)), {}, {0, 240},
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(shown.console.view()->viewport(), &up);
        QVERIFY(!follow->isChecked());
        const int position = shown.scrollBar()->value();
        QVERIFY(position < shown.scrollBar()->maximum());

        // With following off, a hundred new lines make the range longer but must not move what the
        // reader is looking at.
        shown.store.append(numberedLines(500, 600));
        shown.settle();
        QCOMPARE(shown.scrollBar()->value(), position);
        QVERIFY(!follow->isChecked());

        // Turning following on jumps to the end at once, without waiting for the next append.
        follow->click();
        QVERIFY(follow->isChecked());
        QCOMPARE(shown.scrollBar()->value(), shown.scrollBar()->maximum());
        shown.store.append(numberedLines(600, 700));
        shown.settle();
        QCOMPARE(shown.scrollBar()->value(), shown.scrollBar()->maximum());

        follow->click();
        QVERIFY(!follow->isChecked());
        // The bar is already at its maximum, and setting an unchanged value emits no signal. Going
        // to the top first makes the return to the end a real movement, which switches following
        // back on.
        shown.scrollBar()->setValue(0);
        shown.scrollBar()->setValue(shown.scrollBar()->maximum());
        QVERIFY(follow->isChecked());
    }

    void search_countsMatchingLines_nextScrollsThere_escapeCloses()
    {
        // The two matches stand at indexes 100 and 600, in the places of the numbers left out, and
        // differ in case.
        ShownConsole shown(numberedLines(0, 100) + QStringLiteral("a NEEDLE\n") + numberedLines(101, 600)
                           + QStringLiteral("needle again\n") + numberedLines(601, 900));
        // The console follows the end after being shown; the search is to start from the top, so
        // that the first match is the one at 100.
        shown.scrollBar()->setValue(0);

        QTest::keyClick(shown.console.view(), Qt::Key_F, Qt::ControlModifier);
        auto *input = shown.console.findChild<QLineEdit *>(QStringLiteral("searchInput"));
        QVERIFY(input->isVisible());
        QVERIFY(input->hasFocus());
        QTest::keyClicks(input, QStringLiteral("needle"));
        QCOMPARE(shown.console.findChild<QLabel *>(QStringLiteral("matchCountLabel"))->text(),
                 QStringLiteral("2 matching lines"));
        // Typing alone already scrolls to the first match, before Return is pressed.
        QVERIFY(shown.lineInSight(100));

        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(shown.lineInSight(600));
        // The second match was the last one, so next wraps round to the first, and previous then
        // wraps back to the second.
        shown.button("nextMatchButton")->click();
        QVERIFY(shown.lineInSight(100));
        shown.button("previousMatchButton")->click();
        QVERIFY(shown.lineInSight(600));

        // An open search takes in lines that arrive later, and the count follows once they are
        // shown.
        shown.store.append(QStringLiteral("the last needle"));
        shown.settle();
        QCOMPARE(shown.console.findChild<QLabel *>(QStringLiteral("matchCountLabel"))->text(),
                 QStringLiteral("3 matching lines"));

        QTest::keyClick(input, Qt::Key_Escape);
        QVERIFY(!input->isVisible());
        // Closing also clears the search text, not just the field's visibility.
        QVERIFY(input->text().isEmpty());
    }

    void saveLog_writesThePickedFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("written");
        // The empty name stands for a cancelled dialog. The third row names a folder that was not
        // created, so the file cannot be opened for writing.
        QTest::newRow("picked") << "saved.log" << true;
        QTest::newRow("cancelled") << "" << false;
        QTest::newRow("folder missing") << "missing/saved.log" << false;
    }
    void saveLog_writesThePickedFile()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, written);
        QTemporaryDir folder;
        m_platform.toasts->toasts.clear();
        const QString path = folder.filePath(fileName);
        // Set before the click, since this answer stands in for the user's choice in the save
        // dialog.
        m_platform.files->setNextSaveFile(fileName.isEmpty() ? std::nullopt : std::optional(path));
        ShownConsole shown(QStringLiteral("Compiling ✓\nDone"));

        shown.button("saveLogButton")->click();
        if (fileName.isEmpty()) {
            // A toast that should not come cannot be waited for, so the test gives it a short
            // while to appear. Cancelling is neither a success nor an error.
            QTest::qWait(50);
            QVERIFY(m_platform.toasts->toasts.isEmpty());
            return;
        }
        QTRY_COMPARE(m_platform.toasts->toasts.size(), 1);
        const Toast toast = m_platform.toasts->toasts.constFirst();
        QCOMPARE(toast.kind, written ? Toast::Kind::success : Toast::Kind::error);
        QFile saved(path);
        // Expected to fail in the row with the missing folder: no file may exist there after the
        // error toast.
        QCOMPARE(saved.open(QIODevice::ReadOnly), written);
        if (written) {
            // Compared as bytes: the check mark has to be written as UTF-8, and no line break may
            // be added after "Done", which had none.
            QCOMPARE(saved.readAll(), QStringLiteral("Compiling ✓\nDone").toUtf8());
        }
    }

    void firstError_showsTheButton_whichScrollsThere()
    {
        ShownConsole shown(numberedLines(0, 300));
        QToolButton *jump = shown.button("firstErrorButton");
        QVERIFY(jump->isHidden());
        shown.store.append(QStringLiteral("ios/Runner/AppDelegate.swift:4:9: error: cannot find 'x'\n")
                           + numberedLines(301, 2000));
        shown.settle();
        QVERIFY(!jump->isHidden());
        // The console was following, so it is now at the end, far below the error.
        QVERIFY(!shown.lineInSight(300));

        jump->click();
        QVERIFY(shown.lineInSight(300));
        // Following has to be off after the jump, or the next append would carry the reader away
        // from the error.
        QVERIFY(!shown.button("followButton")->isChecked());
        keepScreenshot(&shown.console, QStringLiteral("log_console_error"));
    }

    void selection_copiesAcrossLines_andAll()
    {
        m_platform.clipboard->copied.clear();
        ShownConsole shown(QStringLiteral("first line\nsecond line\nthird"));
        shown.scrollBar()->setValue(0);
        QWidget *viewport = shown.console.view()->viewport();
        const int lineHeight = shown.console.view()->fontMetrics().lineSpacing();
        // Measured on the text: where no fixed-width face is installed (Wine), the
        // console's falls back to one of varying widths.
        const QFontMetricsF metrics(shown.console.view()->font());
        // Half a line height down is the middle of the first row, one and a half the middle of the
        // second. This holds only with the log scrolled to the top.
        const QPointF from(8 + metrics.horizontalAdvance(QStringLiteral("fir")), lineHeight * 0.5);
        const QPointF to(8 + metrics.horizontalAdvance(QStringLiteral("sec")), lineHeight * 1.5);
        // From inside "first" (after "fir") to inside "second" (after "sec").
        QTest::mousePress(viewport, Qt::LeftButton, {}, from.toPoint());
        // The event names the left button as held, which makes the movement a drag that extends
        // the selection and not a mere hover.
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to.toPoint());
        QTest::keyClick(shown.console.view(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(shown.console.view(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(shown.console.view(), Qt::Key_C, Qt::ControlModifier);
        // The clipboard keeps both copies in order: first the dragged part, from after "fir" to
        // after "sec", then the whole text. The line break between the lines is part of the copy.
        QCOMPARE(m_platform.clipboard->copied, (QStringList{"st line\nsec", "first line\nsecond line\nthird"}));
    }

    void screenReader_readsTheLinesInSight_andTheLineAtTheCursor()
    {
        ShownConsole shown(numberedLines(0, 500));
        LogView *view = shown.console.view();
        view->scrollToLine(200);
        const qsizetype first = view->firstVisibleLine();
        // The check further down looks at the line before the first visible one, so there has to
        // be one.
        QVERIFY(first > 0);
        const auto line = [](qsizetype index) { return QStringLiteral("line %1 of the build").arg(index); };

        QAccessibleInterface *log = QAccessible::queryAccessibleInterface(view);
        QCOMPARE(log->text(QAccessible::Name), QStringLiteral("Build log"));
        QVERIFY(log->state().readOnly && log->state().multiLine);
        QAccessibleTextInterface *text = log->textInterface();
        QVERIFY(text);
        // The interface offers the lines in sight instead of the whole log, so offsets count from
        // the first visible line.
        const QString inSight = text->text(0, text->characterCount());
        QCOMPARE(log->text(QAccessible::Value), inSight);
        QVERIFY(inSight.startsWith(line(first) + u'\n' + line(first + 1) + u'\n'));
        QVERIFY(shown.lineInSight(first + 10) && inSight.contains(line(first + 10)));
        QVERIFY(!inSight.contains(line(first - 1) + u'\n'));

        // A click puts the cursor on a line; a reader finds that line, in sight or not.
        const int lineHeight = view->fontMetrics().lineSpacing();
        // Three and a half line heights down hits the middle of the fourth row, which is line
        // first + 3.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(30, lineHeight * 3 + lineHeight / 2));
        QCOMPARE(log->text(QAccessible::Description), line(first + 3));
        int start = 0;
        int end = 0;
        // Asks for the whole line around the cursor; trimmed takes off the line break that comes
        // with it.
        QCOMPARE(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed(),
                 line(first + 3));
        // Following moves the view to the end, so the clicked line is out of sight, yet the
        // description has to go on naming it.
        view->setFollowing(true);
        QCOMPARE(log->text(QAccessible::Description), line(first + 3));
        QVERIFY(text->text(0, text->characterCount()).endsWith(line(499) + u'\n'));

        // Selecting through the reader selects in the view.
        text->setSelection(0, 0, 4);
        QCOMPARE(text->selectionCount(), 1);
        QCOMPARE(view->selectedText(), text->text(0, 4));

        // The search field and every button of the console are named (the field's own
        // clear button is Qt's).
        shown.console.openSearch();
        // Goes through all child widgets instead of a list of names, so a button added later is
        // checked as well; on failure the object name tells which one lacks a name.
        for (QWidget *control : shown.console.findChildren<QWidget *>()) {
            const bool inField = qobject_cast<QLineEdit *>(control->parentWidget());
            if (!inField && (qobject_cast<QToolButton *>(control) || qobject_cast<QLineEdit *>(control)))
                QVERIFY2(!QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty(),
                         qPrintable(control->objectName()));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(shown.console.findChild<QLineEdit *>("searchInput"))
                     ->text(QAccessible::Name),
                 QStringLiteral("Search the log"));
    }

    void screenshot_withASearchOpen()
    {
        ShownConsole shown(QStringLiteral("Running pod install...\n"
                                          "▸ Compiling AppDelegate.swift\n"
                                          "/Users/builder/app/ios/Runner/AppDelegate.swift:12:5: error: cannot "
                                          "find 'GeneratedPluginRegistrant' in scope\n"
                                          "▸ Linking Runner\n"
                                          "** BUILD FAILED **\n"));
        shown.console.openSearch();
        // In lower case it still matches two lines, the one with the path and "Linking Runner".
        // Nothing is compared here; the picture is for a person to look at.
        QTest::keyClicks(shown.console.findChild<QLineEdit *>(QStringLiteral("searchInput")), QStringLiteral("runner"));
        keepScreenshot(&shown.console, QStringLiteral("log_console_search"));
    }
};

// The console consists of widgets, so this needs a full QApplication, which Theme::apply also
// receives through qApp.
QTEST_MAIN(TestLogConsole)
#include "tst_log_console.moc"
