// The whole-log answer, decoded as it arrives.
#include "fuzz_input.h"

#include "builds/log/log_body_decoder.h"

#include <optional>

namespace {

std::optional<QByteArray> decoded(QByteArrayView body, qsizetype chunkSize)
{
    LogBodyDecoder decoder;
    QByteArray text;
    if (!inPieces(body, chunkSize, [&](QByteArrayView piece) { return decoder.feed(piece, text); })
        || !decoder.finish(text))
        return std::nullopt;
    return text;
}

} // namespace

// The first byte chooses the size of the pieces the rest arrives in, as the network cuts it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = bytesOf(data + 1, size - 1);
    const std::optional<QByteArray> text = decoded(body, data[0] + 1);
    require(text == decoded(body, body.size() + 1), "the text does not depend on how the body is cut");
    require(!text || isUtf8(*text), "a decoded log is UTF-8");
    return 0;
}
