/*
 * Gives screen readers a text interface onto the log view. Offsets count characters in the lines
 * in sight, joined by line feeds, so an offset holds only until the view scrolls or its lines
 * change. Two conversions, offsetOf and positionOf, carry the other calls between these offsets
 * and the log's own lines and columns. The selection is the view's own, read and written directly.
 */
#include "builds/views/log_view_accessible.h"

#include "builds/log/log_line_store.h"

#include <QScrollBar>

#include <algorithm>

LogViewAccessible::LogViewAccessible(LogView *view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

QAccessibleInterface *LogViewAccessible::make(QObject *object)
{
    // The factory is registered under the class name LogView, which is what makes the unchecked
    // cast valid.
    return new LogViewAccessible(static_cast<LogView *>(object));
}

void *LogViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Qt asks here for the text interface; without this answer a reader would find a plain widget
    // with no text to move through.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State LogViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // The role is that of editable text, so the state must say that it cannot be edited.
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString LogViewAccessible::text(QAccessible::Text kind) const
{
    switch (kind) {
    case QAccessible::Value:
        return textInSight();
    case QAccessible::Description:
        return view()->m_store.line(view()->m_cursor.line);
    default:
        return QAccessibleWidget::text(kind);
    }
}

QString LogViewAccessible::textInSight() const
{
    QStringList lines;
    for (qsizetype index = view()->firstVisibleLine(); index < view()->endOfSight(); ++index)
        lines.append(view()->m_store.line(index));
    return lines.join(u'\n');
}

int LogViewAccessible::offsetOf(TextPosition position) const
{
    const qsizetype first = view()->firstVisibleLine();
    if (position.line < first)
        return 0;
    if (position.line >= view()->endOfSight())
        return characterCount();
    qsizetype offset = 0;
    // Adds one for each line feed. With "ab" and "cde" in sight, column 2 of the second line is 2
    // + 1 + 2 = 5.
    for (qsizetype index = first; index < position.line; ++index)
        offset += view()->m_store.line(index).size() + 1;
    return int(offset + std::min(position.column, view()->m_store.line(position.line).size()));
}

LogView::TextPosition LogViewAccessible::positionOf(int offset) const
{
    const qsizetype end = view()->endOfSight();
    qsizetype line = view()->firstVisibleLine();
    qsizetype left = std::max(0, offset);
    // Undoes offsetOf: 5 in "ab" and "cde" passes the first line, leaving 5 - 3 = 2, column 2 of
    // the second. Offset 2 is the end of "ab", before its line feed. Negative offsets go to the
    // start, and those too large to the end of the last line in sight.
    for (; line < end; ++line) {
        const qsizetype size = view()->m_store.line(line).size();
        if (left <= size || line + 1 == end)
            return {line, std::min(left, size)};
        left -= size + 1;
    }
    // Reached only when no line is in sight.
    return {std::max<qsizetype>(0, end - 1), 0};
}

void LogViewAccessible::select(TextPosition anchor, TextPosition cursor)
{
    view()->m_anchor = anchor;
    view()->m_cursor = cursor;
    view()->viewport()->update();
}

void LogViewAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // There is one selection at most, with index 0; for anything else both offsets stay 0.
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    const auto [start, end] = std::minmax(view()->m_anchor, view()->m_cursor);
    *startOffset = offsetOf(start);
    *endOffset = offsetOf(end);
}

int LogViewAccessible::selectionCount() const
{
    return view()->m_anchor == view()->m_cursor ? 0 : 1;
}

void LogViewAccessible::addSelection(int startOffset, int endOffset)
{
    // The view holds a single selection, so adding one replaces the former.
    setSelection(0, startOffset, endOffset);
}

void LogViewAccessible::removeSelection(int selectionIndex)
{
    // Drops the selection by moving the anchor to the cursor, which stays where it is.
    if (selectionIndex == 0)
        select(view()->m_cursor, view()->m_cursor);
}

void LogViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // The start becomes the anchor and the end the cursor, in the order given.
    if (selectionIndex == 0)
        select(positionOf(startOffset), positionOf(endOffset));
}

int LogViewAccessible::cursorPosition() const
{
    return offsetOf(view()->m_cursor);
}

void LogViewAccessible::setCursorPosition(int position)
{
    const TextPosition cursor = positionOf(position);
    select(cursor, cursor);
}

QString LogViewAccessible::text(int startOffset, int endOffset) const
{
    return textInSight().mid(startOffset, endOffset - startOffset);
}

int LogViewAccessible::characterCount() const
{
    return int(textInSight().size());
}

QRect LogViewAccessible::characterRect(int offset) const
{
    const TextPosition position = positionOf(offset);
    const QString line = view()->m_store.line(position.line);
    const qreal left = view()->xOfColumn(line, position.column);
    const qreal right = view()->xOfColumn(line, position.column + 1);
    const int top = int(position.line - view()->firstVisibleLine()) * view()->lineHeight();
    const QRect local(QPoint(int(left), top), QPoint(int(right), top + view()->lineHeight() - 1));
    return QRect(view()->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int LogViewAccessible::offsetAtPoint(const QPoint &point) const
{
    // Readers use screen coordinates, so the point is first mapped into the viewport.
    return offsetOf(view()->positionAt(view()->viewport()->mapFromGlobal(point)));
}

void LogViewAccessible::scrollToSubstring(int startIndex, int)
{
    // The offset is resolved against the lines in sight before the scroll; afterwards the same
    // offset may name another place.
    view()->scrollToLine(positionOf(startIndex).line);
}

QString LogViewAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    // One look for the whole text.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}
