/*
 * Checks how the user, team, account, application, build and question records are read from JSON,
 * and what they derive from it. A record's fromJson() gives an optional: a missing or null
 * optional member leaves the record usable, while a wrong type or a null required member empties
 * the result. The nullMembers() table runs this rule over several record types through one Parser
 * column. The other cases look at values of parsed records, such as texts, status tests and the
 * manager test, and at passing route arguments through a QVariant.
 */
#include "app/route_arguments.h"
#include "user/question.h"
#include "user/user.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>

namespace {

// Text that is not valid JSON, or not an object, gives an empty object and no error, so a mistyped
// body is tested as if it were {}.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Whether a record parser accepts a JSON object.
using Parser = std::function<bool(const QJsonObject &)>;

// Reduces fromJson() to whether it gave a record, so that rows for different record types fit into
// one table column.
template<typename Record>
Parser parserOf()
{
    return [](const QJsonObject &object) { return Record::fromJson(object).has_value(); };
}

// Used both for the usable check in nullMembers() and for the values in
// build_nullMembers_readAsAbsent().
const char *everyBuildMemberNull = R"({"key":null,"name":null,"appKey":null,"application":null,"build_type":null,
    "source":null,"creator":null,"flutter_version":null,"min_sdk":null,"app_version":null,"build_number":null,
    "mode":null,"target":null,"flavor":null,"status":null,"substatus":null,"status_code":null,
    "substatus_code":null,"certificate":null,"profile":null,"remote_desktop_status":null,"start_time":null,
    "finish_time":null,"error_message":null})";

} // namespace

