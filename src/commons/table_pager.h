#pragma once

#include <QList>
#include <QString>

#include <optional>

// The page position of a paginated table: which records the current page shows,
// the footer's range text and its buttons. Kept across redraws of the table.
class TablePager {
public:
    // A redraw with `rowCount` records, `rowsPerPage` to a page. When the last page
    // has just become empty, it moves one page back first.
    void refresh(int rowCount, int rowsPerPage);

    int firstRowIndex() const { return m_firstRowIndex; }
    int rowCount() const { return m_rowCount; }
    int rowsPerPage() const { return m_rowsPerPage; }

    // Record indexes of the page; none for the blank rows that fill the last page.
    QList<std::optional<int>> pageRows() const;
    bool showsFooter() const { return m_rowsPerPage < m_rowCount; }
    // "first–last of total".
    QString rangeText() const;
    bool canGoBack() const { return m_firstRowIndex > 0; }
    bool canGoForward() const { return m_firstRowIndex + m_rowsPerPage < m_rowCount; }

    void pageTo(int rowIndex);
    void handleNext() { pageTo(m_firstRowIndex + m_rowsPerPage); }
    void handlePrevious() { pageTo(std::max(m_firstRowIndex - m_rowsPerPage, 0)); }

private:
    int m_firstRowIndex = 0;
    int m_rowCount = 0;
    int m_rowsPerPage = 10;
};
