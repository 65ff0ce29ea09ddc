#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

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

// What compresses pieces, costly to set up: kept and used for one piece after the
// other, by one thread at a time. Owned by whoever compresses, not by the threads:
// objects with destructors kept per thread hang a Windows process at its exit.
class Compressors {
public:
    Compressors();
    ~Compressors();
    Compressors(const Compressors &) = delete;
    Compressors &operator=(const Compressors &) = delete;

    struct State;
    State &state() { return *m_state; }

private:
    std::unique_ptr<State> m_state;
};

// Reads and compresses one piece with `compressors`. The pieces of a file, written one
// after the other, make one valid deflate stream: only the last piece ends it, and every
// other one ends on a byte boundary.
CompressedPiece compressPiece(const PieceJob &job, Compressors &compressors);
