#include "builds/archive/parallel_deflate.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Raw bytes of pieces compressing or waiting to be written: with their output, about
// twice this stays in memory.
constexpr qint64 budgetBytes = 16 * 1024 * 1024;
// Keeps the bookkeeping of projects made of many tiny files small as well.
constexpr qsizetype budgetBatches = 64;
// A batch takes further pieces while it stays within both.
constexpr qint64 batchBytes = 64 * 1024;
constexpr qsizetype batchPieces = 32;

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
    if (m_handedOut == m_ready.size()) {
        Running running = std::move(m_running.front());
        m_running.pop_front();
        // Waiting on a batch nobody has started runs it on this thread.
        m_ready = running.pieces.result();
        m_handedOut = 0;
        m_runningBytes -= running.length;
        startMore();
    }
    return std::move(m_ready[m_handedOut++]);
}

void ParallelDeflate::startMore()
{
    while (m_started < m_jobs.size() && qsizetype(m_running.size()) < budgetBatches) {
        qsizetype end = m_started + 1;
        qint64 length = m_jobs.at(m_started).length;
        while (end < m_jobs.size() && end - m_started < batchPieces && length + m_jobs.at(end).length <= batchBytes)
            length += m_jobs.at(end++).length;
        if (!m_running.empty() && m_runningBytes + length > budgetBytes)
            return;
        m_running.push_back({length, QtConcurrent::run(&m_pool, [this, batch = m_jobs.mid(m_started, end - m_started)] {
                                 return compressBatch(batch);
                             })});
        m_runningBytes += length;
        m_started = end;
    }
}

QList<CompressedPiece> ParallelDeflate::compressBatch(const QList<PieceJob> &batch)
{
    std::unique_ptr<Compressors> compressors = takeCompressors();
    QList<CompressedPiece> pieces;
    pieces.reserve(batch.size());
    for (const PieceJob &job : batch)
        pieces.append(m_stopping ? CompressedPiece{} : compressPiece(job, *compressors));
    giveBack(std::move(compressors));
    return pieces;
}

std::unique_ptr<Compressors> ParallelDeflate::takeCompressors()
{
    const std::lock_guard lock(m_idleLock);
    if (m_idleCompressors.empty())
        return std::make_unique<Compressors>();
    std::unique_ptr<Compressors> compressors = std::move(m_idleCompressors.back());
    m_idleCompressors.pop_back();
    return compressors;
}

void ParallelDeflate::giveBack(std::unique_ptr<Compressors> compressors)
{
    const std::lock_guard lock(m_idleLock);
    m_idleCompressors.push_back(std::move(compressors));
}
