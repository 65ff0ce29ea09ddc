// The escape decoder of build log lines.
#include "fuzz_input.h"

#include "commons/utils/unescape.h"

#include <QStringDecoder>

namespace {

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = bytesOf(data, size);
    QByteArray out;
    appendUnescaped(text, out);
    require(!isUtf8(text) || isUtf8(out), "UTF-8 text decodes to UTF-8 text");
    return 0;
}
