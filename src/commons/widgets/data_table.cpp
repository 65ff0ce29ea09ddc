/*
 * Shows records as rows of cell widgets on a card that scrolls sideways. Both tables build
 * TableRow values with a RowBuilder, keep them, and pass pointers to a DataTableGrid, which lays
 * out the cells, paints the bands and dividers and runs row actions from mouse or keyboard. The
 * paged table asks its pager which records to show and builds their rows on demand; the other
 * builds them all. The grid keeps the pointers between calls, so an owner has to empty the grid
 * with showRows() before it deletes any row.
 */
#include "commons/widgets/data_table.h"

#include "commons/widgets/plain_label.h"
#include "styles/colors.h"
#include "styles/icons.h"

#include <QEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int rowHeight = 50;
constexpr int dividerThickness = 3;
constexpr int outerMargin = 10;
constexpr int columnSpacing = 56;

// The card the table sits on, scrolling sideways with an always visible bar.
QScrollArea *horizontalScroller(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->horizontalScrollBar()->setFixedHeight(8);
    scroll->setObjectName("tableCard");
    scroll->setStyleSheet(QStringLiteral("#tableCard { background: %1; border-radius: 15px; }"
                                         "#tableCard > QWidget > QWidget { background: transparent; }")
                              .arg(Colors::css(QColor(255, 255, 255, 13))));
    return scroll;
}

// The card is as tall as the table (and its footer) plus the scrollbar.
void fitHeight(QScrollArea *card, QWidget *content)
{
    // The grid's fixed height and the footer, if visible, add up here: ten rows with a footer give
    // 50 * 11 + 56 + 8 = 614 pixels.
    content->adjustSize();
    card->setFixedHeight(content->sizeHint().height() + card->horizontalScrollBar()->height());
}

void releaseRow(TableRow &row)
{
    // Cells go first, while the row still holds the keepAlive object they may depend on.
    qDeleteAll(row.cells);
    row.cells.clear();
}

} // namespace

DataTableGrid::DataTableGrid(const QStringList &columns, QWidget *parent)
    : QWidget(parent)
    , m_columns(columns)
    , m_grid(new QGridLayout(this))
    , m_parking(new QWidget(this))
{
    // Cells moved under this hidden widget vanish from the screen but stay alive, ready for their
    // page to return.
    m_parking->hide();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(0);
    m_grid->setVerticalSpacing(0);
    m_grid->setRowMinimumHeight(0, rowHeight);
    for (qsizetype column = 0; column < columns.size(); ++column) {
        QLabel *heading = plainLabel(columns.at(column), this);
        heading->setStyleSheet("font-size: 16px; font-weight: 400; color: white;");
        // The gap between columns is made of heading margins, as the grid's own spacing is zero:
        // 28 pixels from each neighbour make 56, and the outer edges get 10.
        const int left = column == 0 ? outerMargin : columnSpacing / 2;
        const int right = column == columns.size() - 1 ? outerMargin : columnSpacing / 2;
        heading->setContentsMargins(left, 0, right, 0);
        heading->setAlignment(Qt::AlignCenter);
        m_grid->addWidget(heading, 0, int(column));
        m_grid->setColumnStretch(int(column), 1);
    }
}

