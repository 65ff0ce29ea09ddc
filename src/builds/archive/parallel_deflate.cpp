#include "builds/archive/parallel_deflate.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Raw bytes of pieces compressing or waiting to be written: with their output, about
// twice this stays in memory.
constexpr qint64 budgetBytes = 16 * 1024 * 1024;
// Keeps the bookkeeping of projects made of many tiny files small as well.
constexpr qsizetype budgetPieces = 256;

} // namespace

ParallelDeflate::ParallelDeflate(QList<PieceJob> jobs)
    : m_jobs(std::move(jobs))
{
    m_pool.setMaxThreadCount(QThread::idealThreadCount());
    startMore();
}

ParallelDeflate::~ParallelDeflate()
{
    m_stopping = true;
    m_pool.clear();
    m_pool.waitForDone();
}

CompressedPiece ParallelDeflate::next()
{
    Running running = std::move(m_running.front());
    m_running.pop_front();
    // Waiting on a piece nobody has started runs it on this thread.
    CompressedPiece piece = running.piece.result();
    m_runningBytes -= running.length;
    startMore();
    return piece;
}

void ParallelDeflate::startMore()
{
    while (m_started < m_jobs.size() && qsizetype(m_running.size()) < budgetPieces) {
        const PieceJob &job = m_jobs.at(m_started);
        if (!m_running.empty() && m_runningBytes + job.length > budgetBytes)
            return;
        m_running.push_back({job.length, QtConcurrent::run(&m_pool, [this, job] {
                                 return m_stopping ? CompressedPiece{} : compressPiece(job);
                             })});
        m_runningBytes += job.length;
        ++m_started;
    }
}
