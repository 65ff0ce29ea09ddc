#pragma once

#include "commons/utils/integer_text.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The port a form text holds: an integer from 1 to 65535, never narrowed.
std::optional<quint16> parsePort(const QString &text);

// Three dot-separated numbers, as in "1.2.3".
bool isAppVersion(const QString &text);
