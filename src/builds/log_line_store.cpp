#include "builds/log_line_store.h"

#include "commons/utils/small_files.h"

#include <QLatin1StringView>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The lines that read like an error, kept to forms that compilers and xcodebuild
// print only on failure:
//   `path:line:col: error:` (clang, swift; Dart prints `Error:`), also `fatal error:`
//   a line holding "❌" (xcpretty and fastlane mark failures so)
//   "** BUILD FAILED **" and "** ARCHIVE FAILED **" (xcodebuild's summary)
//   a line starting with `Error:` or `error:` (Flutter tool, linker driver)
bool readsLikeError(QByteArrayView line)
{
    static const QRegularExpression located(QStringLiteral(R"(:\d+:\d+: (?:fatal )?error:)"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (line.startsWith("Error:") || line.startsWith("error:") || line.contains("** BUILD FAILED **")
        || line.contains("** ARCHIVE FAILED **") || line.contains("\xE2\x9D\x8C")) {
        return true;
    }
    // Cheap filter first: the expression runs only on lines that can match it.
    return (line.contains("rror:") || line.contains("RROR:")) && located.match(QString::fromUtf8(line)).hasMatch();
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

LogLineStore::LogLineStore(QObject *parent)
    : QObject(parent)
{
    m_lineStarts.append(0);
}

void LogLineStore::reset(QStringView text)
{
    m_text.clear();
    m_lineStarts = {0};
    m_checkedLines = 0;
    m_firstErrorLine.reset();
    appendUtf8(text.toUtf8());
    emit wasReset();
}

void LogLineStore::append(QStringView text)
{
    if (text.isEmpty()) {
        return;
    }
    const qsizetype firstChanged = lineCount() - 1;
    appendUtf8(text.toUtf8());
    emit linesAppended(firstChanged);
}

void LogLineStore::appendUtf8(const QByteArray &utf8)
{
    qsizetype offset = m_text.size();
    m_text.append(utf8);
    for (qsizetype at = 0; (at = utf8.indexOf('\n', at)) >= 0; ++at) {
        m_lineStarts.append(offset + at + 1);
    }
    // Complete lines never change again: look at each of them once.
    for (; m_checkedLines < lineCount() - 1 && !m_firstErrorLine; ++m_checkedLines) {
        if (readsLikeError(lineBytes(m_checkedLines))) {
            m_firstErrorLine = m_checkedLines;
        }
    }
    if (m_firstErrorLine) {
        m_checkedLines = lineCount() - 1;
    }
}

qsizetype LogLineStore::lineCount() const
{
    return m_lineStarts.size();
}

QByteArrayView LogLineStore::lineBytes(qsizetype index) const
{
    const qsizetype start = m_lineStarts.at(index);
    qsizetype end = index + 1 < m_lineStarts.size() ? m_lineStarts.at(index + 1) - 1 : m_text.size();
    if (end > start && m_text.at(end - 1) == '\r') {
        --end;
    }
    return QByteArrayView(m_text).sliced(start, end - start);
}

QString LogLineStore::line(qsizetype index) const
{
    return QString::fromUtf8(lineBytes(index));
}

qsizetype LogLineStore::textSize() const
{
    return m_text.size();
}

QString LogLineStore::text() const
{
    return QString::fromUtf8(m_text);
}

qsizetype LogLineStore::lineAt(qsizetype offset) const
{
    return std::upper_bound(m_lineStarts.cbegin(), m_lineStarts.cend(), offset) - m_lineStarts.cbegin() - 1;
}

std::optional<qsizetype> LogLineStore::find(const QString &needle, qsizetype from, bool backwards) const
{
    if (needle.isEmpty() || from < 0 || from >= lineCount()) {
        return std::nullopt;
    }
    if (isAscii(needle)) {
        // An ASCII needle matches the UTF-8 bytes as Latin-1 text: multi-byte
        // sequences hold no ASCII byte, and no Latin-1 letter folds into ASCII.
        // A needle holds no line break, so a match never spans two lines.
        const QByteArray latin1 = needle.toLatin1();
        const QLatin1StringView haystack(m_text.constData(), m_text.size());
        const QLatin1StringView pattern(latin1);
        qsizetype at = -1;
        if (!backwards) {
            at = haystack.indexOf(pattern, m_lineStarts.at(from), Qt::CaseInsensitive);
        } else if (const qsizetype last = m_lineStarts.at(from) + lineBytes(from).size() - pattern.size(); last >= 0) {
            // A negative start would count from the end.
            at = haystack.lastIndexOf(pattern, last, Qt::CaseInsensitive);
        }
        return at < 0 ? std::nullopt : std::optional(lineAt(at));
    }
    const qsizetype step = backwards ? -1 : 1;
    for (qsizetype index = from; index >= 0 && index < lineCount(); index += step) {
        if (line(index).contains(needle, Qt::CaseInsensitive)) {
            return index;
        }
    }
    return std::nullopt;
}

qsizetype LogLineStore::countMatchingLines(const QString &needle) const
{
    qsizetype count = 0;
    for (auto index = find(needle, 0); index; index = find(needle, *index + 1)) {
        ++count;
    }
    return count;
}

std::optional<qsizetype> LogLineStore::firstErrorLine() const
{
    if (m_firstErrorLine) {
        return m_firstErrorLine;
    }
    // The open last line may already read like an error.
    const qsizetype last = lineCount() - 1;
    return readsLikeError(lineBytes(last)) ? std::optional(last) : std::nullopt;
}

bool LogLineStore::saveTo(const QString &path, QString *error) const
{
    const QString failure = replaceFile(path, m_text);
    if (error) {
        *error = failure;
    }
    return failure.isEmpty();
}
