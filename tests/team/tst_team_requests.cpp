// What the team calls put on the wire and read back, seen by a test server on
// 127.0.0.1.

#include "app/setup_locator.h"
#include "commons/locator.h"
#include "team/team_services.h"
#include "test_http_server.h"
#include "user/token_model.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The key t1 is what puts /teams/t1/ in the targets expected below, because team() parses this
// same text. Changing it means changing those targets too.
const QByteArray teamJson = R"({"key":"t1","name":"Mobile","manager":{"username":"ada","email":"ada@x.io"},)"
                            R"("members":["ada"]})";

// The parse result is dereferenced unchecked, so teamJson has to stay a text that Team::fromJson
// accepts.
Team team()
{
    return *Team::fromJson(QJsonDocument::fromJson(teamJson).object());
}

// Only app1 shows up in what the tests expect: it is the segment after /applications/ in the link
// and unlink rows.
Application application()
{
    return Application{"app1", "Shop", "Shop", "io.x.shop", nullptr};
}

DeveloperAccount account()
{
    return DeveloperAccount{"acc1", "Studio", "A1B2C3D4E5", "K1", "ada", {}};
}

using Call = std::function<QCoro::Task<bool>()>;

// Runs a call and tells whether it failed.
template<typename T>
Call failed(std::function<QCoro::Task<APIResponse<T>>()> call)
{
    // Captures of a coroutine lambda live in the lambda, not in the coroutine frame, so the Call
    // must outlive the task it returned. The test keeps it in a local until waitFor() is done.
    return [call]() -> QCoro::Task<bool> {
        const auto response = co_await call();
        // Reducing the response to its error flag drops T, which lets calls returning a Team, a
        // bool or a list of teams share one data column.
        co_return response.error;
    };
}

} // namespace

// QTest stores column values through the meta-type system, so a std::function type has to be
// declared to it.
Q_DECLARE_METATYPE(Call)

class TestTeamRequests : public QObject {
    Q_OBJECT

private:
    // One server answers the whole run, so its request log is shared state that init() has to
    // empty.
    TestHttpServer m_server;

