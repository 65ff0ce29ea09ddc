#include "app/route_arguments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}
} // namespace

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void build_typeTests_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("buildType");
        QTest::addColumn<bool>("isAdHoc");
        QTest::newRow("absent") << QByteArray("{}") << "null" << false;
        QTest::newRow("Ad Hoc") << QByteArray(R"({"build_type":"Ad Hoc"})") << "ad hoc" << true;
        QTest::newRow("AD HOC") << QByteArray(R"({"build_type":"AD HOC"})") << "ad hoc" << true;
        QTest::newRow("ad-hoc key") << QByteArray(R"({"build_type":"ad-hoc"})") << "ad-hoc" << false;
        QTest::newRow("number") << QByteArray(R"({"build_type":3})") << "3" << false;
    }

    void build_typeTests()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, buildType);
        QFETCH(bool, isAdHoc);
        const auto build = Build::fromJson(json(body));
        QCOMPARE(build->buildType, buildType);
        QCOMPARE(build->isAdHoc(), isAdHoc);
    }

    void build_statusTests()
    {
        for (const char *code : {"waiting_instance", "in_progress", "config"})
            QVERIFY(Build::fromJson({{"status_code", code}})->isInProgressOrConfig());
        QVERIFY(!Build::fromJson({{"status_code", "created"}})->isInProgressOrConfig());
        QVERIFY(!Build::fromJson({{"status_code", "Config"}})->isConfig());
    }

    void build_wrongType_makesTheRecordUnusable()
    {
        QVERIFY(!Build::fromJson(json(R"({"build_number":"12"})")));
        QVERIFY(!Build::fromJson(json(R"({"name":5})")));
        QVERIFY(!Build::fromJson(json(R"({"finish_time":"yesterday"})")));
    }

    void build_finishTime_isShownInTheServicesZone()
    {
        qputenv("TZ", "Pacific/Auckland");
        const auto build = Build::fromJson(json(R"({"finish_time":"2024-03-05T14:07:00Z"})"));
        QCOMPARE(build->finishTimeFormatted(), std::optional<QString>("05/03/2024 14:07"));
        QVERIFY(!Build::fromJson({})->finishTimeFormatted());
    }

    void application_textForm_withAndWithoutAccount()
    {
        const auto withAccount = Application::fromJson(json(
            R"({"key":"a1","name":"Demo","apple_name":"Demo","bundle_id":"io.demo",
                "account":{"key":"k1","name":"Main","apple_id":"T","api_key_id":"K","manager":"ada"}})"));
        QCOMPARE(withAccount->toString(), QStringLiteral("Main (k1)"));
        const auto without = Application::fromJson(
            json(R"({"key":"a1","name":"Demo","apple_name":"Apple Demo","bundle_id":"io.demo","account":null})"));
        QCOMPARE(without->toString(), QStringLiteral("Application(name: Demo, key: a1, appleName: Apple Demo, "
                                                     "bundleId: io.demo, account: null)"));
        QVERIFY(!Application::fromJson(json(R"({"key":"a1","name":"Demo","apple_name":"x"})")));
    }

    void developerAccount_withoutApplications_hasAnEmptyList()
    {
        const auto account = DeveloperAccount::fromJson(
            json(R"({"key":"k1","name":"Main","apple_id":"T","api_key_id":"K","manager":"ada","applications":null})"));
        QVERIFY(account && account->applications.isEmpty());
        QCOMPARE(account->toJson().keys().size(), 5);
    }

    void team_defaults_andManagerTest()
    {
        const auto bare = Team::fromJson(json(R"({"key":"t1","name":"Mobile"})"));
        QVERIFY(bare->members.isEmpty() && bare->applications.isEmpty() && bare->appleDeveloperAccounts.isEmpty());
        QVERIFY(!bare->isManager(QStringLiteral("ada")));
        const auto managed = Team::fromJson(json(
            R"({"key":"t1","name":"Mobile","manager":{"username":"ada","email":"ada@x.io"},"members":["ada","bo"]})"));
        QVERIFY(managed->isManager(QStringLiteral("ada")));
        QVERIFY(!managed->isManager(QStringLiteral("bo")));
    }

    void routeArguments_travelInAVariant()
    {
        BuildDetailRouteArgs arguments{*Build::fromJson({{"key", "b1"}}), TunnelInformation{8080, "localhost", {}},
                                       false};
        const QVariant carried = QVariant::fromValue(arguments);
        QCOMPARE(carried.value<BuildDetailRouteArgs>().buildObj.key, std::optional<QString>("b1"));
        QCOMPARE(carried.value<BuildDetailRouteArgs>().tunnelInformation->port, 8080);
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