// Swaps the rows on display. The old rows are read once more to park their cells, so their
// pointers must still be valid at this point. A row that appears in both lists is parked and then
// taken back.
void DataTableGrid::showRows(const QList<const TableRow *> &rows, bool bottomBorders)
{
    for (const TableRow *row : std::as_const(m_rows)) {
        if (!row)
            continue;
        for (QWidget *cell : row->cells) {
            m_grid->removeWidget(cell);
            cell->setParent(m_parking);
        }
    }
    for (int line = 1; line < m_grid->rowCount(); ++line)
        m_grid->setRowMinimumHeight(line, 0);

    m_rows = rows;
    m_bottomBorders = bottomBorders;
    // The index refers to the old rows, so the keyboard selection starts over.
    m_keyboardRow = -1;
    // The grid accepts focus only when some row has an action for the keys to run.
    const bool actionable =
        std::any_of(rows.begin(), rows.end(), [](const TableRow *row) { return row && row->onTap; });
    setFocusPolicy(actionable ? Qt::StrongFocus : Qt::NoFocus);
    // The extra row is the heading: three rows make 200 pixels.
    setFixedHeight(rowHeight * int(rows.size() + 1));
    m_highlighted = -1;
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const int line = int(index) + 1;
        m_grid->setRowMinimumHeight(line, rowHeight);
        if (!rows.at(index))
            continue;
        const QList<QWidget *> &cells = rows.at(index)->cells;
        for (qsizetype column = 0; column < cells.size(); ++column) {
            QWidget *cell = cells.at(column);
            cell->setParent(this);
            cell->setMaximumHeight(rowHeight);
            // A cell coming back from parking already has this filter; Qt moves a repeated filter
            // instead of adding it twice, so a click still counts once.
            cell->installEventFilter(this);
            if (rows.at(index)->onTap)
                cell->setCursor(Qt::PointingHandCursor);
            m_grid->addWidget(cell, line, int(column), Qt::AlignCenter);
            // setParent() hides a widget, so each cell has to be shown again.
            cell->show();
        }
    }
    update();
}

// Finds the row by the address of the cell. Parked cells keep their event filter but are not in
// m_rows, so they give -1.
int DataTableGrid::rowAt(QObject *cell) const
{
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        if (m_rows.at(index) && m_rows.at(index)->cells.contains(static_cast<QWidget *>(cell)))
            return int(index);
    }
    return -1;
}

