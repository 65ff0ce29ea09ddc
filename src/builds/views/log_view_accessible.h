#pragma once

#include "builds/views/log_view.h"

#include <QAccessibleWidget>

// The build log as screen readers see it: a read-only text, named by the view,
// whose text is the lines in sight (a log may hold millions of lines; a reader
// reads what the user sees and follows the scrolling), with the mouse's cursor
// and selection. Its description is the line at the cursor, wherever it is.
class LogViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit LogViewAccessible(LogView *view);
    static QAccessibleInterface *make(QObject *object);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    using TextPosition = LogView::TextPosition;

    LogView *view() const { return static_cast<LogView *>(widget()); }
    // The lines in sight, one after the other with a line feed between them.
    QString textInSight() const;
    // Where a position of the log lies in that text, pulled to its nearer end
    // when the position is out of sight.
    int offsetOf(TextPosition position) const;
    TextPosition positionOf(int offset) const;
    void select(TextPosition anchor, TextPosition cursor);
};
