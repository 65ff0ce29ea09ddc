#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The integer a form text holds: an optional sign and decimal digits, or a
// hexadecimal number with the prefix 0x, with white space around allowed. None
// for anything else, including a number beyond 64 bits.
std::optional<qint64> parseInteger(const QString &text);

// The port a form text holds: an integer from 1 to 65535, never narrowed.
std::optional<quint16> parsePort(const QString &text);

// Three dot-separated numbers, as in "1.2.3".
bool isAppVersion(const QString &text);
