#pragma once

#include <QString>

// Decodes the backslash escapes of a build log line (\n, \t, \xHH, \uHHHH,
// \u{H...}, ...). Malformed escapes are dropped or copied, never reported.
QString unescape(const QString &text);
