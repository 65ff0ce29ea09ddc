/*
 * Keeps the number of matching lines and a current match in step with a log store. Complete lines
 * are counted once, as they arrive, while the open last line may still change, so matchCount()
 * searches it at each call. Moving to a match wraps around the ends of the log.
 */
#include "builds/log/log_search.h"

#include "builds/log/log_line_store.h"

#include <algorithm>

LogSearch::LogSearch(const LogLineStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    connect(&store, &LogLineStore::linesAppended, this, &LogSearch::countNewLines);
    connect(&store, &LogLineStore::wasReset, this, [this] {
        recount();
        // The line number belonged to the text that was replaced.
        m_currentLine.reset();
        emit changed();
    });
}

void LogSearch::setNeedle(const QString &needle, qsizetype fromLine)
{
    m_needle = needle;
    recount();
    m_currentLine = findWrapping(std::clamp<qsizetype>(fromLine, 0, m_store.lineCount() - 1), false);
    emit changed();
}

qsizetype LogSearch::matchCount() const
{
    if (m_needle.isEmpty()) {
        return 0;
    }
    const qsizetype last = m_store.lineCount() - 1;
    return m_completeMatches + m_store.countMatchingLines(m_needle, last, last + 1);
}

void LogSearch::next()
{
    if (const auto found = findWrapping(m_currentLine ? *m_currentLine + 1 : 0, false)) {
        m_currentLine = found;
        emit changed();
    }
}

void LogSearch::previous()
{
    if (const auto found = findWrapping(m_currentLine ? *m_currentLine - 1 : m_store.lineCount() - 1, true)) {
        m_currentLine = found;
        emit changed();
    }
}

void LogSearch::countNewLines()
{
    const qsizetype complete = m_store.lineCount() - 1;
    if (!m_needle.isEmpty() && complete > m_countedLines) {
        m_completeMatches += m_store.countMatchingLines(m_needle, m_countedLines, complete);
    }
    m_countedLines = complete;
}

void LogSearch::recount()
{
    m_completeMatches = 0;
    m_countedLines = 0;
    countNewLines();
}

std::optional<qsizetype> LogSearch::findWrapping(qsizetype from, bool backwards) const
{
    if (m_needle.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype count = m_store.lineCount();
    if (from < 0 || from >= count) {
        from = backwards ? count - 1 : 0;
    }
    if (auto found = m_store.find(m_needle, from, backwards)) {
        return found;
    }
    // Searches from the far end, so a sole match is found again.
    return m_store.find(m_needle, backwards ? count - 1 : 0, backwards);
}