// Lets a Parser be stored in a test data column. The macro specialises a Qt template and so has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Parser)

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void build_typeTests_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("buildType");
        QTest::addColumn<bool>("isAdHoc");
        // The build type is a plain text and not an optional: an absent one reads as the word
        // "null".
        QTest::newRow("absent") << QByteArray("{}") << "null" << false;
        QTest::newRow("Ad Hoc") << QByteArray(R"({"build_type":"Ad Hoc"})") << "ad hoc" << true;
        // The type is lower-cased on reading, so the Ad Hoc test ignores case.
        QTest::newRow("AD HOC") << QByteArray(R"({"build_type":"AD HOC"})") << "ad hoc" << true;
        // The spelling with a hyphen is a different text and does not count as Ad Hoc.
        QTest::newRow("ad-hoc key") << QByteArray(R"({"build_type":"ad-hoc"})") << "ad-hoc" << false;
        // A number is turned into text here, whereas a number under "name" makes the build
        // unusable.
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
        // Two of these codes mean in progress and "config" has a test of its own; the combined
        // test accepts all three.
        for (const char *code : {"waiting_instance", "in_progress", "config"})
            QVERIFY(Build::fromJson({{"status_code", code}})->isInProgressOrConfig());
        QVERIFY(!Build::fromJson({{"status_code", "created"}})->isInProgressOrConfig());
        // Status codes are compared with their case, unlike the build type.
        QVERIFY(!Build::fromJson({{"status_code", "Config"}})->isConfig());
    }

    void build_wrongType_makesTheRecordUnusable()
    {
        // Types are not converted: a number sent as text is refused, and so is a name sent as a
        // number.
        QVERIFY(!Build::fromJson(json(R"({"build_number":"12"})")));
        QVERIFY(!Build::fromJson(json(R"({"name":5})")));
        // The JSON type is right, but the text is no date; it is refused and not read as absent.
        QVERIFY(!Build::fromJson(json(R"({"finish_time":"yesterday"})")));
    }

    void nullMembers_data()
    {
        QTest::addColumn<Parser>("parse");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("usable");
        // These fragments have no outer braces, so a row can add one more member before closing
        // the object.
        const QByteArray account = R"("key":"k1","name":"Main","apple_id":"T","api_key_id":"K","manager":"ada")";
        const QByteArray application = R"("key":"a1","name":"Demo","apple_name":"Demo","bundle_id":"io.demo")";

        // Optional members sent as null count as absent.
        QTest::newRow("build, every member") << parserOf<Build>() << QByteArray(everyBuildMemberNull) << true;
        QTest::newRow("build, finish time beside others")
            << parserOf<Build>() << QByteArray(R"({"key":"b1","finish_time":null,"status_code":"created"})") << true;
        QTest::newRow("developer account, applications")
            << parserOf<DeveloperAccount>() << "{" + account + R"(,"applications":null})" << true;
        QTest::newRow("application, account")
            << parserOf<Application>() << "{" + application + R"(,"account":null})" << true;
        QTest::newRow("team, every optional member")
            << parserOf<Team>()
            << QByteArray(R"({"key":"t1","name":"Mobile","manager":null,"members":null,"applications":null,)"
                          R"("apple_developer_accounts":null})")
            << true;
        // The rule holds inside nested records too: null applications in an account do not spoil
        // the team around it.
        QTest::newRow("team, account inside with null applications")
            << parserOf<Team>()
            << R"({"key":"t1","name":"Mobile","apple_developer_accounts":[{)" + account + R"(,"applications":null}]})"
            << true;

        // Required members may not be null.
        QTest::newRow("user, username") << parserOf<User>()
                                        << QByteArray(R"({"username":null,"email":"a@b.c","type":"Free"})") << false;
        QTest::newRow("question, answers")
            << parserOf<Question>() << QByteArray(R"({"question":"Q","answers":null})") << false;
        // A null inside one answer makes the whole question unusable; the answer is not dropped on
        // its own.
        QTest::newRow("question, answer id")
            << parserOf<Question>() << QByteArray(R"({"question":"Q","answers":[{"id":null,"answer":"A"}]})") << false;
        QTest::newRow("developer account, manager")
            << parserOf<DeveloperAccount>()
            << QByteArray(R"({"key":"k1","name":"Main","apple_id":"T","api_key_id":"K","manager":null})") << false;
        QTest::newRow("application, bundle id")
            << parserOf<Application>()
            << QByteArray(R"({"key":"a1","name":"Demo","apple_name":"Demo","bundle_id":null})") << false;
        QTest::newRow("team, name") << parserOf<Team>() << QByteArray(R"({"key":"t1","name":null})") << false;
        // The manager may be missing, but one that is present must be complete, otherwise the team
        // fails with it.
        QTest::newRow("team, manager's username")
            << parserOf<Team>()
            << QByteArray(R"({"key":"t1","name":"Mobile","manager":{"username":null,"email":"a@b.c"}})") << false;
        // Null is allowed for the list as a whole but not for an element of it.
        QTest::newRow("team, one member")
            << parserOf<Team>() << QByteArray(R"({"key":"t1","name":"Mobile","members":["ada",null]})") << false;

        // Present with another type still makes the record unusable.
        QTest::newRow("build, finish time a number")
            << parserOf<Build>() << QByteArray(R"({"finish_time":0})") << false;
        // An optional member is forgiven for being null, not for having another shape.
        QTest::newRow("team, members an object")
            << parserOf<Team>() << QByteArray(R"({"key":"t1","name":"Mobile","members":{}})") << false;
    }

    void nullMembers()
    {
        QFETCH(Parser, parse);
        QFETCH(QByteArray, body);
        QFETCH(bool, usable);
        QCOMPARE(parse(json(body)), usable);
    }

    // Being usable is not enough: the nulls must also read as empty optionals and not as empty
    // texts or zeros.
    void build_nullMembers_readAsAbsent()
    {
        const auto build = Build::fromJson(json(everyBuildMemberNull));
        QVERIFY(build);
        QVERIFY(!build->key && !build->name && !build->buildNumber && !build->statusCode && !build->finishTime);
        QVERIFY(!build->finishTimeFormatted());
        // Gives the same text as the row "absent" in build_typeTests_data().
        QCOMPARE(build->buildType, QStringLiteral("null"));
        QVERIFY(!build->isInProgressOrConfig());
    }

    void build_finishTime_isShownInTheServicesZone()
    {
        // Moves the process far from UTC, so that a conversion to local time would show: Auckland
        // is 13 hours ahead on that day and would give 06/03/2024 03:07. The setting stays for the
        // cases that follow.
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
        // With an account, the text is the account's name and key, and the application's own name
        // does not appear.
        QCOMPARE(withAccount->toString(), QStringLiteral("Main (k1)"));
        const auto without = Application::fromJson(
            json(R"({"key":"a1","name":"Demo","apple_name":"Apple Demo","bundle_id":"io.demo","account":null})"));
        QCOMPARE(without->toString(), QStringLiteral("Application(name: Demo, key: a1, appleName: Apple Demo, "
                                                     "bundleId: io.demo, account: null)"));
        // bundle_id is missing here, which is refused just as a null one is.
        QVERIFY(!Application::fromJson(json(R"({"key":"a1","name":"Demo","apple_name":"x"})")));
    }

    void developerAccount_withoutApplications_hasAnEmptyList()
    {
        const auto account = DeveloperAccount::fromJson(
            json(R"({"key":"k1","name":"Main","apple_id":"T","api_key_id":"K","manager":"ada","applications":null})"));
        QVERIFY(account && account->applications.isEmpty());
        // Six members went in and five come out, so the empty application list is not written
        // back.
        QCOMPARE(account->toJson().keys().size(), 5);
    }

    void team_defaults_andManagerTest()
    {
        const auto bare = Team::fromJson(json(R"({"key":"t1","name":"Mobile"})"));
        QVERIFY(bare->members.isEmpty() && bare->applications.isEmpty() && bare->appleDeveloperAccounts.isEmpty());
        // Without a manager nobody passes the test.
        QVERIFY(!bare->isManager(QStringLiteral("ada")));
        const auto managed = Team::fromJson(json(
            R"({"key":"t1","name":"Mobile","manager":{"username":"ada","email":"ada@x.io"},"members":["ada","bo"]})"));
        QVERIFY(managed->isManager(QStringLiteral("ada")));
        // bo is a member of the team, which does not make him its manager.
        QVERIFY(!managed->isManager(QStringLiteral("bo")));
    }

    void team_isManager_onlyForTheManagersUsername_data()
    {
        QTest::addColumn<QByteArray>("manager");
        QTest::addColumn<std::optional<QString>>("username");
        QTest::addColumn<bool>("isManager");
        // Begins with its own comma, so that an empty value in this column gives a record without
        // the member.
        const QByteArray ada = R"(,"manager":{"username":"ada","email":"ada@x.io"})";
        const QByteArray nameless = R"(,"manager":{"username":"","email":"x@x.io"})";
        QTest::newRow("the manager") << ada << std::optional<QString>("ada") << true;
        QTest::newRow("another user") << ada << std::optional<QString>("bo") << false;
        // The empty optional stands for nobody being signed in.
        QTest::newRow("nobody signed in") << ada << std::optional<QString>() << false;
        QTest::newRow("no manager, nobody signed in") << QByteArray() << std::optional<QString>() << false;
        // A missing manager must not be treated as one with an empty name, or this comparison
        // would succeed.
        QTest::newRow("no manager, empty username") << QByteArray() << std::optional<QString>("") << false;
        QTest::newRow("null manager") << QByteArray(R"(,"manager":null)") << std::optional<QString>("") << false;
        // The reverse case: a missing username must not be turned into an empty text and so match
        // a manager without a name.
        QTest::newRow("nameless manager, nobody signed in") << nameless << std::optional<QString>() << false;
    }

    void team_isManager_onlyForTheManagersUsername()
    {
        QFETCH(QByteArray, manager);
        QFETCH(std::optional<QString>, username);
        QFETCH(bool, isManager);
        const QByteArray record = R"({"key":"t1","name":"Mobile")" + manager + "}";
        const auto team = Team::fromJson(json(record.constData()));
        QVERIFY(team);
        QCOMPARE(team->isManager(username), isManager);
    }

    void routeArguments_travelInAVariant()
    {
        // A build with nothing but a key is usable, so the optional can be dereferenced directly.
        BuildDetailRouteArgs arguments{*Build::fromJson({{"key", "b1"}}), TunnelInformation{8080, "localhost", {}},
                                       false};
        const QVariant carried = QVariant::fromValue(arguments);
        // Reading the value back checks that the nested build and the optional tunnel information
        // survive the trip through the variant.
        QCOMPARE(carried.value<BuildDetailRouteArgs>().buildObj.key, std::optional<QString>("b1"));
        QCOMPARE(carried.value<BuildDetailRouteArgs>().tunnelInformation->port, 8080);
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
