#include "commons/table_pager.h"

#include <QTest>

using Rows = QList<std::optional<int>>;

namespace {
// The table takes its page size from the records, ten at most.
void redraw(TablePager &pager, int records)
{
    pager.refresh(records, std::min(10, records));
}
} // namespace

class TestTablePager : public QObject {
    Q_OBJECT

private slots:
    void firstPage_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pageRows");
        QTest::addColumn<bool>("footer");
        QTest::addColumn<QString>("range");
        QTest::addColumn<bool>("next");
        QTest::newRow("7 records") << 7 << 7 << false << "1–7 of 7" << false;
        QTest::newRow("10 records") << 10 << 10 << false << "1–10 of 10" << false;
        QTest::newRow("11 records") << 11 << 10 << true << "1–10 of 11" << true;
    }

    void firstPage()
    {
        QFETCH(int, records);
        QFETCH(int, pageRows);
        QFETCH(bool, footer);
        QFETCH(QString, range);
        QFETCH(bool, next);
        TablePager pager;
        redraw(pager, records);
        QCOMPARE(pager.pageRows().size(), pageRows);
        QVERIFY(!pager.pageRows().contains(std::nullopt));
        QCOMPARE(pager.showsFooter(), footer);
        QCOMPARE(pager.rangeText(), range);
        QVERIFY(!pager.canGoBack());
        QCOMPARE(pager.canGoForward(), next);
    }

    void lastPage_isFilledWithBlankRows()
    {
        TablePager pager;
        redraw(pager, 11);
        pager.handleNext();
        Rows expected{10};
        expected.resize(10);
        QCOMPARE(pager.pageRows(), expected);
        QCOMPARE(pager.rangeText(), QStringLiteral("11–11 of 11"));
        QVERIFY(pager.canGoBack());
        QVERIFY(!pager.canGoForward());
    }

    void deletingTheLastRecordOfPageTwo_goesBackAndDropsTheFooter()
    {
        TablePager pager;
        redraw(pager, 11);
        pager.handleNext();
        redraw(pager, 10);
        QCOMPARE(pager.firstRowIndex(), 0);
        QVERIFY(!pager.showsFooter());
    }

    void redrawWithTheSameCount_keepsThePage()
    {
        TablePager pager;
        redraw(pager, 25);
        pager.handleNext();
        redraw(pager, 25);
        QCOMPARE(pager.firstRowIndex(), 10);
        QCOMPARE(pager.rangeText(), QStringLiteral("11–20 of 25"));
    }

    void pageTo_roundsDownToAPageStart()
    {
        TablePager pager;
        redraw(pager, 25);
        pager.pageTo(23);
        QCOMPARE(pager.firstRowIndex(), 20);
        pager.handlePrevious();
        pager.handlePrevious();
        pager.handlePrevious();
        QCOMPARE(pager.firstRowIndex(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTablePager)
#include "tst_table_pager.moc"
