/*
 * A worker thread picks the earliest due step, applies it to the build's record, and queues the
 * next one until the timeline runs out. Every status or log change also becomes an event in a
 * per-build list, which stream threads read by position through waitForEvents(). The store lock
 * guards the build records and m_mutex guards the steps and events. Where both are needed, the
 * store lock comes first, so nothing may take it while holding m_mutex.
 */
#include "build_runner.h"

#include "build_timeline.h"
#include "project_changes.h"
#include "service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

// Any code outside this list counts as ended, including the empty one read from a record without a
// status.
const QStringList runningCodes{"created", "waiting_instance", "in_progress", "config"};

// One index runs through both lists: with five common steps, index 5 is the first step of the
// type's own list.
QList<TimelineStep> timelineOf(const QJsonObject &build)
{
    QList<TimelineStep> steps = commonTimeline();
    steps += build.value(u"build_type").toString() == u"configuration" ? configurationTimeline() : compileTimeline();
    return steps;
}

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// Why a finished build fails, or empty when it succeeds: a publication may not
// reuse a build number the application already published.
QString failureOf(const Store &store, const QJsonObject &build)
{
    if (build.value(u"build_type").toString() != u"publication" || !build.contains(u"build_number"))
        return {};
    // Lower numbers are refused too: once 7 has succeeded, 7 and 6 fail and 8 passes.
    const int number = build.value(u"build_number").toInt();
    for (const QJsonObject &other : store.builds) {
        if (other.value(u"key") != build.value(u"key") && other.value(u"build_type") == build.value(u"build_type")
            && other.value(u"application") == build.value(u"application")
            && other.value(u"status_code").toString() == u"succeeded" && other.value(u"build_number").toInt() >= number)
            return QStringLiteral("The build number %1 has already been published for this application.").arg(number);
    }
    return {};
}

} // namespace

