#pragma once

#include <QByteArray>
#include <QString>

// A piece of one file's deflate stream: the whole file, or one chunk of a large file.
struct PieceJob {
    QString path;
    QString name; // the file's name inside the archive, for messages
    qint64 offset = 0;
    qint64 length = 0;
    bool last = true; // the piece that ends the file's stream

    bool isWholeFile() const { return offset == 0 && last; }
};

struct CompressedPiece {
    QByteArray bytes; // deflate blocks, or the data itself when `stored`
    bool stored = false; // the data does not compress: write it as stored blocks
    bool last = true;
    quint32 crc32 = 0; // of this piece's data
    qint64 length = 0;
    QString error; // the file could not be read
};

// Files up to this size are one piece; larger ones are cut into pieces of this size.
constexpr qint64 pieceSize = 1024 * 1024;

// Reads and compresses one piece; safe to call from several threads at once. The
// pieces of a file, written one after the other, make one valid deflate stream: only the
// last piece ends it, and every other one ends on a byte boundary.
CompressedPiece compressPiece(const PieceJob &job);
