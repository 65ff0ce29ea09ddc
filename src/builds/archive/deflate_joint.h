#pragma once

#include <QByteArray>

#include <memory>

// Lets another raw deflate stream follow a complete one, so that pieces compressed apart
// (by a compressor that only makes whole streams) read as one stream: the last block is
// marked not last, and an empty stored block brings the end to a byte boundary, as a
// sync flush would. zlib's inflate, stopping at every block, finds where the last block
// starts (the way zlib's gzjoin example joins gzip members).
class DeflateJoint {
public:
    DeflateJoint();
    ~DeflateJoint();
    DeflateJoint(const DeflateJoint &) = delete;
    DeflateJoint &operator=(const DeflateJoint &) = delete;

    // False, leaving `stream` as it was, when it is not exactly one complete raw deflate
    // stream.
    bool leaveOpen(QByteArray &stream);

private:
    struct Inflater;
    std::unique_ptr<Inflater> m_inflater;
};
