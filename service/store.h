#pragma once

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <mutex>
#include <optional>
#include <random>

// `array` without the text `value`.
QJsonArray without(const QJsonArray &array, const QString &value);

// Everything the service knows, as JSON records by key, saved to the data folder
// after each change. One lock guards it all; handlers hold it only briefly.
class Store {
public:
    using Records = QMap<QString, QJsonObject>;

    // With a `seed`, new keys repeat from one fresh data folder to the next (for tests).
    Store(const QString &dataFolder, std::optional<unsigned> seed);

    std::unique_lock<std::mutex> lock() { return std::unique_lock(m_mutex); }

    // Collections, by key. Callers hold the lock.
    Records users; // by username
    Records accounts; // developer accounts
    Records applications;
    Records teams;
    Records apiKeys; // by key prefix
    Records builds;

    // Adds a new record under its key, stamped with its place in the order of creation.
    void add(Records &collection, const QString &key, QJsonObject record);
    // The records of `collection` in the order they were created: keys are random,
    // so lists come in this order, as from a database.
    static QList<QJsonObject> inCreationOrder(const Records &collection);

    // A key of `length` lower-case letters and digits that no build, application, team
    // or developer account has (caller holds the lock). Random unless the store was seeded.
    QString newKey(int length = 8);
    // Random bytes for salts and secrets, from the system's generator.
    static QByteArray randomBytes(int count);

    // Writes every collection to the data folder (caller holds the lock).
    void save() const;
    bool loaded() const { return m_loaded; }

    QDir dataFolder() const { return m_folder; }
    QString sourcePath(const QString &buildKey) const;
    QString resultFolder(const QString &buildKey) const;

    // The records of `usernames`' teams: those they manage or belong to.
    QList<QJsonObject> teamsOf(const QString &username) const;
    // Whether `username` manages the account or shares it through a team.
    bool canSeeAccount(const QString &username, const QJsonObject &account) const;
    bool canSeeApplication(const QString &username, const QJsonObject &application) const;
    bool canSeeBuild(const QString &username, const QJsonObject &build) const;

private:
    QDir m_folder;
    std::mutex m_mutex;
    std::optional<std::mt19937> m_seeded;
    qint64 m_created = 0; // the stamp of the latest record
    bool m_loaded = false;
};
