#include "commons/utils/unescape.h"

#include <QChar>
#include <QStringView>

#include <cstring>
#include <optional>

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// A base-16 integer with an optional sign, as the escapes are read; none when
// invalid or negative.
std::optional<char32_t> hexValue(QByteArrayView digits)
{
    // The number parser stops at a NUL byte, which would make the escape take the
    // bytes after it, parts of a character among them, as digits.
    if (digits.contains('\0'))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok, 16);
    if (!ok || value < 0 || value > 0x7FFFFFFF)
        return std::nullopt;
    return char32_t(value);
}

bool isAsciiLetterOrDigit(char c)
{
    const char lower = char(c | 0x20);
    return (c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'z');
}

// How many of the first bytes of `text` are ASCII: a malformed escape drops its
// characters, never the first bytes of a multi-byte character that follows it.
qsizetype asciiPrefixLength(QByteArrayView text)
{
    qsizetype length = 0;
    while (length < text.size() && uchar(text[length]) < 0x80)
        ++length;
    return length;
}

bool isHighSurrogate(char32_t value)
{
    return value >= 0xD800 && value <= 0xDBFF;
}

bool isLowSurrogate(char32_t value)
{
    return value >= 0xDC00 && value <= 0xDFFF;
}

// Writes the decoded text straight into room made for all of it beforehand:
// decoding never lengthens a text (no escape stands for more bytes than it is
// written with). Appending piece by piece cost more than the decoding itself.
class Output {
public:
    explicit Output(char *at)
        : m_at(at)
    {
    }
    char *end() const { return m_at; }
    void put(char byte) { *m_at++ = byte; }
    void put(QByteArrayView bytes)
    {
        std::memcpy(m_at, bytes.data(), size_t(bytes.size()));
        m_at += bytes.size();
    }

private:
    char *m_at;
};

void appendCodePoint(Output &out, char32_t codePoint)
{
    if (codePoint > 0x10FFFF)
        return; // not a character
    if (isHighSurrogate(codePoint) || isLowSurrogate(codePoint))
        codePoint = replacementCharacter;
    if (codePoint < 0x80)
        out.put(char(codePoint));
    else
        out.put(QStringView(QChar::fromUcs4(codePoint)).toUtf8());
}

// Reads "{hex}" at `position`; the length consumed, or 0 when there is no such group.
qsizetype bracedGroupLength(QByteArrayView text, qsizetype position)
{
    if (position >= text.size() || text[position] != '{')
        return 0;
    qsizetype end = position + 1;
    while (end < text.size() && isAsciiLetterOrDigit(text[end]))
        ++end;
    if (end == position + 1 || end >= text.size() || text[end] != '}')
        return 0;
    return end - position + 1;
}

// Reads the escape after "\u" at `position` (four digits or a braced group).
// Returns the position after it; a value is set when the escape held one.
qsizetype readUnicodeEscape(QByteArrayView text, qsizetype position, std::optional<char32_t> &value)
{
    if (text[position] == '{') {
        const qsizetype group = bracedGroupLength(text, position);
        if (group == 0)
            return position;
        value = hexValue(text.sliced(position + 1, group - 2));
        return position + group;
    }
    value = hexValue(text.sliced(position, 4));
    return value ? position + 4 : position;
}

} // namespace

void appendUnescaped(QByteArrayView text, QByteArray &out)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    Output decoded(out.data() + start);
    // A high surrogate waits here for the low one that may follow it (0: none).
    char32_t pendingHigh = 0;
    const auto flushPending = [&] {
        if (pendingHigh != 0)
            appendCodePoint(decoded, pendingHigh);
        pendingHigh = 0;
    };
    qsizetype position = 0;
    while (position < text.size()) {
        const auto *found =
            static_cast<const char *>(std::memchr(text.data() + position, '\\', size_t(text.size() - position)));
        const qsizetype backslash = found ? found - text.data() : text.size();
        if (backslash > position) {
            flushPending();
            decoded.put(text.sliced(position, backslash - position));
        }
        if (backslash + 1 >= text.size())
            break;
        const char selector = text[backslash + 1];
        position = backslash + 2;
        if (selector == 'u') {
            if (text.size() - position < 4)
                break;
            std::optional<char32_t> value;
            position = readUnicodeEscape(text, position, value);
            if (value && pendingHigh != 0 && isLowSurrogate(*value)) {
                appendCodePoint(decoded, 0x10000 + ((pendingHigh - 0xD800) << 10) + (*value - 0xDC00));
                pendingHigh = 0;
                continue;
            }
            flushPending();
            if (value && isHighSurrogate(*value))
                pendingHigh = *value;
            else if (value)
                appendCodePoint(decoded, *value);
            continue;
        }
        flushPending();
        switch (selector) {
        case 't':
            decoded.put('\t');
            break;
        case 'r':
            decoded.put('\r');
            break;
        case 'n':
            decoded.put('\n');
            break;
        case 'f':
            decoded.put('\f');
            break;
        case 'b':
            decoded.put('\b');
            break;
        case 'v':
            decoded.put('\v');
            break;
        case 'x':
            if (text.size() - position < 2) {
                position = text.size();
                break;
            }
            if (const auto value = hexValue(text.sliced(position, 2)))
                appendCodePoint(decoded, *value);
            position += asciiPrefixLength(text.sliced(position, 2));
            break;
        default:
            decoded.put(selector); // also a backslash itself
        }
    }
    flushPending();
    out.truncate(decoded.end() - out.constData());
}
