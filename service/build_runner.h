#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

struct Service;

// The data of a `log` event: the JSON string literal of `lines`, joined by
// escaped line breaks.
QByteArray logData(const QStringList &lines);

// One server-sent event of a build's log stream.
struct BuildEvent {
    QByteArray name; // "status", "substatus" or "log"
    QByteArray data;
    bool final = false; // the last event of the build's stream
    // The event's id: how many lines the build's whole log has once the event
    // is in, so that a client that fetched the log knows which lines it holds.
    qsizetype logLines = 0;
};

// Moves builds through their statuses on timers and fans their events out to the
// open log streams. Times are divided by the service's speed factor.
class BuildRunner {
public:
    explicit BuildRunner(Service &service);
    ~BuildRunner();

    // Starts the timeline of a build just created.
    void start(const QString &buildKey);
    // Stops a running build; false when it was not running. Configuration builds
    // stopped on their machine leave a result and a patch.
    bool stop(const QString &buildKey);

    // Events of `buildKey` after `seen` (updated), waiting at most `timeout` for one.
    std::vector<BuildEvent> waitForEvents(const QString &buildKey, size_t &seen, std::chrono::milliseconds timeout);
    // How many events `buildKey` has had so far: a new stream starts from there.
    size_t eventCount(const QString &buildKey);

    void shutDown();
    bool shuttingDown() const { return m_shuttingDown; }

private:
    struct Step {
        std::chrono::steady_clock::time_point due;
        QString buildKey;
        int index;
    };

    void run();
    void perform(const QString &buildKey, int index);
    void publish(const QString &buildKey, BuildEvent event);
    // Sets the status (and substatus) of a build record and announces it (caller holds the store lock).
    void setStatus(QJsonObject &build, const QString &statusCode, const QString &substatusCode = {});
    void appendLog(QJsonObject &build, const QStringList &lines);
    void schedule(const QString &buildKey, int index, double seconds);

    Service &m_service;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Step> m_steps;
    std::map<QString, std::vector<BuildEvent>> m_events;
    // Read by the event streams' threads without the lock.
    std::atomic<bool> m_shuttingDown = false;
    std::thread m_thread;
};
