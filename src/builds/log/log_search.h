#pragma once

#include <QObject>
#include <QString>

#include <optional>

class LogLineStore;

// A search through a build log: the lines that contain the needle (ignoring
// case), how many there are as the log grows, and the one the user is on.
class LogSearch : public QObject {
    Q_OBJECT
public:
    explicit LogSearch(const LogLineStore &store, QObject *parent = nullptr);

    // Searches for `needle`; the current line becomes the first match at or
    // after `fromLine`, wrapping to the start.
    void setNeedle(const QString &needle, qsizetype fromLine = 0);
    QString needle() const { return m_needle; }

    qsizetype matchCount() const;
    std::optional<qsizetype> currentLine() const { return m_currentLine; }

    // Moves to the next (previous) matching line, wrapping around the log.
    void next();
    void previous();

signals:
    // The needle or the current line changed (not the count alone).
    void changed();

private:
    void countNewLines();
    void recount();
    std::optional<qsizetype> findWrapping(qsizetype from, bool backwards) const;

    const LogLineStore &m_store;
    QString m_needle;
    std::optional<qsizetype> m_currentLine;
    // Matches among the complete lines before `m_countedLines`; the open last
    // line is counted when asked, since it may still grow.
    qsizetype m_completeMatches = 0;
    qsizetype m_countedLines = 0;
};