QByteArray logData(const QStringList &lines)
{
    // The lines are wrapped in an array to get Qt's JSON escaping, then the brackets are cut off:
    // a and b give ["a\nb"], then "a\nb".
    return QJsonDocument(QJsonArray{lines.join(u'\n')}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

BuildRunner::BuildRunner(Service &service)
    : m_service(service)
    , m_thread([this] { run(); })
{
}

BuildRunner::~BuildRunner()
{
    shutDown();
}

// Queued steps are dropped, but one being performed is finished before the join returns. The
// caller must not hold the store lock, which that step may be waiting for.
void BuildRunner::shutDown()
{
    {
        // Setting the flag under the mutex keeps a waiter from missing the wake-up between its
        // check and its sleep.
        std::lock_guard guard(m_mutex);
        m_shuttingDown = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void BuildRunner::schedule(const QString &buildKey, int index, double seconds)
{
    // At speed 10, a 2 second delay becomes 0.2 seconds; the lower bound prevents division by zero
    // or a negative speed.
    const auto delay = std::chrono::duration<double>(seconds / std::max(m_service.options.speed, 0.001));
    {
        std::lock_guard guard(m_mutex);
        m_steps.push_back(
            {std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(delay),
             buildKey, index});
    }
    // The new step may be due before the one the worker is sleeping towards.
    m_changed.notify_all();
}

void BuildRunner::start(const QString &buildKey)
{
    schedule(buildKey, 0, commonTimeline().first().delay);
}

void BuildRunner::run()
{
    std::unique_lock guard(m_mutex);
    while (!m_shuttingDown) {
        const auto next = std::min_element(m_steps.begin(), m_steps.end(),
                                           [](const Step &a, const Step &b) { return a.due < b.due; });
        if (next == m_steps.end()) {
            // Published events wake this wait as well, so the loop looks at the list again instead
            // of assuming a step arrived.
            m_changed.wait(guard);
            continue;
        }
        if (next->due > std::chrono::steady_clock::now()) {
            // A copy: the wait reads the time again after waking, when a step
            // scheduled meanwhile may have moved the vector's storage.
            const auto due = next->due;
            m_changed.wait_until(guard, due);
            continue;
        }
        const Step step = *next;
        m_steps.erase(next);
        // perform() takes the store lock and then m_mutex again through schedule() and publish();
        // keeping m_mutex here would deadlock.
        guard.unlock();
        perform(step.buildKey, step.index);
        guard.lock();
    }
}

void BuildRunner::perform(const QString &buildKey, int index)
{
    auto lock = m_service.store.lock();
    if (!m_service.store.builds.contains(buildKey))
        return;
    QJsonObject &build = m_service.store.builds[buildKey];
    if (!runningCodes.contains(build.value(u"status_code").toString()))
        return; // stopped meanwhile

    const QList<TimelineStep> steps = timelineOf(build);
    if (index < steps.size()) {
        const TimelineStep &step = steps.at(index);
        // A step with only a substatus passes the current status again, which setStatus()
        // recognises as unchanged.
        if (!step.statusCode.isEmpty() || !step.substatusCode.isEmpty())
            setStatus(build, step.statusCode.isEmpty() ? build.value(u"status_code").toString() : step.statusCode,
                      step.substatusCode);
        appendLog(build, step.logLines);
        const bool configurationWaits = build.value(u"status_code").toString() == u"config";
        // A build in configuration gets no further step and stays there until stop() ends it.
        // Otherwise the last step queues an index equal to the list's size, which leads to the
        // finishing branch half a second later.
        if (!configurationWaits)
            schedule(buildKey, index + 1, index + 1 < steps.size() ? steps.at(index + 1).delay : 0.5);
    } else {
        const QString failure = failureOf(m_service.store, build);
        build.insert("finish_time", now());
        // The closing log line goes out before the status because the substatus event that follows
        // is marked as the stream's last.
        if (failure.isEmpty()) {
            appendLog(build, {"Build succeeded."});
            setStatus(build, "succeeded", "done");
        } else {
            build.insert("error_message", failure);
            appendLog(build, {"ERROR: " + failure});
            setStatus(build, "failed", "done");
        }
    }
    m_service.store.save();
}

// Works in two passes so that the store isn't locked while the project's changes are collected.
bool BuildRunner::stop(const QString &buildKey)
{
    QString sourceZip;
    bool onMachine = false;
    {
        auto lock = m_service.store.lock();
        const QJsonObject build = m_service.store.builds.value(buildKey);
        if (!runningCodes.contains(build.value(u"status_code").toString()))
            return false;
        onMachine = build.value(u"status_code").toString() == u"config";
        sourceZip = m_service.store.sourcePath(buildKey);
    }
    // The user's changes on the machine come back as a result archive and a patch.
    const bool changed = onMachine && makeProjectChanges(sourceZip, m_service.store.resultFolder(buildKey));

    auto lock = m_service.store.lock();
    QJsonObject &build = m_service.store.builds[buildKey];
    // The timeline or another stop() may have ended the build while the lock was released.
    if (!runningCodes.contains(build.value(u"status_code").toString()))
        return false;
    build.insert("has_changes", changed);
    build.insert("finish_time", now());
    appendLog(build, {"Build stopped."});
    setStatus(build, "stopped", "done");
    m_service.store.save();
    return true;
}

void BuildRunner::setStatus(QJsonObject &build, const QString &statusCode, const QString &substatusCode)
{
    const QString key = build.value(u"key").toString();
    // Only one event of a pair may be final: for "succeeded" with "done", the status event isn't
    // and the substatus event is.
    const bool final = !runningCodes.contains(statusCode);
    const qsizetype logLines = build.value(u"log").toArray().size();
    if (build.value(u"status_code").toString() != statusCode) {
        build.insert("status_code", statusCode);
        publish(key, {"status", statusCode.toUtf8(), final && substatusCode.isEmpty(), logLines});
    }
    if (!substatusCode.isEmpty() && build.value(u"substatus_code").toString() != substatusCode) {
        build.insert("substatus_code", substatusCode);
        publish(key, {"substatus", substatusCode.toUtf8(), final, logLines});
    }
}

void BuildRunner::appendLog(QJsonObject &build, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    QJsonArray log = build.value(u"log").toArray();
    for (const QString &line : lines)
        log.append(line);
    // The array read above is a copy, so the record changes only once it is put back.
    build.insert("log", log);
    publish(build.value(u"key").toString(), {"log", logData(lines), false, log.size()});
}

// Events are only appended, which keeps the positions held by streams valid.
void BuildRunner::publish(const QString &buildKey, BuildEvent event)
{
    {
        std::lock_guard guard(m_mutex);
        m_events[buildKey].push_back(std::move(event));
    }
    m_changed.notify_all();
}

size_t BuildRunner::eventCount(const QString &buildKey)
{
    std::lock_guard guard(m_mutex);
    return m_events[buildKey].size();
}

std::vector<BuildEvent> BuildRunner::waitForEvents(const QString &buildKey, size_t &seen,
                                                   std::chrono::milliseconds timeout)
{
    std::unique_lock guard(m_mutex);
    // The condition is shared by all builds and the worker, so unrelated wake-ups must be filtered
    // out.
    m_changed.wait_for(guard, timeout, [&] { return m_shuttingDown || m_events[buildKey].size() > seen; });
    const std::vector<BuildEvent> &all = m_events[buildKey];
    // With seen at 3 and five events, the last two are returned and seen becomes 5. After a
    // timeout or shutdown the result can be empty.
    std::vector<BuildEvent> fresh(all.begin() + std::min(seen, all.size()), all.end());
    seen = all.size();
    return fresh;
}
