/*
 * Checks the paginated and the plain data table through what they draw and how often they ask for
 * rows. A helper supplies numbered records with a builder that counts its calls, so the tests can
 * tell a freshly built page from a cached one. Clicks and key presses are sent to the real
 * widgets, and the records they reach are collected in a list. One test uses the updater alone,
 * without a table. The counters and lists are locals of the test and are held by pointer, so they
 * have to outlive the table.
 */
#include "commons/widgets/data_table.h"
#include "fake_platform.h"
#include "screenshots.h"
#include "styles/theme.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

// Collects the texts of unnamed labels, which leaves out named ones such as pageRangeLabel.
// isVisibleTo() asks whether a label would show if the table did, so this also works on a table
// that was never shown.
QStringList visibleTexts(QWidget *table)
{
    QStringList texts;
    for (QLabel *label : table->findChildren<QLabel *>()) {
        if (label->isVisibleTo(table) && label->objectName().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

} // namespace

class TestDataTables : public QObject {
    Q_OBJECT

private:
    FakePlatform m_platform;

    // Offers records 1 to 30, more than the tests show; the count given to setItems() decides how
    // many are used. Row 0 is "record 1".
    static RowBuilder numbered(int *builds, QList<int> *tapped = nullptr)
    {
        QList<int> items;
        for (int index = 0; index < 30; ++index)
            items.append(index + 1);
        // Stays an empty function when no list is passed, which leaves the rows without an action.
        std::function<void(Updater<int> &)> tap;
        if (tapped)
            tap = [tapped](Updater<int> &updater) { tapped->append(updater.record()); };
        return rowsOf<int>(
            items,
            [builds](Updater<int> &updater) {
                ++*builds;
                return QList<QWidget *>{updater.builder(
                    [](const int &value) { return new QLabel(QStringLiteral("record %1").arg(value)); })};
            },
            tap);
    }

private slots:
    void initTestCase() { Theme::apply(*qApp); }

    void paginated_buildsOnlyThePage_andPagesForward()
    {
        int builds = 0;
        CustomPaginatedDataTable table({"KEY"});
        table.resize(600, 800);
        table.show();
        table.setItems(11, numbered(&builds));
        // Of 11 records the first page takes 10, and the eleventh is not built until its page is
        // opened.
        QCOMPARE(builds, 10);
        auto *range = table.findChild<QLabel *>("pageRangeLabel");
        auto *previous = table.findChild<QToolButton *>("previousPageButton");
        auto *next = table.findChild<QToolButton *>("nextPageButton");
        QVERIFY(range->isVisibleTo(&table));
        QCOMPARE(range->text(), QStringLiteral("1–10 of 11"));
        QVERIFY(!previous->isEnabled() && next->isEnabled());
        QCOMPARE(next->accessibleName(), QStringLiteral("Next page"));
        keepScreenshot(&table, "paginated-table");

        next->click();
        QCOMPARE(builds, 11);
        QVERIFY(visibleTexts(&table).contains("record 11"));
        // QStringList::contains() compares whole strings, so "record 11" does not count as "record
        // 1".
        QVERIFY(!visibleTexts(&table).contains("record 1"));
        QCOMPARE(range->text(), QStringLiteral("11–11 of 11"));
        previous->click();
        QCOMPARE(builds, 11); // page one came from the cache
    }

    void paginated_withOnePage_hasNoFooter()
    {
        int builds = 0;
        CustomPaginatedDataTable table({"KEY"});
        table.setItems(7, numbered(&builds));
        // The range label exists even with a single page, so the test looks at its visibility and
        // not at whether it is found.
        QVERIFY(!table.findChild<QLabel *>("pageRangeLabel")->isVisibleTo(&table));
        QCOMPARE(builds, 7);
    }

    void rowClick_runsTheRowAction_andUpdaterRedrawsItsCell()
    {
        int builds = 0;
        QList<int> tapped;
        CustomPaginatedDataTable table({"KEY"});
        table.show();
        table.setItems(3, numbered(&builds, &tapped));
        QLabel *second = nullptr;
        for (QLabel *label : table.findChildren<QLabel *>()) {
            if (label->text() == u"record 2")
                second = label;
        }
        QVERIFY(second);
        // The click lands on the label inside the cell, not on the table, and still has to reach
        // the row's action.
        QTest::mouseClick(second, Qt::LeftButton);
        QCOMPARE(tapped, QList<int>{2});

        auto *grid = table.findChild<DataTableGrid *>();
        QCOMPARE(grid->focusPolicy(), Qt::StrongFocus);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
        // Three Down presses end on the last of the three rows, and Return runs the same action
        // there, adding 3 after the clicked 2.
        QCOMPARE(tapped, (QList<int>{2, 3}));
    }

    void updater_replacesTheRecordShown()
    {
        Updater<int> updater(1);
        // The cell has no parent widget, so the test owns it. The label is looked up again after
        // the update because the redraw may have replaced it.
        std::unique_ptr<QWidget> cell(
            updater.builder([](const int &value) { return new QLabel(QString::number(value)); }));
        updater.update(5);
        QCOMPARE(cell->findChild<QLabel *>()->text(), QStringLiteral("5"));
    }

    void plainTable_withoutRecords_showsItsHeadingOnly()
    {
        CustomDataTable table({"Name", "Actions"});
        table.setItems(0, {});
        const QStringList texts = visibleTexts(&table);
        // The exact comparison also fixes the order of the headings and shows that no extra label
        // appears for the missing records.
        QCOMPARE(texts, (QStringList{"Name", "Actions"}));
    }
};

QTEST_MAIN(TestDataTables)
#include "tst_data_tables.moc"
