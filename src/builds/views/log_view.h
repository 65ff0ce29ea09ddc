#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QTimer>

#include <compare>
#include <optional>

class LogLineStore;

// Paints the lines of a LogLineStore that are in sight, in a monospaced font,
// with mouse selection across lines. Appends are taken once per frame. While
// following, the view stays at the end; scrolling away from the end stops
// following and scrolling back to it resumes.
class LogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LogView(const LogLineStore &store, QWidget *parent = nullptr);

    bool isFollowing() const { return m_following; }
    void setFollowing(bool following);
    // Brings `line` to the middle of the view.
    void scrollToLine(qsizetype line);
    qsizetype firstVisibleLine() const;

    // Marks where `needle` occurs, and `currentLine` as the search's line.
    void setHighlight(const QString &needle, std::optional<qsizetype> currentLine);

    void selectAll();
    QString selectedText() const;
    // Puts the selection on the clipboard.
    void copy();

signals:
    void followingChanged(bool following);
    // The appends of a frame are shown.
    void refreshed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    friend class LogViewAccessible;

    // A place between two characters of the text.
    struct TextPosition {
        qsizetype line = 0;
        qsizetype column = 0;
        auto operator<=>(const TextPosition &) const = default;
    };

    void refresh();
    void updateScrollRanges();
    void scrollToEnd();
    void setFollowingState(bool following);
    int lineHeight() const;
    qsizetype visibleLineCount() const;
    // Past the last line in sight, a partly shown one included.
    qsizetype endOfSight() const;
    // Tells screen readers that other lines are in sight.
    void announceSight();
    TextPosition positionAt(const QPoint &point) const;
    qreal xOfColumn(const QString &text, qsizetype column) const;

    const LogLineStore &m_store;
    QTimer m_frame;
    qint64 m_lastPaintMilliseconds = 0;
    bool m_following = true;
    // Set while the view moves its own scroll bars, which is no user's scrolling.
    bool m_adjusting = false;
    TextPosition m_anchor;
    TextPosition m_cursor;
    QString m_needle;
    std::optional<qsizetype> m_currentLine;
};
