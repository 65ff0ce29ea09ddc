/*
 * Turns form and file texts into checked values, giving none or false for a bad one.
 */
#include "builds/project/form_texts.h"

#include <QRegularExpression>

std::optional<quint16> parsePort(const QString &text)
{
    const auto number = parseInteger(text);
    if (!number || *number < 1 || *number > 65535)
        return std::nullopt;
    // Lossless, since larger numbers were refused above.
    return quint16(*number);
}

bool isAppVersion(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[0-9]+\.[0-9]+\.[0-9]+$)"));
    return pattern.match(text).hasMatch();
}
