/*
 * Gives the fuzz targets their common steps: raw input turned into Qt types, delivery to a parser
 * in pieces, and a check that ends the process when a stated property fails.
 */
#include "fuzz_input.h"

#include "commons/locator.h"
#include "l10n/l10n.h"

#include <QLoggingCategory>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString textOf(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

bool inPieces(QByteArrayView bytes, qsizetype pieceSize, const std::function<bool(QByteArrayView)> &take)
{
    for (qsizetype position = 0; position < bytes.size(); position += pieceSize) {
        // The last piece is cut to what remains: 10 bytes in pieces of 4 go as 4, 4 and 2. The
        // piece size must be at least 1, or the position would not advance.
        if (!take(bytes.sliced(position, std::min(pieceSize, bytes.size() - position))))
            return false;
    }
    return true;
}

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily: this conversion to QString does the decoding, so it must come
    // before the error query although the text itself is unused.
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

void require(bool holds, const char *promise)
{
    if (holds)
        return;
    std::fprintf(stderr, "Broken promise: %s\n", promise);
    std::abort();
}

// Once per run, before the first input: the messages as the program registers them,
// and a quiet developer log, whose lines would drown the fuzzer's own.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    locator().registerLazySingleton<L10n>([] { return std::make_shared<L10n>(); });
    QLoggingCategory::setFilterRules(QStringLiteral("tarnix.dev=false"));
    return 0;
}
