#pragma once

#include "builds/archive/piece_compressor.h"

#include <QFuture>
#include <QList>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// Compresses pieces on every core and hands them back in the order they were given.
// Pieces run ahead of the reader only as far as a fixed budget of bytes allows, so memory
// stays bounded however large the project is. Small files go to the threads in batches,
// so handing work over costs little beside reading and compressing a file of a few
// hundred bytes.
class ParallelDeflate {
public:
    explicit ParallelDeflate(QList<PieceJob> jobs);
    // Drops the pieces not yet taken and waits for those being compressed.
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate &) = delete;
    ParallelDeflate &operator=(const ParallelDeflate &) = delete;

    // The next piece, once it is ready. Only while pieces remain.
    CompressedPiece next();

private:
    // Consecutive pieces, compressed one after the other on one thread.
    struct Running {
        qint64 length;
        QFuture<QList<CompressedPiece>> pieces;
    };

    void startMore();
    QList<CompressedPiece> compressBatch(const QList<PieceJob> &batch);
    // A set of compressors no other thread uses, and back to the others once done.
    std::unique_ptr<Compressors> takeCompressors();
    void giveBack(std::unique_ptr<Compressors> compressors);

    std::atomic_bool m_stopping = false;
    QList<PieceJob> m_jobs;
    qsizetype m_started = 0;
    std::deque<Running> m_running;
    qint64 m_runningBytes = 0;
    QList<CompressedPiece> m_ready; // the batch being handed out
    qsizetype m_handedOut = 0;
    std::mutex m_idleLock;
    std::vector<std::unique_ptr<Compressors>> m_idleCompressors;
    QThreadPool m_pool; // last, so it is emptied first
};
