/*
 * Draws the part of a line store that is in sight and keeps the scroll position, the selection and
 * the search marks. Appended lines start a short timer; when it fires, refresh adjusts the scroll
 * ranges, goes to the end if following, repaints and signals that it is done. The vertical scroll
 * bar counts in lines, so its value is the index of the top line. Mouse, keyboard and screen
 * reader share one selection, an anchor and a cursor that may stand in either order.
 */
#include "builds/views/log_view.h"

#include "builds/log/log_line_store.h"
#include "builds/views/log_view_accessible.h"
#include "commons/locator.h"
#include "commons/platform/pickers.h"
#include "commons/widgets/accessibility.h"
#include "styles/colors.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

// About one frame of a 60 Hz screen: the appends of that time are shown at once.
constexpr int frameMilliseconds = 16;
// While lines flood in, painting them takes at most about an eighth of the
// thread, which reads them in the rest: a frame that took long to paint puts the
// next one off, up to this long.
constexpr qint64 paintShare = 8;
constexpr qint64 longestFrameMilliseconds = 50;
constexpr int margin = 8;

QColor matchColor()
{
    // The alpha of 0x66 is 102 of 255, or 40 percent, so the current line's band shows through a
    // match.
    QColor color = Colors::accent;
    color.setAlpha(0x66);
    return color;
}

// A tab is drawn as one space, so that columns on screen stay those of the text.
QString shownText(QString text)
{
    return text.replace(u'\t', u' ');
}

} // namespace

