/*
 * Each operation builds a job for one key, hands it to a shared runner and suspends until the job
 * finishes or the time limit passes. The runner logs real failures; callers see only none or
 * false, so a reader cannot tell a missing entry from an unavailable store.
 */
#include "commons/platform/keychain_secret_store.h"

#include "commons/dev_log.h"

#include <qt6keychain/keychain.h>

#include <QCoroSignal>

#include <chrono>
#include <memory>

namespace {

const QString serviceName = QStringLiteral("tarnix-desktop");

// A store that never answers (a locked keyring nobody unlocks) counts as unavailable.
constexpr auto answerTimeout = std::chrono::seconds(30);

template<typename Job>
std::unique_ptr<Job> makeJob()
{
    auto job = std::make_unique<Job>(serviceName);
    // The unique_ptr owns the job; if it also deleted itself after finishing, it would be freed
    // twice.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    return job;
}

// Runs the job and yields its error; a store that never answers yields OtherError.
template<typename Job>
QCoro::Task<QKeychain::Error> run(Job *job, QString action)
{
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, answerTimeout);
    if (!finished) {
        devWarning(QStringLiteral("secret store did not answer to ") + action);
        co_return QKeychain::OtherError;
    }
    // A missing entry is an ordinary answer, so it goes unlogged but is still returned for the
    // caller to judge.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        devWarning(QStringLiteral("secret store failed to %1 - %2").arg(action, job->errorString()));
    co_return job->error();
}

} // namespace

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>();
    job->setKey(key);
    if (co_await run(job.get(), QStringLiteral("read")) != QKeychain::NoError)
        co_return std::nullopt;
    co_return job->textData();
}

QCoro::Task<bool> KeychainSecretStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>();
    job->setKey(key);
    job->setTextData(value);
    co_return co_await run(job.get(), QStringLiteral("write")) == QKeychain::NoError;
}

QCoro::Task<bool> KeychainSecretStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>();
    job->setKey(key);
    const QKeychain::Error error = co_await run(job.get(), QStringLiteral("delete"));
    // Removing a key that is not stored counts as success, so repeating a removal still yields
    // true.
    co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}
