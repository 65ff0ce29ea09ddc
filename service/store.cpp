/*
 * Keeps six maps of JSON records in memory, reads them from one state.json at construction and
 * writes them all back on save. Changing a collection, even through add, does not save it; the
 * caller does that afterwards. The methods here do not take the lock themselves, and the mutex is
 * not recursive, so a caller takes it once around its lookups, its change and the save. The
 * visibility checks build on teamsOf and read the current records on each call.
 */
#include "store.h"

#include "private_file.h"

#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// Paired by position with the arrays of collections in the constructor and in save(). All three
// lists must keep the same order, or records would load into the wrong collection.
const QStringList collectionNames{"users", "accounts", "applications", "teams", "apiKeys", "builds"};

QJsonObject toObject(const Store::Records &records)
{
    QJsonObject object;
    for (auto record = records.begin(); record != records.end(); ++record)
        object.insert(record.key(), record.value());
    return object;
}

Store::Records fromObject(const QJsonObject &object)
{
    Store::Records records;
    for (auto member = object.begin(); member != object.end(); ++member)
        records.insert(member.key(), member.value().toObject());
    return records;
}

} // namespace

QJsonArray without(const QJsonArray &array, const QString &value)
{
    QJsonArray result;
    for (const QJsonValue &element : array) {
        if (element.toString() != value)
            result.append(element);
    }
    return result;
}

Store::Store(const QString &dataFolder, std::optional<unsigned> seed)
    : m_folder(dataFolder)
{
    if (seed)
        m_seeded.emplace(*seed);
    m_folder.mkpath(QStringLiteral("sources"));
    m_folder.mkpath(QStringLiteral("results"));
    QFile file(m_folder.filePath(QStringLiteral("state.json")));
    // When the file cannot be opened, as in a fresh folder, the collections stay empty and
    // loaded() stays false.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    Records *collections[] = {&users, &accounts, &applications, &teams, &apiKeys, &builds};
    for (int index = 0; index < collectionNames.size(); ++index) {
        *collections[index] = fromObject(state.value(collectionNames.at(index)).toObject());
        // The counter continues from the highest stamp found in any collection: after loading
        // stamps 3, 7 and 5, the next added record gets 8.
        for (const QJsonObject &record : *collections[index])
            m_created = std::max(m_created, record.value(u"created").toInteger());
    }
    m_loaded = true;
}

void Store::add(Records &collection, const QString &key, QJsonObject record)
{
    // The record was passed by value, so the stamp goes into the stored copy and the caller's
    // object stays without it.
    record.insert("created", ++m_created);
    collection.insert(key, record);
}

QList<QJsonObject> Store::inCreationOrder(const Records &collection)
{
    QList<QJsonObject> records = collection.values();
    // Records without a stamp count as 0 and come first; the stable sort leaves equal stamps in
    // key order.
    std::stable_sort(records.begin(), records.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"created").toInteger() < b.value(u"created").toInteger();
    });
    return records;
}

QString Store::newKey(int length)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // The array's size includes the terminating zero: 37 bytes, so the indexes 0 to 35 cover the
    // 36 characters.
    std::uniform_int_distribution<int> pick(0, sizeof(alphabet) - 2);
    const auto taken = [this](const QString &key) {
        return builds.contains(key) || applications.contains(key) || teams.contains(key) || accounts.contains(key);
    };
    QString key;
    do {
        key.clear();
        for (int index = 0; index < length; ++index)
            key += QLatin1Char(alphabet[m_seeded ? pick(*m_seeded) : pick(*QRandomGenerator::system())]);
    } while (taken(key));
    return key;
}

QByteArray Store::randomBytes(int count)
{
    // Rounds up to whole 32-bit words and copies only the bytes asked for: 10 bytes take 3 words,
    // and the last 2 of their 12 bytes are dropped.
    QList<quint32> words((count + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.constData()), count);
}

void Store::save() const
{
    const Records *collections[] = {&users, &accounts, &applications, &teams, &apiKeys, &builds};
    QJsonObject state;
    for (int index = 0; index < collectionNames.size(); ++index)
        state.insert(collectionNames.at(index), toObject(*collections[index]));
    // It holds password hashes and API key hashes.
    writePrivateFile(m_folder.filePath(QStringLiteral("state.json")),
                     QJsonDocument(state).toJson(QJsonDocument::Compact));
}

QString Store::sourcePath(const QString &buildKey) const
{
    return m_folder.filePath(QStringLiteral("sources/%1.zip").arg(buildKey));
}

QString Store::resultFolder(const QString &buildKey) const
{
    return m_folder.filePath(QStringLiteral("results/%1").arg(buildKey));
}

QList<QJsonObject> Store::teamsOf(const QString &username) const
{
    QList<QJsonObject> result;
    for (const QJsonObject &team : inCreationOrder(teams)) {
        if (team.value(u"manager").toString() == username || team.value(u"members").toArray().contains(username))
            result.append(team);
    }
    return result;
}

bool Store::canSeeAccount(const QString &username, const QJsonObject &account) const
{
    if (account.value(u"manager").toString() == username)
        return true;
    const QJsonValue key = account.value(u"key");
    for (const QJsonObject &team : teamsOf(username)) {
        if (team.value(u"accounts").toArray().contains(key))
            return true;
    }
    return false;
}

bool Store::canSeeApplication(const QString &username, const QJsonObject &application) const
{
    const QJsonObject account = accounts.value(application.value(u"account").toString());
    // Whoever sees the account sees its applications too. The reverse does not hold: a team that
    // shares just the application, checked below, does not open the account.
    if (canSeeAccount(username, account))
        return true;
    const QJsonValue key = application.value(u"key");
    for (const QJsonObject &team : teamsOf(username)) {
        if (team.value(u"applications").toArray().contains(key))
            return true;
    }
    return false;
}

bool Store::canSeeBuild(const QString &username, const QJsonObject &build) const
{
    const QString creator = build.value(u"creator").toString();
    if (creator == username)
        return true;
    // These are the user's own teams, so the loop finds a team that both the user and the creator
    // are in. Present membership decides: once the creator leaves the last common team, their
    // builds are hidden from the others.
    for (const QJsonObject &team : teamsOf(username)) {
        if (team.value(u"manager").toString() == creator || team.value(u"members").toArray().contains(creator))
            return true;
    }
    return false;
}
