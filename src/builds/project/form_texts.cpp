#include "builds/project/form_texts.h"

#include <QRegularExpression>

std::optional<qint64> parseInteger(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral(R"(^([+-]?)(?:0[xX]([0-9a-fA-F]+)|([0-9]+))$)"));
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const bool hexadecimal = match.capturedLength(2) > 0;
    const qint64 magnitude = hexadecimal ? match.captured(2).toLongLong(&ok, 16) : match.captured(3).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return match.captured(1) == u"-" ? -magnitude : magnitude;
}

std::optional<quint16> parsePort(const QString &text)
{
    const auto number = parseInteger(text);
    if (!number || *number < 1 || *number > 65535)
        return std::nullopt;
    return quint16(*number);
}

bool isAppVersion(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[0-9]+\.[0-9]+\.[0-9]+$)"));
    return pattern.match(text).hasMatch();
}
