#pragma once

#include "commons/table_pager.h"
#include "commons/widgets/updater.h"

#include <map>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QScrollArea;
class QToolButton;

// One row of a table: its cell views, its action and whatever they depend on.
// Cells show records' texts with plainLabel(), as written.
struct TableRow {
    QList<QWidget *> cells;
    std::function<void()> onTap;
    std::shared_ptr<void> keepAlive;
};
using RowBuilder = std::function<TableRow(int index)>;

// The table engine: a heading row on a highlighted band, 50-pixel rows, columns
// as wide as their widest cell and stretched to fill the width, a click on any
// cell of a row with an action running it.
class DataTableGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataTableGrid(const QStringList &columns, QWidget *parent = nullptr);

    // The rows top to bottom; null stands for a blank row. Rows stay owned by the caller.
    void showRows(const QList<const TableRow *> &rows, bool bottomBorders);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Up and Down move between rows with an action, Enter or Space runs it.
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int rowAt(QObject *cell) const;
    bool hasAction(qsizetype row) const
    {
        return row >= 0 && row < m_rows.size() && m_rows.at(row) && m_rows.at(row)->onTap;
    }

    QStringList m_columns;
    QGridLayout *m_grid;
    QWidget *m_parking; // holds the cells of rows not on the page
    QList<const TableRow *> m_rows;
    bool m_bottomBorders = false;
    int m_highlighted = -1;
    int m_keyboardRow = -1;
};

// A table of records, ten to a page, with the footer "first–last of total" and
// page buttons when there is more than one page. Only the rows of the page on
// screen are built; they are kept until the records change.
class CustomPaginatedDataTable : public QWidget {
    Q_OBJECT
public:
    explicit CustomPaginatedDataTable(const QStringList &columns, QWidget *parent = nullptr);

    // A redraw with `count` records (at least one): cached rows are dropped, the page is kept.
    void setItems(int count, RowBuilder builder);
    const TablePager &pager() const { return m_pager; }

private:
    void render();
    void dropRows();

    TablePager m_pager;
    RowBuilder m_builder;
    std::map<int, TableRow> m_rows; // by record index; node-based, so rows keep their address
    DataTableGrid *m_grid;
    QScrollArea *m_card;
    QWidget *m_footer;
    QLabel *m_range;
    QToolButton *m_previous;
    QToolButton *m_next;
};

// A table of every record, without pages.
class CustomDataTable : public QWidget {
    Q_OBJECT
public:
    explicit CustomDataTable(const QStringList &columns, QWidget *parent = nullptr);
    void setItems(int count, RowBuilder builder);

private:
    QList<TableRow> m_rows;
    DataTableGrid *m_grid;
    QScrollArea *m_card;
};

// Rows of `items`, each with its record's Updater.
template<typename T>
RowBuilder rowsOf(QList<T> items, std::function<QList<QWidget *>(Updater<T> &)> cells,
                  std::function<void(Updater<T> &)> onRowTap = {})
{
    return [items = std::move(items), cells, onRowTap](int index) {
        auto updater = std::make_shared<Updater<T>>(items.at(index));
        TableRow row{cells(*updater), {}, updater};
        if (onRowTap)
            row.onTap = [updater, onRowTap] { onRowTap(*updater); };
        return row;
    };
}
