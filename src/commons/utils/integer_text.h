#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The integer a text holds: an optional sign and decimal digits, or a
// hexadecimal number with the prefix 0x, with white space around allowed. None
// for anything else, including a number beyond 64 bits. Every integer a user
// types or a project file gives is read by this one rule, so that what a form
// accepts is what it sends.
std::optional<qint64> parseInteger(const QString &text);