bool DataTableGrid::eventFilter(QObject *watched, QEvent *event)
{
    const int row =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ? rowAt(watched) : -1;
    // The press only lights the row up and the release runs the action. Both events stop here, so
    // the cell itself does not handle them.
    if (row >= 0 && m_rows.at(row)->onTap) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_highlighted = row;
            update();
        } else {
            m_highlighted = -1;
            update();
            m_rows.at(row)->onTap();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DataTableGrid::keyPressEvent(QKeyEvent *event)
{
    const int step = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
    if (step != 0) {
        // Skips blank rows and rows without an action. From -1, Down tries row 0 first, while Up
        // goes to -2 and ends the loop; at either end the selection stays where it was.
        for (int row = m_keyboardRow + step; row >= 0 && row < m_rows.size(); row += step) {
            if (hasAction(row)) {
                m_keyboardRow = row;
                update();
                break;
            }
        }
        return;
    }
    const bool activate =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // Until an arrow key has chosen a row the index is -1, hasAction() is false and the key goes
    // on to the base class.
    if (activate && hasAction(m_keyboardRow)) {
        m_rows.at(m_keyboardRow)->onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DataTableGrid::focusOutEvent(QFocusEvent *event)
{
    // When focus comes back, Down starts from the top again.
    m_keyboardRow = -1;
    update();
    QWidget::focusOutEvent(event);
}

void DataTableGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath band;
    band.addRoundedRect(QRectF(0, 0, width(), rowHeight), 15, 15);
    painter.fillPath(band, QColor(255, 255, 255, 20));

    const QColor divider = Colors::panel;
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        // The heading takes the first 50 pixels, so row 0 starts at 50 and row 1 at 100.
        const int top = rowHeight * int(index + 1);
        if (index == m_highlighted || (index == m_keyboardRow && hasFocus()))
            painter.fillRect(QRect(0, top, width(), rowHeight), QColor(255, 255, 255, 30));
        // With bottom borders, row 0 has its line at 97 to 100 and the last row is also set off
        // from the footer. Otherwise the line is at the top of each row but the first, at 100 to
        // 103 for row 1.
        if (m_bottomBorders)
            painter.fillRect(QRect(0, top + rowHeight - dividerThickness, width(), dividerThickness), divider);
        else if (index > 0)
            painter.fillRect(QRect(0, top, width(), dividerThickness), divider);
    }
}

CustomPaginatedDataTable::CustomPaginatedDataTable(const QStringList &columns, QWidget *parent)
    : QWidget(parent)
    , m_grid(new DataTableGrid(columns))
    , m_footer(new QWidget(this))
    , m_range(new QLabel(m_footer))
    , m_previous(new QToolButton(m_footer))
    , m_next(new QToolButton(m_footer))
{
    m_previous->setObjectName("previousPageButton");
    m_previous->setIcon(tintedIcon("chevron-left", Colors::white, 24));
    m_previous->setToolTip(tr("Previous page"));
    m_next->setObjectName("nextPageButton");
    m_next->setIcon(tintedIcon("chevron-right", Colors::white, 24));
    m_next->setToolTip(tr("Next page"));
    for (QToolButton *button : {m_previous, m_next}) {
        button->setAccessibleName(button->toolTip());
        button->setCursor(Qt::PointingHandCursor);
    }
    m_range->setObjectName("pageRangeLabel");
    auto *footerLayout = new QHBoxLayout(m_footer);
    footerLayout->setContentsMargins(outerMargin, 0, outerMargin, 0);
    footerLayout->addStretch(1);
    footerLayout->addWidget(m_range);
    footerLayout->addSpacing(24);
    footerLayout->addWidget(m_previous);
    footerLayout->addWidget(m_next);
    m_footer->setFixedHeight(56);

    // Has no parent until the scroll area takes ownership of it in horizontalScroller().
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(m_grid);
    contentLayout->addWidget(m_footer);
    m_card = horizontalScroller(content, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);

    // The pager moves first; render() then reads the rows, range text and button states from it.
    connect(m_previous, &QToolButton::clicked, this, [this] {
        m_pager.handlePrevious();
        render();
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        m_pager.handleNext();
        render();
    });
}

void CustomPaginatedDataTable::dropRows()
{
    for (auto &[index, row] : m_rows)
        releaseRow(row);
    m_rows.clear();
}

void CustomPaginatedDataTable::setItems(int count, RowBuilder builder)
{
    // The order matters: the grid has to let go of the old rows before dropRows() deletes their
    // cells, because showRows() reads those rows to park them.
    m_grid->showRows({}, false);
    dropRows();
    m_builder = std::move(builder);
    // The page size shrinks with a short list: 7 records make a page of 7, 25 make pages of 10.
    m_pager.refresh(count, std::min(10, count));
    render();
}

void CustomPaginatedDataTable::render()
{
    QList<const TableRow *> rows;
    for (const std::optional<int> &index : m_pager.pageRows()) {
        if (!index) {
            // A slot without a record becomes a blank row, which still takes its 50 pixels.
            rows.append(nullptr);
            continue;
        }
        auto row = m_rows.find(*index);
        // The builder runs only on the first showing of a record; paging back finds the same cells
        // in the map.
        if (row == m_rows.end())
            row = m_rows.emplace(*index, m_builder(*index)).first;
        rows.append(&row->second);
    }
    m_grid->showRows(rows, m_pager.showsFooter());
    m_footer->setVisible(m_pager.showsFooter());
    m_range->setText(m_pager.rangeText());
    m_previous->setEnabled(m_pager.canGoBack());
    m_next->setEnabled(m_pager.canGoForward());
    // Comes last, because the height depends on the rows just shown and on whether the footer is
    // visible.
    fitHeight(m_card, m_card->widget());
}

CustomDataTable::CustomDataTable(const QStringList &columns, QWidget *parent)
    : QWidget(parent)
    , m_grid(new DataTableGrid(columns))
{
    m_card = horizontalScroller(m_grid, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
}

void CustomDataTable::setItems(int count, RowBuilder builder)
{
    // Empties the grid before the old cells are deleted, as it still points at their rows.
    m_grid->showRows({}, false);
    for (TableRow &row : m_rows)
        releaseRow(row);
    m_rows.clear();
    QList<const TableRow *> shown;
    for (int index = 0; index < count; ++index)
        m_rows.append(builder(index));
    // Addresses are taken in a second loop, since a QList may move its elements while it grows.
    for (const TableRow &row : m_rows)
        shown.append(&row);
    m_grid->showRows(shown, false);
    fitHeight(m_card, m_grid);
}
