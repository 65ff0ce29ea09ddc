#include "builds/log/log_line_store.h"

#include "commons/platform/memory_hints.h"
#include "commons/utils/small_files.h"

#include <QLatin1StringView>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// Whether `text` holds `part`, looked for by its byte at `anchor`: one that is
// rare in build logs, so that memchr() passes over most of the text at once.
// Looking at every byte instead cost more than all else the log takes.
bool contains(QByteArrayView text, std::string_view part, size_t anchor)
{
    if (size_t(text.size()) < part.size()) {
        return false;
    }
    const char *const end = text.data() + text.size();
    for (const char *from = text.data() + anchor; from < end;) {
        const auto *found = static_cast<const char *>(std::memchr(from, part[anchor], size_t(end - from)));
        if (!found) {
            return false;
        }
        const char *const start = found - anchor;
        if (size_t(end - start) >= part.size() && std::equal(part.begin(), part.end(), start)) {
            return true;
        }
        from = found + 1;
    }
    return false;
}

// Each form that readsLikeError() knows holds one of these, so that text
// without any is skipped at once.
bool mayHoldError(QByteArrayView text)
{
    return contains(text, "rror:", 4) || contains(text, " FAILED **", 8) || contains(text, "\xE2\x9D\x8C", 1);
}

// The lines that read like an error, kept to forms that compilers and xcodebuild
// print only on failure:
//   `path:line:col: error:` (clang, swift; Dart prints `Error:`), also `fatal error:`
//   a line holding "❌" (xcpretty and fastlane mark failures so)
//   "** BUILD FAILED **" and "** ARCHIVE FAILED **" (xcodebuild's summary)
//   a line starting with `Error:` or `error:` (Flutter tool, linker driver)
bool readsLikeError(QByteArrayView line)
{
    static const QRegularExpression located(QStringLiteral(R"(:\d+:\d+: (?:fatal )?(?:error|Error):)"));
    if (!mayHoldError(line)) {
        return false;
    }
    return line.startsWith("Error:") || line.startsWith("error:") || line.contains("** BUILD FAILED **")
           || line.contains("** ARCHIVE FAILED **") || line.contains("\xE2\x9D\x8C")
           || located.match(QString::fromUtf8(line)).hasMatch();
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Blocks of about this size: large enough to search fast, small enough that
// allocating one costs no pause. A long log's later blocks are larger, up to
// eight times, so that they can be backed by huge pages.
constexpr qsizetype blockSize = 1024 * 1024;

// Makes room for one more line start, doubling the room when there is none, with
// the new room backed at once, as the text's blocks are.
void makeRoomForOne(QList<qsizetype> &starts)
{
    if (starts.size() < starts.capacity()) {
        return;
    }
    starts.reserve(std::max<qsizetype>(1024, starts.capacity() * 2));
    prepareForWriting(reinterpret_cast<char *>(starts.data() + starts.size()),
                      (starts.capacity() - starts.size()) * qsizetype(sizeof(qsizetype)));
}

} // namespace

LogLineStore::LogLineStore(QObject *parent)
    : QObject(parent)
    , m_blocks{QByteArray()}
    , m_blockStarts{0}
    , m_lineStarts{0}
{
}

void LogLineStore::reset(QStringView text)
{
    m_blocks = {QByteArray()};
    m_blockStarts = {0};
    m_textSize = 0;
    m_lineStarts = {0};
    m_checkedLines = 0;
    m_firstErrorLine.reset();
    m_longestLineSize = 0;
    store(text.toUtf8());
    emit wasReset();
}

void LogLineStore::takeFrom(LogLineStore &other)
{
    m_blocks = std::exchange(other.m_blocks, {QByteArray()});
    m_blockStarts = std::exchange(other.m_blockStarts, {0});
    m_textSize = std::exchange(other.m_textSize, 0);
    m_lineStarts = std::exchange(other.m_lineStarts, {0});
    m_checkedLines = std::exchange(other.m_checkedLines, 0);
    m_firstErrorLine = std::exchange(other.m_firstErrorLine, std::nullopt);
    m_longestLineSize = std::exchange(other.m_longestLineSize, 0);
    emit wasReset();
    emit other.wasReset();
}

void LogLineStore::endLine()
{
    if (m_lineStarts.last() != m_textSize) {
        appendUtf8("\n");
    }
}

void LogLineStore::append(QStringView text)
{
    appendUtf8(text.toUtf8());
}

void LogLineStore::appendUtf8(QByteArrayView utf8)
{
    if (utf8.isEmpty()) {
        return;
    }
    const qsizetype firstChanged = lineCount() - 1;
    store(utf8);
    emit linesAppended(firstChanged);
}

