/*
 * Turns the record count, the page size and the first shown record into rows and range text;
 * refresh() stores the counts the other methods read.
 */
#include "commons/table_pager.h"

void TablePager::refresh(int rowCount, int rowsPerPage)
{
    m_rowCount = rowCount;
    // At least 1, since pageTo() divides by it.
    m_rowsPerPage = std::max(rowsPerPage, 1);
    if (m_rowCount == m_firstRowIndex && m_firstRowIndex > 0)
        handlePrevious();
}

QList<std::optional<int>> TablePager::pageRows() const
{
    QList<std::optional<int>> rows;
    for (int index = m_firstRowIndex; index < m_firstRowIndex + m_rowsPerPage; ++index)
        rows.append(index < m_rowCount ? std::optional(index) : std::nullopt);
    return rows;
}

QString TablePager::rangeText() const
{
    return QStringLiteral("%1–%2 of %3")
        .arg(m_firstRowIndex + 1)
        .arg(std::min(m_firstRowIndex + m_rowsPerPage, m_rowCount))
        .arg(m_rowCount);
}

void TablePager::pageTo(int rowIndex)
{
    // Integer division rounds down to a page start: 27 with 10 rows gives 20.
    m_firstRowIndex = rowIndex / m_rowsPerPage * m_rowsPerPage;
}
