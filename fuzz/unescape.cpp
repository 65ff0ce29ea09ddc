// The escape decoder of build log lines.
#include "fuzz_input.h"

#include "commons/utils/unescape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = bytesOf(data, size);
    QByteArray out;
    appendUnescaped(text, out);
    require(!isUtf8(text) || isUtf8(out), "UTF-8 text decodes to UTF-8 text");
    return 0;
}
