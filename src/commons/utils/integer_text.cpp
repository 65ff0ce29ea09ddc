/*
 * Matches the whole text against one pattern first, then converts only the digits, so the number
 * parser never sees a sign or prefix.
 */
#include "commons/utils/integer_text.h"

#include <QRegularExpression>

std::optional<qint64> parseInteger(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral(R"(^([+-]?)(?:0[xX]([0-9a-fA-F]+)|([0-9]+))$)"));
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // For "-0x1F", group 2 holds "1F", giving 31 and then -31; "010" fills group 3 and is decimal
    // 10.
    const bool hexadecimal = match.capturedLength(2) > 0;
    const qint64 magnitude = hexadecimal ? match.captured(2).toLongLong(&ok, 16) : match.captured(3).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return match.captured(1) == u"-" ? -magnitude : magnitude;
}
