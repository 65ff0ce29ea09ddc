#include "commons/utils/unescape.h"

namespace {

// A base-16 integer with an optional sign, as the escapes are read; none when
// invalid or negative.
std::optional<uint> hexValue(QStringView digits)
{
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok, 16);
    if (!ok || value < 0 || value > 0x7FFFFFFF)
        return std::nullopt;
    return uint(value);
}

void appendCodePoint(QString &result, uint codePoint)
{
    if (codePoint > 0x10FFFF)
        return; // not a character
    if (codePoint > 0xFFFF) {
        const char32_t character = codePoint;
        result += QString::fromUcs4(&character, 1);
    } else {
        result += QChar(char16_t(codePoint));
    }
}

// Reads "{hex}" at `position`; the length consumed, or 0 when there is no such group.
qsizetype bracedGroupLength(QStringView text, qsizetype position)
{
    if (position >= text.size() || text[position] != u'{')
        return 0;
    qsizetype end = position + 1;
    while (end < text.size() && text[end].isLetterOrNumber() && text[end].unicode() < 128)
        ++end;
    if (end == position + 1 || end >= text.size() || text[end] != u'}')
        return 0;
    return end - position + 1;
}

} // namespace

QString unescape(const QString &text)
{
    QString result;
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype backslash = text.indexOf(u'\\', position);
        if (backslash < 0) {
            result += QStringView(text).mid(position);
            break;
        }
        result += QStringView(text).mid(position, backslash - position);
        if (backslash + 1 >= text.size())
            break;
        const QChar selector = text[backslash + 1];
        position = backslash + 2;
        switch (selector.unicode()) {
        case u't':
            result += u'\t';
            break;
        case u'r':
            result += u'\r';
            break;
        case u'n':
            result += u'\n';
            break;
        case u'f':
            result += u'\f';
            break;
        case u'b':
            result += u'\b';
            break;
        case u'v':
            result += u'\v';
            break;
        case u'x': {
            if (text.size() - position < 2)
                return result;
            if (const auto value = hexValue(QStringView(text).mid(position, 2)))
                appendCodePoint(result, *value);
            position += 2;
            break;
        }
        case u'u': {
            if (text.size() - position < 4)
                return result;
            if (text[position] == u'{') {
                const qsizetype group = bracedGroupLength(text, position);
                if (group > 0) {
                    if (const auto value = hexValue(QStringView(text).mid(position + 1, group - 2)))
                        appendCodePoint(result, *value);
                    position += group;
                }
            } else if (const auto value = hexValue(QStringView(text).mid(position, 4))) {
                result += QChar(char16_t(*value));
                position += 4;
            }
            break;
        }
        default:
            result += selector; // also a backslash itself
        }
    }
    return result;
}
