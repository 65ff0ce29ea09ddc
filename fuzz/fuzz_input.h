#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

// The fuzzer's input as bytes, without a copy: valid until the input call returns.
QByteArray bytesOf(const uint8_t *data, size_t size);

// The fuzzer's input read as UTF-8, the way the client reads files and answers.
QString textOf(const uint8_t *data, size_t size);

// Hands `bytes` to `take` in pieces of `pieceSize`, as the network cuts a body;
// false as soon as `take` refuses one.
bool inPieces(QByteArrayView bytes, qsizetype pieceSize, const std::function<bool(QByteArrayView)> &take);

// Whether `bytes` are well-formed UTF-8.
bool isUtf8(QByteArrayView bytes);

// Ends the run as a finding when a promise of the parser does not hold for the input.
void require(bool holds, const char *promise);
