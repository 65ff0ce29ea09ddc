#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Decodes the backslash escapes of a build log line (\n, \t, \xHH, \uHHHH,
// \u{H...}, ...) from UTF-8 `text` and appends the UTF-8 result to `out`, so that
// a long log never passes through UTF-16. Malformed escapes are dropped or
// copied, never reported; an unpaired surrogate becomes U+FFFD.
void appendUnescaped(QByteArrayView text, QByteArray &out);
