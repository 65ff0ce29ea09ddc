#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Reads the answer of the whole-log endpoint as it arrives: a body that is one
// JSON string, in strict UTF-8, whose text escapes its line breaks once more than
// JSON needs. Writes the log's UTF-8 text, with every backslash followed by "n"
// turned into a line break, so that the log never passes through UTF-16 nor is
// held twice. Like the JSON reader of the request layer it accepts control
// characters in the string and takes an unknown escape for the character
// escaped; an unpaired surrogate becomes U+FFFD.
class LogBodyDecoder {
public:
    // Appends the text that `bytes` completes to `out`; false once the body is
    // not a JSON string (later calls then do nothing).
    bool feed(QByteArrayView bytes, QByteArray &out);
    // Ends the body: false when it did not hold a whole JSON string.
    bool finish(QByteArray &out);

private:
    enum class State { before, text, escape, unicode, after, failed };

    bool fail();
    void decodeText(const char *&position, const char *end, QByteArray &out);
    bool takeMultiByte(unsigned char byte, QByteArray &out);
    bool takeEscape(char byte, QByteArray &out);
    bool takeHexDigit(char byte, QByteArray &out);
    void emitCodePoint(char32_t codePoint, QByteArray &out);
    void emitText(QByteArrayView text, QByteArray &out);
    void flushSurrogate(QByteArray &out);

    State m_state = State::before;
    // The continuation bytes the current UTF-8 sequence still needs, and the
    // range its next byte must fall in.
    int m_continuations = 0;
    unsigned char m_lowest = 0x80;
    unsigned char m_highest = 0xBF;
    // The digits of a \u escape read so far.
    int m_digits = 0;
    char32_t m_unit = 0;
    // A high surrogate waiting for its low half.
    char32_t m_highSurrogate = 0;
    // A backslash of the text, written once the next character shows whether it
    // starts an escaped line break.
    bool m_backslashHeld = false;
};