void LogLineStore::store(QByteArrayView utf8)
{
    const qsizetype offset = m_textSize;
    const qsizetype firstChanged = lineCount() - 1;
    const bool atLineStart = m_lineStarts.last() == offset;
    if (const QByteArray &last = m_blocks.last();
        atLineStart && !last.isEmpty() && last.size() + utf8.size() > last.capacity()) {
        m_blocks.append(QByteArray());
        m_blockStarts.append(offset);
    }
    QByteArray &block = m_blocks.last();
    if (block.isEmpty()) {
        // As large as the text so far, within limits, as a growing list would be.
        block.reserve(std::max(std::clamp(m_textSize, blockSize, 8 * blockSize), utf8.size()));
        // A long log fills block after block: a page fault for each page of them
        // cost more than reading and decoding the stream.
        prepareForWriting(block.data(), block.capacity());
    }
    block.append(utf8);
    m_textSize += utf8.size();
    const char *const begin = utf8.data();
    const char *const end = begin + utf8.size();
    qsizetype start = m_lineStarts.last();
    // An empty text may have no data at all, which memchr() must not be given.
    for (const char *at = begin; at != end && (at = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at))));
         ++at) {
        const qsizetype lineEnd = offset + (at - begin);
        // Measured here unless it began before this text (then it is measured whole below).
        if (start >= offset) {
            const bool carriageReturn = at > begin && at[-1] == '\r';
            m_longestLineSize = std::max(m_longestLineSize, lineEnd - start - qsizetype(carriageReturn));
        }
        start = lineEnd + 1;
        makeRoomForOne(m_lineStarts);
        m_lineStarts.append(start);
    }
    m_longestLineSize =
        std::max({m_longestLineSize, lineBytes(firstChanged).size(), lineBytes(lineCount() - 1).size()});
    // Complete lines never change again: look at each of them once, all the
    // new ones together first, and line by line only when an error may be there.
    const qsizetype complete = lineCount() - 1;
    if (!m_firstErrorLine && m_checkedLines < complete
        && regionMayHoldError(m_lineStarts.at(m_checkedLines), m_lineStarts.at(complete))) {
        for (; m_checkedLines < complete && !m_firstErrorLine; ++m_checkedLines) {
            if (readsLikeError(lineBytes(m_checkedLines))) {
                m_firstErrorLine = m_checkedLines;
            }
        }
    }
    m_checkedLines = complete;
}

bool LogLineStore::regionMayHoldError(qsizetype from, qsizetype to) const
{
    // The region holds whole lines, so no form is cut by a block's end.
    for (qsizetype block = blockAt(from); block < m_blocks.size() && m_blockStarts.at(block) < to; ++block) {
        const qsizetype start = std::max(from, m_blockStarts.at(block)) - m_blockStarts.at(block);
        const qsizetype end = std::min(to - m_blockStarts.at(block), m_blocks.at(block).size());
        if (mayHoldError(QByteArrayView(m_blocks.at(block)).sliced(start, end - start))) {
            return true;
        }
    }
    return false;
}

qsizetype LogLineStore::lineCount() const
{
    return m_lineStarts.size();
}

qsizetype LogLineStore::blockAt(qsizetype offset) const
{
    return std::upper_bound(m_blockStarts.cbegin(), m_blockStarts.cend(), offset) - m_blockStarts.cbegin() - 1;
}

QByteArrayView LogLineStore::lineBytes(qsizetype index) const
{
    const qsizetype start = m_lineStarts.at(index);
    const qsizetype end = index + 1 < m_lineStarts.size() ? m_lineStarts.at(index + 1) - 1 : m_textSize;
    const qsizetype block = blockAt(start);
    QByteArrayView bytes = QByteArrayView(m_blocks.at(block)).sliced(start - m_blockStarts.at(block), end - start);
    return bytes.endsWith('\r') ? bytes.chopped(1) : bytes;
}

QString LogLineStore::line(qsizetype index) const
{
    return QString::fromUtf8(lineBytes(index));
}

qsizetype LogLineStore::textSize() const
{
    return m_textSize;
}

QString LogLineStore::text() const
{
    return QString::fromUtf8(m_blocks.join());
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
        return findAscii(needle, from, backwards);
    }
    const qsizetype step = backwards ? -1 : 1;
    for (qsizetype index = from; index >= 0 && index < lineCount(); index += step) {
        if (line(index).contains(needle, Qt::CaseInsensitive)) {
            return index;
        }
    }
    return std::nullopt;
}

std::optional<qsizetype> LogLineStore::findAscii(const QString &needle, qsizetype from, bool backwards) const
{
    // An ASCII needle matches the UTF-8 bytes as Latin-1 text: multi-byte
    // sequences hold no ASCII byte, and no Latin-1 letter folds into ASCII.
    // A needle holds no line break, so a match never spans two lines, nor two
    // blocks.
    const QByteArray latin1 = needle.toLatin1();
    const QLatin1StringView pattern(latin1);
    const qsizetype start = m_lineStarts.at(from);
    const qsizetype first = blockAt(start);
    for (qsizetype block = first; block >= 0 && block < m_blocks.size(); block += backwards ? -1 : 1) {
        const QLatin1StringView haystack(m_blocks.at(block));
        const qsizetype local = start - m_blockStarts.at(block);
        qsizetype at = -1;
        if (!backwards) {
            at = haystack.indexOf(pattern, block == first ? local : 0, Qt::CaseInsensitive);
        } else {
            // The last place a match may start; a negative start would count from the end.
            const qsizetype last = (block == first ? local + lineBytes(from).size() : haystack.size()) - pattern.size();
            at = last < 0 ? -1 : haystack.lastIndexOf(pattern, last, Qt::CaseInsensitive);
        }
        if (at >= 0) {
            return lineAt(m_blockStarts.at(block) + at);
        }
    }
    return std::nullopt;
}

qsizetype LogLineStore::countMatchingLines(const QString &needle) const
{
    return countMatchingLines(needle, 0, lineCount());
}

qsizetype LogLineStore::countMatchingLines(const QString &needle, qsizetype from, qsizetype to) const
{
    qsizetype count = 0;
    for (auto index = find(needle, from); index && *index < to; index = find(needle, *index + 1)) {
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
    const QString failure = replaceFile(path, m_blocks.join());
    if (error) {
        *error = failure;
    }
    return failure.isEmpty();
}
