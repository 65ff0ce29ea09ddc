// Keys of builds, applications, teams and developer accounts: never one already in the
// data folder, random unless a test asks for repeatable ones; lists keep the order of creation.

#include "app/setup_locator.h"
#include "local_service.h"
#include "service_client.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Starts services on reused and on new data folders and compares the record keys they save, read
// straight from state.json by recordKeys(). One test restarts a service on the same folder and
// expects new records to get unused keys, another checks that lists follow creation order, and the
// last compares two separate folders with and without a seed. The saved state is read from disk
// because it shows the keys of all four collections at once.
const QString demoEmail = QStringLiteral("demo@tarnix.local");
const QString demoPassword = QStringLiteral("tarnix-demo");
// Names of the objects in state.json whose member names are the record keys; a collection left out
// here goes unchecked.
const QStringList recordCollections{"builds", "applications", "teams", "accounts"};

// Every record key in the saved state of `dataFolder`.
QSet<QString> recordKeys(const QString &dataFolder)
{
    QFile file(QDir(dataFolder).filePath("state.json"));
    // A file that cannot be opened looks like a state without keys, so callers check that the set
    // is not empty before relying on a comparison.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    QSet<QString> keys;
    for (const QString &collection : recordCollections) {
        for (const QString &key : state.value(collection).toObject().keys())
            keys.insert(key);
    }
    return keys;
}

} // namespace

class TestServiceRecordKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setupLocator(); }

    void restart_onTheSameData_neverReusesAKey_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("random keys") << QStringList();
        // The seeded generator starts over and draws the keys of the first run again.
        QTest::newRow("seeded keys") << QStringList{"--seed", "1"};
    }

    void restart_onTheSameData_neverReusesAKey()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir data;
        // The last --data given is the one the service takes.
        const QStringList onData = QStringList{"--data", data.path()} + arguments;
        {
            // The first run is there to fill the folder with the demo records. It is stopped, and
            // the scope left, before a second service opens the same data.
            LocalService first(onData);
            QVERIFY(first.isRunning());
            QVERIFY(first.stop());
        }
        // Read between the two runs, so it holds the keys of the first run and nothing from the
        // second.
        const QSet<QString> before = recordKeys(data.path());
        QVERIFY(!before.isEmpty());

        LocalService second(onData);
        QVERIFY(second.isRunning());
        const QByteArray authorization = signedInAs(second.address(), demoEmail, demoPassword);
        QVERIFY(!authorization.isEmpty());
        QStringList created;
        // Several records, because a seeded second run draws the first run's keys again from the
        // start and has to pass over those already taken.
        for (int index = 0; index < 4; ++index) {
            const ServiceAnswer team = sendToService(second.address() + "/api/v1/teams/", "POST", authorization,
                                                     R"({"name": "After a restart"})", "application/json");
            QCOMPARE(team.status, 201);
            created.append(team.object().value(u"key").toString());
        }
        // Builds are kept in a collection of their own, so one is created as well as the teams.
        const BuildStart start = configurationBuildStart();
        const ServiceAnswer build =
            sendToService(second.address() + "/api/v1/builds/", "POST", authorization, start.body, start.contentType);
        QCOMPARE(build.status, 201);
        created.append(build.object().value(u"key").toString());
        QVERIFY(second.stop());

        for (const QString &key : created)
            QVERIFY2(!before.contains(key), qPrintable(key));
        // Expects the old keys plus exactly the five created here, four teams and one build. This
        // also catches a restart that drops records or seeds the demo data a second time.
        QCOMPARE(recordKeys(data.path()), before + QSet<QString>(created.begin(), created.end()));
    }

    void lists_comeInCreationOrder_notInKeyOrder()
    {
        LocalService service;
        QVERIFY(service.isRunning());
        const QByteArray authorization = signedInAs(service.address(), demoEmail, demoPassword);
        // Five random keys fall into creation order by chance once in 5! = 120 runs, so a list
        // sorted by key would nearly always fail here. Sorting by name would fail too, as "fifth"
        // would come first.
        const QStringList created{"first", "second", "third", "fourth", "fifth"};
        for (const QString &name : created) {
            const QByteArray body = QJsonDocument(QJsonObject{{"name", name}}).toJson();
            QCOMPARE(
                sendToService(service.address() + "/api/v1/teams/", "POST", authorization, body, "application/json")
                    .status,
                201);
        }
        QStringList teams;
        for (const QJsonValue &team : sendToService(service.address() + "/api/v1/teams/", "GET", authorization).array())
            teams.append(team.toObject().value(u"name").toString());
        // The demo data were there before the test's own teams, so their team leads the list.
        QCOMPARE(teams, QStringList{"Demo team"} + created);
        QStringList applications;
        for (const QJsonValue &application :
             sendToService(service.address() + "/api/v1/applications/", "GET", authorization).array())
            applications.append(application.toObject().value(u"name").toString());
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(applications, (QStringList{"Demo App", "Weather"}));
    }

    void freshDataFolders_repeatKeys_onlyWhenSeeded_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("repeated");
        QTest::newRow("random keys") << QStringList() << false;
        QTest::newRow("seeded keys") << QStringList{"--seed", "7"} << true;
    }

    void freshDataFolders_repeatKeys_onlyWhenSeeded()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, repeated);
        // Neither service is given a --data argument here, so each works in its own folder and
        // they can run side by side.
        LocalService first(arguments);
        LocalService second(arguments);
        QVERIFY(first.isRunning() && second.isRunning());
        const QSet<QString> firstKeys = recordKeys(first.dataFolder());
        // Without this check two unreadable files would give two equal empty sets, and the seeded
        // row would pass for nothing.
        QVERIFY(!firstKeys.isEmpty());
        // Whole sets are compared: the seeded row needs every key to match, the random row just
        // one difference.
        QCOMPARE(firstKeys == recordKeys(second.dataFolder()), repeated);
    }
};

QTEST_GUILESS_MAIN(TestServiceRecordKeys)
#include "tst_service_record_keys.moc"
