#pragma once

#include "builds/archive/piece_compressor.h"

#include <QFuture>
#include <QList>
#include <QThreadPool>

#include <atomic>
#include <deque>

// Compresses pieces on every core and hands them back in the order they were given.
// Pieces run ahead of the reader only as far as a fixed budget of bytes allows, so memory
// stays bounded however large the project is.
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
    struct Running {
        qint64 length;
        QFuture<CompressedPiece> piece;
    };

    void startMore();

    std::atomic_bool m_stopping = false;
    QList<PieceJob> m_jobs;
    qsizetype m_started = 0;
    std::deque<Running> m_running;
    qint64 m_runningBytes = 0;
    QThreadPool m_pool; // last, so it is emptied first
};
