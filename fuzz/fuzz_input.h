#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

// The fuzzer's input as bytes, without a copy: valid until the input call returns.
QByteArray bytesOf(const uint8_t *data, size_t size);

// The fuzzer's input read as UTF-8, the way the client reads files and answers.
QString textOf(const uint8_t *data, size_t size);

// Whether `bytes` are well-formed UTF-8.
bool isUtf8(QByteArrayView bytes);

// Ends the run as a finding when a promise of the parser does not hold for the input.
void require(bool holds, const char *promise);