    // Stops the program on a wrong count: QCOMPARE and QVERIFY leave with a bare return, which a
    // function returning a reference cannot do. Call it after waitFor(), once the request has been
    // logged.
    const TestHttpServer::Request &onlyRequest()
    {
        if (m_server.requests().size() != 1)
            qFatal("expected one request, got %d", int(m_server.requests().size()));
        return m_server.requests().first();
    }

private slots:
    void initTestCase()
    {
        // The base address carries a path of its own, and each expected target starts with
        // /service, so the calls must append to that path and not replace it.
        qputenv("TARNIX_API_URL", m_server.address().toUtf8() + "/service");
        setupLocator();
        // No sign-in runs in this class, so the token is registered by hand.
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"header.payload.signature"}));
    }

    // QTest runs this before each data row as well as each test, so onlyRequest() counts the
    // requests of one row alone.
    void init() { m_server.clearRequests(); }

    // The body column tells two cases apart: the GET rows expect no body at all, while calls with
    // nothing to say in a POST or DELETE expect an empty JSON object.
    void everyCall_usesItsMethodPathAndBody_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("answer");
        const QByteArray teams = "[" + teamJson + "]";
        QTest::newRow("getTeams") << failed<QList<Team>>([] { return TeamServices::getTeams(); }) << QByteArray("GET")
                                  << QByteArray("/service/api/v1/teams/") << QByteArray() << teams;
        QTest::newRow("getTeam") << failed<Team>([] { return TeamServices::getTeam("t1"); }) << QByteArray("GET")
                                 << QByteArray("/service/api/v1/teams/t1/") << QByteArray() << teamJson;
        // The two leading spaces and the trailing one must reach the body; trimming the name is
        // not the job of this call.
        QTest::newRow("createTeam, name as typed")
            << failed<Team>([] { return TeamServices::createTeam("  Mobile "); }) << QByteArray("POST")
            << QByteArray("/service/api/v1/teams/") << QByteArray(R"({"name":"  Mobile ","members":[]})") << teamJson;
        // The empty answer makes the test reply 204, so success must not depend on a JSON body.
        QTest::newRow("deleteTeam") << failed<bool>([] { return TeamServices::deleteTeam(team()); })
                                    << QByteArray("DELETE") << QByteArray("/service/api/v1/teams/t1/")
                                    << QByteArray("{}") << QByteArray();
        QTest::newRow("addMemberToTeam") << failed<Team>([] { return TeamServices::addMemberToTeam(team(), "bo"); })
                                         << QByteArray("POST") << QByteArray("/service/api/v1/teams/t1/members/bo/")
                                         << QByteArray("{}") << teamJson;
        QTest::newRow("removeMemberToTeam")
            << failed<Team>([] { return TeamServices::removeMemberToTeam(team(), "bo"); }) << QByteArray("DELETE")
            << QByteArray("/service/api/v1/teams/t1/members/bo/") << QByteArray("{}") << teamJson;
        // Linking answers with a list of teams and not with the one linked, hence the array reply.
        QTest::newRow("linkApplication") << failed<QList<Team>>([] {
            return TeamServices::linkApplication(application(), team());
        }) << QByteArray("POST") << QByteArray("/service/api/v1/applications/app1/teams/t1/")
                                         << QByteArray("{}") << teams;
        QTest::newRow("unlinkApplication")
            << failed<QList<Team>>([] { return TeamServices::unlinkApplication(application(), team()); })
            << QByteArray("DELETE") << QByteArray("/service/api/v1/applications/app1/teams/t1/") << QByteArray("{}")
            << teams;
        QTest::newRow("linkDeveloperAccount")
            << failed<QList<Team>>([] { return TeamServices::linkDeveloperAccount(account(), team()); })
            << QByteArray("POST") << QByteArray("/service/api/v1/developer-accounts/acc1/teams/t1/") << QByteArray("{}")
            << teams;
        QTest::newRow("unlinkDeveloperAccount")
            << failed<QList<Team>>([] { return TeamServices::unlinkDeveloperAccount(account(), team()); })
            << QByteArray("DELETE") << QByteArray("/service/api/v1/developer-accounts/acc1/teams/t1/")
            << QByteArray("{}") << teams;
    }

    void everyCall_usesItsMethodPathAndBody()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, answer);
        m_server.setReply(method, target,
                          answer.isEmpty() ? TestHttpServer::Reply{204, "No Content"}
                                           : TestHttpServer::json(200, "OK", answer));
        // The wrapper yields true on failure, so a good call gives false.
        QVERIFY(!QCoro::waitFor(call()));
        const auto &request = onlyRequest();
        QCOMPARE(request.method, method);
        QCOMPARE(request.target, target);
        // Compared byte for byte: for createTeam, name has to come before members, with no spacing
        // between them.
        QCOMPARE(request.body, body);
    }

    // A username is one path segment whatever it holds: it never reaches another endpoint.
    void username_travelsAsOnePathSegment_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QByteArray>("target"); // empty: nothing may be sent
        const QByteArray members = "/service/api/v1/teams/t1/members/";
        // Left bare, the slash would split the name into two segments, a and b.
        QTest::newRow("slash") << "a/b" << QByteArray(members + "a%2Fb/");
        QTest::newRow("question mark") << "a?b" << QByteArray(members + "a%3Fb/");
        QTest::newRow("hash") << "a#b" << QByteArray(members + "a%23b/");
        QTest::newRow("spaces") << " a b " << QByteArray(members + "%20a%20b%20/");
        // The é is escaped as its two UTF-8 bytes, C3 and A9.
        QTest::newRow("non-ASCII") << "élodie" << QByteArray(members + "%C3%A9lodie/");
        // The percent sign is itself escaped to %25, so decoding once gives back a%2Fb and not
        // a/b.
        QTest::newRow("percent") << "a%2Fb" << QByteArray(members + "a%252Fb/");
        QTest::newRow("dots inside") << "a..b" << QByteArray(members + "a..b/");
        // Escaping does not help here, as dots are legal in a URL and a segment made of two of
        // them means the parent: members/../ would resolve to /teams/t1/. The call must fail
        // before sending.
        QTest::newRow("parent") << ".." << QByteArray();
        QTest::newRow("current") << "." << QByteArray();
    }

    void username_travelsAsOnePathSegment()
    {
        QFETCH(QString, username);
        QFETCH(QByteArray, target);
        if (!target.isEmpty())
            m_server.setReply("POST", target, TestHttpServer::json(200, "OK", teamJson));
        const auto response = QCoro::waitFor(TeamServices::addMemberToTeam(team(), username));
        if (target.isEmpty()) {
            QVERIFY(response.error);
            QCOMPARE(response.errorType, std::optional(APIErrors::defaultError));
            // The error alone would not prove the point, since a request could have gone out and
            // been refused.
            QVERIFY(m_server.requests().isEmpty());
            return;
        }
        QVERIFY(!response.error);
        QCOMPARE(onlyRequest().target, target);
        // Turns the target back into the name: for the slash row, cutting the prefix and the last
        // slash leaves a%2Fb, which decodes to a/b.
        QCOMPARE(QUrl::fromPercentEncoding(target.sliced(members().size()).chopped(1)), username);
    }

    void answers_ofTheWrongShape_failWithoutARecord_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("array for a team") << QByteArray("[]");
        QTest::newRow("team without name") << QByteArray(R"({"key":"t1"})");
        QTest::newRow("member not a text") << QByteArray(R"({"key":"t1","name":"M","members":[1]})");
    }

    void answers_ofTheWrongShape_failWithoutARecord()
    {
        QFETCH(QByteArray, answer);
        // The status is 200 in each row, so the failure can only come from reading the body.
        m_server.setReply("GET", "/service/api/v1/teams/t1/", TestHttpServer::json(200, "OK", answer));
        const auto response = QCoro::waitFor(TeamServices::getTeam("t1"));
        QVERIFY(response.error);
        QCOMPARE(response.errorType, std::optional(APIErrors::formatError));
        QVERIFY(!response.data);
    }

    void refusal_isHandedBackUnchanged()
    {
        m_server.setReply("POST", "/service/api/v1/teams/",
                          TestHttpServer::json(400, "Bad Request", R"({"name":["Too long."],"detail":"No."})"));
        const auto response = QCoro::waitFor(TeamServices::createTeam("x"));
        QVERIFY(response.error);
        QCOMPARE(response.detail, QStringLiteral("No."));
        // The service sends a list of texts for the field; the caller gets the single text in it.
        QCOMPARE(response.errors.value("name"), QStringLiteral("Too long."));
    }

private:
    static QByteArray members() { return "/service/api/v1/teams/t1/members/"; }
};

QTEST_GUILESS_MAIN(TestTeamRequests)
#include "tst_team_requests.moc"