LogView::LogView(const LogLineStore &store, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_store(store)
{
    // The terminals' faces first: Windows' own fixed face is Courier New.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The families are tried in order, with the system's own fixed font last.
    font.setFamilies({QStringLiteral("Cascadia Mono"), QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                      font.family()});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
    setFont(font);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The style's scroll bars are transparent; here they lie over the log's own background.
    setStyleSheet(
        QStringLiteral("LogView, LogView QScrollBar { background: %1; }").arg(Colors::css(Colors::bottomStrip)));

    // The static makes the registration happen once per process, however many views are made; the
    // comma expression merely gives it a value to hold.
    static const bool accessible = (addAccessibleInterface("LogView", &LogViewAccessible::make), true);
    Q_UNUSED(accessible)

    m_frame.setSingleShot(true);
    connect(&m_frame, &QTimer::timeout, this, &LogView::refresh);
    connect(&store, &LogLineStore::linesAppended, this, [this] {
        // A running timer is left alone. Restarting it on each append would put the refresh off
        // for as long as lines keep coming.
        if (!m_frame.isActive()) {
            // A paint of 1 ms gives 8 and is raised to 16 ms, one of 4 ms gives 32 ms, and one of
            // 10 ms gives 80 and is cut to 50 ms.
            m_frame.start(int(
                std::clamp<qint64>(paintShare * m_lastPaintMilliseconds, frameMilliseconds, longestFrameMilliseconds)));
        }
    });
    connect(&store, &LogLineStore::wasReset, this, [this] {
        // These positions point into the old log and may lie past the end of the new one, so they
        // go before anything is shown. The needle and the following state stay.
        m_anchor = m_cursor = {};
        m_currentLine.reset();
        refresh();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // A scroll not made by the view itself decides about following: with a maximum of 970,
        // stopping at 969 ends it and reaching 970 resumes it.
        if (!m_adjusting) {
            setFollowingState(value == verticalScrollBar()->maximum());
        }
        announceSight();
    });
    updateScrollRanges();
}

void LogView::setFollowing(bool following)
{
    setFollowingState(following);
    if (following) {
        scrollToEnd();
    }
}

void LogView::setFollowingState(bool following)
{
    // Signalling only a change keeps a button that is bound both ways from calling back without
    // end.
    if (m_following != following) {
        m_following = following;
        emit followingChanged(following);
    }
}

void LogView::scrollToLine(qsizetype line)
{
    verticalScrollBar()->setValue(int(std::max<qsizetype>(0, line - visibleLineCount() / 2)));
    viewport()->update();
}

qsizetype LogView::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

void LogView::setHighlight(const QString &needle, std::optional<qsizetype> currentLine)
{
    m_needle = needle;
    m_currentLine = currentLine;
    viewport()->update();
}

void LogView::refresh()
{
    // A reset calls this directly, so a timer still pending is dropped rather than refreshing a
    // second time. The ranges come before the scroll, which goes to the new maximum.
    m_frame.stop();
    updateScrollRanges();
    if (m_following) {
        scrollToEnd();
    }
    viewport()->update();
    announceSight();
    emit refreshed();
}

void LogView::announceSight()
{
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void LogView::updateScrollRanges()
{
    // Shrinking the range pulls the value down to the new maximum. Without the flag the handler
    // would take that for a scroll to the end and switch following on.
    m_adjusting = true;
    // The last top line leaves a full view: 1000 lines with 30 in sight give 970, showing 970 to
    // 999. A log shorter than the view gives 0.
    const qsizetype lastTop = std::max<qsizetype>(0, m_store.lineCount() - visibleLineCount());
    verticalScrollBar()->setRange(0, int(lastTop));
    verticalScrollBar()->setPageStep(int(std::max<qsizetype>(1, visibleLineCount())));
    // Byte counts bound the character counts: the width is never too short.
    const qsizetype widest = m_store.longestLineSize() * fontMetrics().horizontalAdvance(u'0') + 2 * margin;
    horizontalScrollBar()->setRange(0, int(std::clamp<qsizetype>(widest - viewport()->width(), 0, INT_MAX)));
    horizontalScrollBar()->setPageStep(viewport()->width());
    m_adjusting = false;
}

void LogView::scrollToEnd()
{
    m_adjusting = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    m_adjusting = false;
}

int LogView::lineHeight() const
{
    return fontMetrics().lineSpacing();
}

qsizetype LogView::visibleLineCount() const
{
    // Counts whole lines, and at least one, so that a very low viewport still has a page to scroll
    // by.
    return std::max(1, viewport()->height() / lineHeight());
}

qsizetype LogView::endOfSight() const
{
    return std::min(m_store.lineCount(), firstVisibleLine() + visibleLineCount() + 1);
}

void LogView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRanges();
    // A new height moves the last top line, so a following view must be put back at the end.
    if (m_following) {
        scrollToEnd();
    }
}

qreal LogView::xOfColumn(const QString &text, qsizetype column) const
{
    // Measures the text as it is painted, tabs replaced, so marks and clicks meet the drawn
    // characters. A column past the end gives the x of the end.
    return margin - horizontalScrollBar()->value()
           + QFontMetricsF(font()).horizontalAdvance(shownText(text.left(column)));
}

LogView::TextPosition LogView::positionAt(const QPoint &point) const
{
    const qsizetype line =
        std::clamp<qsizetype>(firstVisibleLine() + std::max(0, point.y()) / lineHeight(), 0, m_store.lineCount() - 1);
    const QString text = m_store.line(line);
    // The first column whose following character's middle lies beyond the point.
    qsizetype low = 0;
    qsizetype high = text.size();
    // Halving works because x grows with the column. With characters 8 wide, no scrolling and
    // "abcd", the middles lie at 12, 20, 28 and 36; a point at 21 first tries column 2, then 1,
    // and ends at 2, between b and c.
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        const qreal centre = (xOfColumn(text, middle) + xOfColumn(text, middle + 1)) / 2;
        if (centre < point.x()) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return {line, low};
}

void LogView::paintEvent(QPaintEvent *)
{
    QElapsedTimer painting;
    painting.start();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Colors::bottomStrip);
    const QFontMetricsF metrics(font());
    const int height = lineHeight();
    // Positions compare by line, then by column, so a selection dragged backwards comes out in
    // text order.
    const auto [selectionStart, selectionEnd] = std::minmax(m_anchor, m_cursor);
    const qsizetype first = firstVisibleLine();
    const qsizetype last = endOfSight();
    for (qsizetype index = first; index < last; ++index) {
        const QString text = m_store.line(index);
        const QRectF band(0, qreal((index - first) * height), viewport()->width(), height);
        // The layers go from back to front: line band, matches, selection, then text, since a
        // later fill would cover what lies below it.
        if (m_currentLine == index) {
            painter.fillRect(band, Colors::panel);
        }
        // An empty needle would be found at the same place again and again, and the loop would not
        // end. Matches do not overlap: "aa" in "aaaa" is marked at 0 and 2.
        if (!m_needle.isEmpty()) {
            for (qsizetype at = text.indexOf(m_needle, 0, Qt::CaseInsensitive); at >= 0;
                 at = text.indexOf(m_needle, at + m_needle.size(), Qt::CaseInsensitive)) {
                painter.fillRect(QRectF(QPointF(xOfColumn(text, at), band.top()),
                                        QPointF(xOfColumn(text, at + m_needle.size()), band.bottom())),
                                 matchColor());
            }
        }
        if (selectionStart.line <= index && index <= selectionEnd.line && selectionStart != selectionEnd) {
            const qreal left = index == selectionStart.line ? xOfColumn(text, selectionStart.column) : 0;
            // A selected line break shows as a little room after the text.
            const qreal right = index == selectionEnd.line ? xOfColumn(text, selectionEnd.column)
                                                           : xOfColumn(text, text.size()) + metrics.averageCharWidth();
            painter.fillRect(QRectF(QPointF(left, band.top()), QPointF(right, band.bottom())), Colors::selection);
        }
        painter.setPen(Colors::text);
        painter.drawText(QPointF(margin - horizontalScrollBar()->value(), band.top() + metrics.ascent()),
                         shownText(text));
    }
    // The next append's delay is reckoned from this time.
    m_lastPaintMilliseconds = painting.elapsed();
}

