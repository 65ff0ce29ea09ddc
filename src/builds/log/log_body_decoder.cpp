/*
 * Decodes a JSON string body piece by piece through a state machine whose position lives in the
 * members, so a piece may end anywhere, even inside an escape or a UTF-8 sequence. feed() hands
 * the input to the handler of the current state, and plain text goes by in runs. Decoded ASCII
 * passes through emitText(), which holds a backslash back to see whether "n" follows. finish()
 * must come last, since it writes a backslash still held. A failure is final, but text written
 * before it stays in the output.
 */
#include "builds/log/log_body_decoder.h"

#include <QChar>
#include <QStringView>

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isJsonSpace(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

int hexDigit(char byte)
{
    if (byte >= '0' && byte <= '9')
        return byte - '0';
    // Setting bit 0x20 folds upper case to lower: 'A' (0x41) becomes 'a' (0x61), which gives 10.
    const char lower = char(byte | 0x20);
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

// The end of the run of plain ASCII text at `position`: no quote, backslash nor
// byte of a multi-byte sequence.
const char *plainRunEnd(const char *position, const char *end)
{
    while (position != end) {
        const auto byte = static_cast<unsigned char>(*position);
        if (byte == '"' || byte == '\\' || byte >= 0x80)
            break;
        ++position;
    }
    return position;
}

} // namespace

bool LogBodyDecoder::fail()
{
    m_state = State::failed;
    return false;
}

bool LogBodyDecoder::feed(QByteArrayView bytes, QByteArray &out)
{
    const char *position = bytes.data();
    const char *const end = position + bytes.size();
    while (position != end) {
        switch (m_state) {
        case State::failed:
            return false;
        case State::before:
            if (*position == '"')
                m_state = State::text;
            else if (!isJsonSpace(*position))
                return fail();
            ++position;
            break;
        case State::after:
            if (!isJsonSpace(*position))
                return fail();
            ++position;
            break;
        case State::text:
            decodeText(position, end, out);
            break;
        case State::escape:
            if (!takeEscape(*position++, out))
                return fail();
            break;
        case State::unicode:
            if (!takeHexDigit(*position++, out))
                return fail();
            break;
        }
    }
    // decodeText() returns nothing, so a failure on the last byte of a piece shows only in the
    // state.
    return m_state != State::failed;
}

bool LogBodyDecoder::finish(QByteArray &out)
{
    if (m_state != State::after)
        return fail();
    if (m_backslashHeld)
        out.append('\\');
    m_backslashHeld = false;
    return true;
}

void LogBodyDecoder::decodeText(const char *&position, const char *end, QByteArray &out)
{
    // An unfinished sequence comes before all else: a quote or backslash inside it is below
    // m_lowest and fails instead of ending the text.
    if (m_continuations > 0) {
        if (!takeMultiByte(static_cast<unsigned char>(*position++), out))
            fail();
        return;
    }
    const char *const runEnd = plainRunEnd(position, end);
    if (runEnd != position) {
        flushSurrogate(out);
        emitText(QByteArrayView(position, runEnd), out);
        position = runEnd;
        return;
    }
    const auto byte = static_cast<unsigned char>(*position++);
    if (byte == '"') {
        flushSurrogate(out);
        m_state = State::after;
    } else if (byte == '\\') {
        m_state = State::escape;
    } else if (!takeMultiByte(byte, out)) {
        fail();
    }
}

// Checks a multi-byte UTF-8 sequence byte by byte (the ranges of the Unicode
// standard's table of well-formed sequences: no overlong form, no surrogate,
// nothing above U+10FFFF) and copies it as it is.
bool LogBodyDecoder::takeMultiByte(unsigned char byte, QByteArray &out)
{
    if (m_continuations > 0) {
        if (byte < m_lowest || byte > m_highest)
            return false;
        --m_continuations;
        // Only the byte after the lead has a narrowed range; later ones take the full 0x80 to
        // 0xBF.
        m_lowest = 0x80;
        m_highest = 0xBF;
        out.append(char(byte));
        return true;
    }
    flushSurrogate(out);
    if (m_backslashHeld) {
        out.append('\\');
        m_backslashHeld = false;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
        m_continuations = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        m_continuations = 2;
        // 0xE0 followed by less than 0xA0 would encode a value below U+0800, which fits in two
        // bytes; 0xED followed by more than 0x9F would encode a surrogate.
        if (byte == 0xE0)
            m_lowest = 0xA0;
        else if (byte == 0xED)
            m_highest = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        m_continuations = 3;
        if (byte == 0xF0)
            m_lowest = 0x90;
        else if (byte == 0xF4)
            m_highest = 0x8F;
    } else {
        return false;
    }
    out.append(char(byte));
    return true;
}

bool LogBodyDecoder::takeEscape(char byte, QByteArray &out)
{
    // Set before the byte is read, so that after an escaped lead byte decodeText() takes its
    // continuation bytes.
    m_state = State::text;
    if (byte == 'u') {
        m_state = State::unicode;
        m_digits = 0;
        m_unit = 0;
        return true;
    }
    flushSurrogate(out);
    switch (byte) {
    case 'b':
        emitCodePoint('\b', out);
        return true;
    case 'f':
        emitCodePoint('\f', out);
        return true;
    case 'n':
        emitCodePoint('\n', out);
        return true;
    case 'r':
        emitCodePoint('\r', out);
        return true;
    case 't':
        emitCodePoint('\t', out);
        return true;
    default:
        break;
    }
    // Any other escaped character stands for itself ('"', '\\', '/', and the
    // unknown ones), read as text of the string.
    if (static_cast<unsigned char>(byte) < 0x80) {
        emitCodePoint(char32_t(byte), out);
        return true;
    }
    return takeMultiByte(static_cast<unsigned char>(byte), out);
}

bool LogBodyDecoder::takeHexDigit(char byte, QByteArray &out)
{
    const int digit = hexDigit(byte);
    if (digit < 0)
        return false;
    m_unit = m_unit * 16 + char32_t(digit);
    if (++m_digits < 4)
        return true;
    m_state = State::text;
    if (m_unit >= 0xDC00 && m_unit <= 0xDFFF && m_highSurrogate) {
        // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        emitCodePoint(0x10000 + ((m_highSurrogate - 0xD800) << 10) + (m_unit - 0xDC00), out);
        m_highSurrogate = 0;
        return true;
    }
    // A high surrogate not followed by a low one becomes U+FFFD before the new unit is handled;
    // that unit may itself be a high one, which then waits.
    flushSurrogate(out);
    if (m_unit >= 0xD800 && m_unit <= 0xDBFF)
        m_highSurrogate = m_unit;
    else
        emitCodePoint(m_unit, out);
    return true;
}

void LogBodyDecoder::flushSurrogate(QByteArray &out)
{
    if (!m_highSurrogate)
        return;
    m_highSurrogate = 0;
    emitCodePoint(replacementCharacter, out);
}

void LogBodyDecoder::emitCodePoint(char32_t codePoint, QByteArray &out)
{
    // Only a low surrogate without its high half is caught here, since high ones wait in
    // m_highSurrogate.
    if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
        codePoint = replacementCharacter;
    if (codePoint < 0x80) {
        const char byte = char(codePoint);
        emitText(QByteArrayView(&byte, 1), out);
        return;
    }
    // A character outside ASCII cannot be the awaited "n", so the held backslash goes out first.
    if (m_backslashHeld) {
        out.append('\\');
        m_backslashHeld = false;
    }
    out.append(QStringView(QChar::fromUcs4(codePoint)).toUtf8());
}

// Writes decoded ASCII text; a backslash followed by "n" becomes a line break.
void LogBodyDecoder::emitText(QByteArrayView text, QByteArray &out)
{
    while (!text.isEmpty()) {
        // The body's bytes a\\nb arrive as "a", a lone backslash, then "nb": the backslash is
        // held, and the "n" of the next call turns it into a line break.
        if (m_backslashHeld) {
            m_backslashHeld = false;
            if (text.front() == 'n') {
                out.append('\n');
                text = text.sliced(1);
                continue;
            }
            out.append('\\');
        }
        const qsizetype backslash = text.indexOf('\\');
        if (backslash < 0) {
            out.append(text);
            return;
        }
        out.append(text.first(backslash));
        m_backslashHeld = true;
        text = text.sliced(backslash + 1);
    }
}
