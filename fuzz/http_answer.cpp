// The service's answer to an upload, read off the connection as it arrives.
#include "fuzz_input.h"

#include "commons/http/http_answer_reader.h"

namespace {

struct Outcome {
    HttpAnswerReader::State state;
    HttpResponse answer;
};

// Reads until the answer is settled or the bytes run out, then the connection ends.
Outcome outcomeOf(QByteArrayView bytes, qsizetype pieceSize, qint64 bodyLimit)
{
    HttpAnswerReader reader(bodyLimit);
    inPieces(bytes, pieceSize,
             [&](QByteArrayView piece) { return reader.feed(piece) == HttpAnswerReader::State::reading; });
    reader.end();
    return {reader.state(), reader.takeAnswer()};
}

} // namespace

// The first byte chooses the size of the pieces the rest arrives in, the second the
// body's limit (small, so that the limit is reached).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray bytes = bytesOf(data + 2, size - 2);
    const qint64 bodyLimit = data[1] * 16;
    const Outcome cut = outcomeOf(bytes, data[0] + 1, bodyLimit);
    const Outcome whole = outcomeOf(bytes, bytes.size() + 1, bodyLimit);
    require(cut.state == whole.state, "the outcome does not depend on how the answer is cut");
    if (cut.state != HttpAnswerReader::State::complete)
        return 0;
    require(cut.answer.statusCode == whole.answer.statusCode && cut.answer.headers == whole.answer.headers
                && cut.answer.body == whole.answer.body,
            "the answer does not depend on how it is cut");
    require(cut.answer.statusCode >= 200 && cut.answer.statusCode <= 599, "a final status");
    require(cut.answer.body.size() <= bodyLimit, "the body stays within its limit");
    return 0;
}