void LogView::selectAll()
{
    m_anchor = {};
    const qsizetype last = m_store.lineCount() - 1;
    m_cursor = {last, m_store.line(last).size()};
    viewport()->update();
}

QString LogView::selectedText() const
{
    const auto [start, end] = std::minmax(m_anchor, m_cursor);
    // Within one line both columns cut the same text. Otherwise the first line gives its tail, the
    // last its head, and those between are taken whole. Tabs stay tabs, as the store's text is
    // used.
    if (start.line == end.line) {
        return m_store.line(start.line).mid(start.column, end.column - start.column);
    }
    QStringList lines{m_store.line(start.line).mid(start.column)};
    for (qsizetype index = start.line + 1; index < end.line; ++index) {
        lines.append(m_store.line(index));
    }
    lines.append(m_store.line(end.line).left(end.column));
    return lines.join(u'\n');
}

void LogView::copy()
{
    // With nothing selected the clipboard keeps what it holds.
    if (m_anchor != m_cursor) {
        locator().get<Clipboard>().setText(selectedText());
    }
}

void LogView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        // The end key does more than scroll: it turns following on, so later lines keep coming
        // into sight.
        setFollowing(true);
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void LogView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return QAbstractScrollArea::mousePressEvent(event);
    }
    m_cursor = positionAt(event->position().toPoint());
    // With Shift the anchor stays, so the click extends the selection; without it both ends meet
    // and the old selection is gone.
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        m_anchor = m_cursor;
    }
    viewport()->update();
}

void LogView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        return QAbstractScrollArea::mouseMoveEvent(event);
    }
    const QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls that way.
    if (point.y() < 0) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (point.y() > viewport()->height()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    // Taken after the scroll, so the cursor lands on a line that has just come into sight.
    m_cursor = positionAt(point);
    viewport()->update();
}

void LogView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click selects the whole line, the unit a log is read in.
    const qsizetype line = positionAt(event->position().toPoint()).line;
    m_anchor = {line, 0};
    m_cursor = {line, m_store.line(line).size()};
    viewport()->update();
}
