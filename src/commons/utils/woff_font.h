#pragma once

#include <QByteArray>

#include <optional>

// The plain font (TrueType or OpenType) packed in a WOFF 1.0 file. Windows'
// font loader takes no WOFF, FreeType does; the client hands every system the
// plain font. None when `woff` is not a well-formed WOFF file or would unpack
// to more than `limit` bytes.
std::optional<QByteArray> unpackWoff(const QByteArray &woff, qsizetype limit = 16 * 1024 * 1024);
