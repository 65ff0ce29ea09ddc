// The request layer against a programmable server on loopback.
//
// Not run under Wine (scripts/test-windows.sh lists it with why): there, in about
// half the runs, one case finds that the server did not see the end of a
// connection that the access manager gave up, which case varying. A plain
// QTcpSocket's abort() and close() are seen by the same server every time under
// Wine, so what is missing lies between Qt's access manager and Wine's sockets,
// not in this layer, which only aborts the reply.

#include "app/setup_locator.h"
#include "commons/locator.h"
#include "commons/http/api_request.h"
#include "commons/http/network_access.h"
#include "commons/http/upload_monitor.h"
#include "dev_log_capture.h"
#include "test_http_server.h"
#include "user/token_model.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QTest>

using Errors = QMap<QString, QString>;
using ReplyHeaders = QList<QPair<QByteArray, QByteArray>>;
// The test tables carry their values in QVariant, so a column type has to be known to the
// meta-type system. The alias is needed as well: written out, the comma in QMap<QString, QString>
// would split the macro's single argument in two.
Q_DECLARE_METATYPE(Errors)
Q_DECLARE_METATYPE(std::optional<APIErrors>)

namespace {

// What the service calls the system these tests run on.
QByteArray thisSystem()
{
    // Two kernel names are translated, "winnt" to "windows" and "darwin" to "macos". Any other
    // name, such as "linux", passes through as Qt reports it. The result is what the Platform
    // header is compared with.
    const QString kernel = QSysInfo::kernelType();
    return kernel == u"winnt" ? "windows" : kernel == u"darwin" ? "macos" : kernel.toUtf8();
}

// The requests that show their progress and can be cancelled, instead of ending
// within the overall limit.
enum class Transfer { download, streamedDownload, upload };

} // namespace

// The macro specializes a Qt template and has to stand at global scope, so the unnamed namespace
// is closed before it and reopened after it.
Q_DECLARE_METATYPE(Transfer)

namespace {

// init() registers this value before each test, and the tests expect it in the Authorization
// header as "JWT " followed by these bytes. The log test also searches for it as text that must
// not appear.
const QByteArray token = "header.payload.signature";
// The REST root has a path of its own, so that joining is seen in every request.
const QByteArray rootPath = "/service";

// Gives the path as the server sees it in the request line. The argument must have no leading
// slash: "api/v1/builds/" becomes "/service/api/v1/builds/".
QByteArray target(const QByteArray &path)
{
    return rootPath + '/' + path;
}

// Shortens the request layer's inactivity limit for one test.
auto inactivityLimitOf(int milliseconds)
{
    // The limit belongs to the shared access manager, so it would leak into later tests if it
    // stayed changed. The caller must keep the returned guard in a named variable until the end of
    // the test; a discarded guard would restore the limit at once.
    networkAccess().setTransferTimeout(milliseconds);
    // The guard puts back the default constant, not the value found on entry, so two of these
    // guards should not be nested.
    return qScopeGuard([] { networkAccess().setTransferTimeout(inactivityLimitMilliseconds); });
}

// Shortens the overall limit of requests for one test.
auto overallLimitOf(int milliseconds)
{
    // This limit is global too, and the same rule holds: the change lasts as long as the caller
    // keeps the returned guard. It is separate from the inactivity limit, so a test can shorten
    // one and leave the other at its default.
    setOverallLimit(milliseconds);
    return qScopeGuard([] { setOverallLimit(overallLimitMilliseconds); });
}

// Anything other than "GET" goes out as a POST without a body, so the "upload" rows of the
// redirect test must not come through here; they use runTransfer().
QCoro::Task<APIResponse<QJsonValue>> send(const QByteArray &method, const QString &path)
{
    return method == "GET" ? APIRequest::get(path) : APIRequest::post(path);
}

// 1,048,576 bytes. The request layer's failure text counts in the same unit, so a limit of one
// mebibyte is reported as "1 MiB".
constexpr qint64 mebibyte = 1024 * 1024;

// What one request came to, whatever its operation: how it failed, or the body it got.
struct Outcome {
    // This is the flag that tells success from failure; errorType cannot, because it may be empty
    // in both cases.
    bool error = false;
    // Empty on success, but also for failures that the service put into words itself, such as a
    // 401 with a detail text, and for redirects.
    std::optional<APIErrors> errorType;
    QString detail;
    // Filled by the caller of outcomeOf(). For a streamed download it holds whatever pieces
    // arrived, even if the request failed later.
    QByteArray body;
};

// Drops the typed data, which differs between operations, so that one set of checks fits them all.
// The body stays empty unless the caller passes one, since how to get bytes out of the data
// depends on T.
template<typename T>
Outcome outcomeOf(const APIResponse<T> &response, QByteArray body = {})
{
    return Outcome{response.error, response.errorType, response.detail, std::move(body)};
}

// A failed response carries no data, so its body is taken as empty instead of dereferencing an
// empty optional.
Outcome getRawOutcome(const QString &path, RequestLimits limits)
{
    const auto response = QCoro::waitFor(APIRequest::getRaw(path, limits));
    return outcomeOf(response, response.data ? response.data->body : QByteArray());
}

// Runs one transfer to its end and returns its outcome with the body as bytes, so that a table row
// can choose the operation. QCoro::waitFor() runs an event loop until the task is done, which
// makes the call blocking for the test.
Outcome runTransfer(Transfer transfer, const QString &path)
{
    switch (transfer) {
    case Transfer::download:
        // The overall limit is on by default for getRaw(), as the dripping-answer test shows with
        // empty limits, so a download that may take long has to switch it off explicitly. The
        // other two cases need no such option.
        return getRawOutcome(path, RequestLimits{.overallTimeLimit = false});
    case Transfer::streamedDownload: {
        QByteArray received;
        // The callback refers to a local variable. That holds because waitFor() returns after the
        // request has ended, while `received` is still in scope.
        const StreamedBody body{[&received](QByteArrayView piece) {
            received += piece;
            return true;
        }};
        const auto response = QCoro::waitFor(APIRequest::getStreamed(path, body, nullptr));
        return outcomeOf(response, received);
    }
    case Transfer::upload: {
        // An upload without a file: one plain field is enough to make a multipart body.
        const auto response = QCoro::waitFor(APIRequest::multiPartRequest(path, {}, {{"mode", "release"}}));
        // The upload's answer arrives decoded, so it is written out again in compact form to be
        // compared with the bytes the server sent. This gives back the same bytes for a small
        // object such as {"key":"b1"}; an answer with spaces would lose them, and several members
        // would come out sorted by name.
        return outcomeOf(response, response.data
                                       ? QJsonDocument(response.data->toObject()).toJson(QJsonDocument::Compact)
                                       : QByteArray());
    }
    }
    // Each enumerator returns from its own case, so control does not get here. A new Transfer
    // value needs a case above.
    Q_UNREACHABLE();
}

// Position of the first header with exactly this name, case included, or -1 if there is none. The
// header-order test relies on -1 sorting before every real position.
qsizetype headerIndex(const TestHttpServer::Request &request, const QByteArray &name)
{
    for (qsizetype index = 0; index < request.headers.size(); ++index) {
        if (request.headers.at(index).first == name)
            return index;
    }
    return -1;
}

// A file of `size` bytes that takes no disk space.
bool makeSparse(QTemporaryFile &file, qint64 size)
{
    // The order matters: QTemporaryFile creates the file and gets its final name on open(), and
    // the uploads later pass that name on. The added length reads back as zero bytes.
    return file.open() && file.resize(size);
}

} // namespace

// Each test gives the server a reply for one method and path, runs a request to its end with
// QCoro::waitFor(), then checks the response as well as what the server recorded. The server, the
// token in the locator and the two time limits are shared by all tests, so whatever a test changes
// there has to be put back by init() or by a guard.
class TestApiRequest : public QObject {
    Q_OBJECT

private:
    // One server lasts for the whole run. Its address is written to the environment once, in
    // initTestCase(), so it has to keep the same port when a test pauses and resumes it.
    TestHttpServer m_server;

    void registerToken() { locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{token})); }

    // The service's address as the failures name it.
    QString service() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.port()); }
    // The expected text when a body cannot be read as JSON. It goes with formatError whatever the
    // status: the table has it for 500 as well as for 200.
    QString notService() const
    {
        return service() + QStringLiteral(" did not answer as a Tarnix service does: is it the service's address?");
    }
    // Both time limits end in this same text and in timeOutError. A test tells them apart by
    // shortening one and leaving the other far out of reach.
    QString timedOut() const { return service() + QStringLiteral(" did not answer in time. Please try again."); }

    // For one test, the server reads each upload at `bytes` every 20 ms (0: as it
    // comes) and keeps only the size of its body.
    auto readPaceOf(qint64 bytes)
    {
        // With 512 KiB per step, 50 steps a second make about 25 MiB/s. A slow reader fills the
        // system's buffers, which holds the client back too.
        m_server.setReadPace(bytes, 20);
        // Tests that use this guard must look at bodySize, not at the body, which is not kept for
        // uploads of many mebibytes.
        m_server.setRecordBodies(false);
        return qScopeGuard([this] {
            m_server.setReadPace(0, 0);
            m_server.setRecordBodies(true);
        });
    }

private slots:
    void initTestCase()
    {
        // Set before setupLocator(), so that the address is in place for anything the setup
        // creates. The URL ends in a slash and the request paths begin without one, which together
        // give a single slash at the join.
        qputenv("TARNIX_API_URL", (m_server.address().toUtf8() + rootPath + '/'));
        setupLocator();
    }

    void init()
    {
        // Without this, requests().first() and the checks on the number of requests would see
        // those of earlier tests.
        m_server.clearRequests();
        // Done for every test, because one of them unregisters the token and the order of tests
        // must not matter.
        registerToken();
    }

    void get_sendsJsonHeadersThenTokenThenPlatform_inThatOrder()
    {
        m_server.setReply("GET", target("api/v1/my-account/"), TestHttpServer::json(200, "OK", "{}"));
        const auto response = QCoro::waitFor(APIRequest::get(QStringLiteral("api/v1/my-account/")));

        QVERIFY(!response.error);
        QCOMPARE(m_server.requests().size(), 1);
        const auto &request = m_server.requests().first();
        QCOMPARE(request.target, target("api/v1/my-account/"));
        QCOMPARE(request.header("accept-charset"), QByteArray("utf-8"));
        QCOMPARE(request.header("accept"), QByteArray("application/json"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), "JWT " + token);
        QCOMPARE(request.header("Platform"), thisSystem());
        // A missing header has index -1. Positions such as 2, 3, 4, 6, 7 pass; with 2, -1, 4 the
        // list is not sorted, and with -1 in front it is sorted but first() is negative. The two
        // conditions below therefore prove that all five headers are present and in order.
        const QList<qsizetype> order{headerIndex(request, "accept-charset"), headerIndex(request, "accept"),
                                     headerIndex(request, "content-type"), headerIndex(request, "Authorization"),
                                     headerIndex(request, "Platform")};
        QVERIFY2(std::is_sorted(order.begin(), order.end()) && order.first() >= 0, "header order");
    }

    void post_unauthenticated_sendsBodyWithoutAuthorization()
    {
        // The last argument of the call below turns authentication off. A token is registered at
        // this point, so the empty Authorization header comes from that argument and not from a
        // missing token.
        m_server.setReply("POST", target("api-token-auth/"), TestHttpServer::json(200, "OK", R"({"token":"t"})"));
        const auto response = QCoro::waitFor(APIRequest::post(
            QStringLiteral("api-token-auth/"), QJsonObject{{"email", "a@b.c"}, {"password", "pw"}}, false));

        QVERIFY(!response.error);
        QCOMPARE(response.data->toObject().value("token").toString(), QStringLiteral("t"));
        const auto &request = m_server.requests().first();
        QVERIFY(request.header("Authorization").isEmpty());
        // Compared as parsed objects, so spacing and member order in the sent text do not count
        // here. The test of postOrdered() is the one that compares exact bytes.
        QCOMPARE(QJsonDocument::fromJson(request.body).object(), (QJsonObject{{"email", "a@b.c"}, {"password", "pw"}}));
    }

    // Each row is one answer and the response it must decode to. For failing rows the last column
    // is just a filler, since responses() compares data on success alone.
    void responses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("error");
        QTest::addColumn<std::optional<APIErrors>>("errorType");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<Errors>("errors");
        QTest::addColumn<QJsonValue>("data");

        // A typed empty optional, because the value streamed into a row must have exactly the type
        // its column was declared with.
        const std::optional<APIErrors> none;
        QTest::newRow("200 object") << 200 << QByteArray(R"({"a":1})") << false << none << "" << Errors{}
                                    << QJsonValue(QJsonObject{{"a", 1}});
        QTest::newRow("200 array") << 200 << QByteArray("[1,2]") << false << none << "" << Errors{}
                                   << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("200 bare number") << 200 << QByteArray("42") << false << none << "" << Errors{}
                                         << QJsonValue(42);
        QTest::newRow("200 null") << 200 << QByteArray("null") << false << none << "" << Errors{}
                                  << QJsonValue(QJsonValue::Null);
        // The JSON text holds an escaped backslash followed by the letter n. It decodes to those
        // two characters, not to a line break, so this row would catch escapes being decoded
        // twice.
        QTest::newRow("200 text") << 200 << QByteArray(R"("line\\nnext")") << false << none << "" << Errors{}
                                  << QJsonValue(QStringLiteral("line\\nnext"));
        // This is no JSON value as it stands. Bare values are often parsed by putting them between
        // brackets, and that would make it [1],[2], two arrays side by side, which must be
        // rejected too.
        QTest::newRow("200 two values") << 200 << QByteArray("1],[2") << true << std::optional(APIErrors::formatError)
                                        << notService() << Errors{} << QJsonValue();
        // An empty body on success counts as an empty object, not as null or as a format error.
        // The 204 answer to a delete depends on this.
        QTest::newRow("200 empty body") << 200 << QByteArray() << false << none << "" << Errors{}
                                        << QJsonValue(QJsonObject{});
        // The detail text is given twice, as the response's detail and as an entry of its errors.
        // The error type stays empty, because the service has explained the failure itself.
        QTest::newRow("401 detail") << 401 << QByteArray(R"({"detail":"Signature has expired."})") << true << none
                                    << "Signature has expired." << Errors{{"detail", "Signature has expired."}}
                                    << QJsonValue();
        // A list of messages is cut to its first: the password has two, and "Too short." is kept.
        // The fields and the detail stand side by side in the errors.
        QTest::newRow("400 field arrays")
            << 400
            << QByteArray(R"({"email":["Enter a valid email."],"password":["Too short.","Too common."],)"
                          R"("non_field_errors":["Unable to log in."],"detail":"Bad input"})")
            << true << none << "Bad input"
            << Errors{{"email", "Enter a valid email."},
                      {"password", "Too short."},
                      {"non_field_errors", "Unable to log in."},
                      {"detail", "Bad input"}}
            << QJsonValue();
        // Values that are not text are turned into text: [3] gives "3", true gives "true", an
        // object gives its compact JSON. Just one level of list is unwrapped, so [["x"]] gives
        // ["x"]. There is no detail member, so the detail is empty.
        QTest::newRow("400 values of every kind")
            << 400
            << QByteArray(R"({"count":[3],"ratio":1.5,"flag":true,"none":null,"nested":{"a":[1]},"list":[["x"]]})")
            << true << none << "" << Errors{{"count", "3"},   {"ratio", "1.5"},           {"flag", "true"},
                                            {"none", "null"}, {"nested", R"({"a":[1]})"}, {"list", R"(["x"])"}}
            << QJsonValue();
        // Here too an empty body is read as an empty object: a failure because of its status, but
        // with no type, detail or field errors.
        QTest::newRow("400 empty body") << 400 << QByteArray() << true << none << "" << Errors{} << QJsonValue();
        // Valid JSON, so not a format error, but without member names there is nothing to put in
        // the errors; the failure becomes defaultError.
        QTest::newRow("400 array body") << 400 << QByteArray(R"(["nope"])") << true
                                        << std::optional(APIErrors::defaultError) << "" << Errors{} << QJsonValue();
        // A number is accepted for other members, as the "count" row shows, but detail must be
        // text. Otherwise the whole body is given up and the errors stay empty.
        QTest::newRow("400 detail not text")
            << 400 << QByteArray(R"({"detail":5})") << true << std::optional(APIErrors::defaultError) << "" << Errors{}
            << QJsonValue();
        // There is no first message to take from an empty list, so this body is given up in the
        // same way.
        QTest::newRow("400 empty field list")
            << 400 << QByteArray(R"({"email":[]})") << true << std::optional(APIErrors::defaultError) << "" << Errors{}
            << QJsonValue();
        QTest::newRow("500 html page") << 500 << QByteArray("<html><body>Server Error</body></html>") << true
                                       << std::optional(APIErrors::formatError) << notService() << Errors{}
                                       << QJsonValue();
        QTest::newRow("200 not json") << 200 << QByteArray("plain words") << true
                                      << std::optional(APIErrors::formatError) << notService() << Errors{}
                                      << QJsonValue();
        // 0xC3 opens a two-byte UTF-8 sequence, and 0x28, an opening parenthesis, cannot continue
        // it. The text must be refused and not repaired with a replacement character.
        QTest::newRow("200 not utf-8") << 200 << QByteArray("{\"a\":\"\xC3\x28\"}") << true
                                       << std::optional(APIErrors::formatError) << notService() << Errors{}
                                       << QJsonValue();
    }

    void responses()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, error);
        QFETCH(std::optional<APIErrors>, errorType);
        QFETCH(QString, detail);
        QFETCH(Errors, errors);
        QFETCH(QJsonValue, data);

        // The reason phrase is one that no row expects anywhere, which shows that a plain request
        // takes its detail from the body. Multipart requests differ: see
        // multiPart_failureStatus_takesReasonPhraseAsDetail.
        m_server.setReply("GET", target("api/v1/builds/"), TestHttpServer::json(status, "Whatever", body));
        const auto response = QCoro::waitFor(APIRequest::get(QStringLiteral("api/v1/builds/")));

        QCOMPARE(response.error, error);
        QCOMPARE(response.errorType, errorType);
        QCOMPARE(response.detail, detail);
        QCOMPARE(response.errors, errors);
        // Data is present exactly when the request succeeded, so callers may dereference it after
        // checking the error flag, even if the body was empty or null.
        QCOMPARE(response.data.has_value(), !error);
        if (!error)
            QCOMPARE(*response.data, data);
        QCOMPARE(m_server.requests().size(), 1); // never repeated
    }

    void delete_with204_succeedsWithEmptyObject()
    {
        m_server.setReply("DELETE", target("api/v1/teams/k1/"), TestHttpServer::json(204, "No Content", {}));
        const auto response = QCoro::waitFor(APIRequest::deleteRequest(QStringLiteral("api/v1/teams/k1/")));

        QVERIFY(!response.error);
        QCOMPARE(*response.data, QJsonValue(QJsonObject{}));
        const auto &request = m_server.requests().first();
        // The caller passed no body, yet the request carries an empty JSON object.
        QCOMPARE(request.body, QByteArray("{}"));
        QCOMPARE(request.header("Authorization"), "JWT " + token);
    }

    void postOrdered_keepsTheMemberOrder_andWritesJson()
    {
        m_server.setReply("POST", target("api/v1/applications/"), TestHttpServer::json(201, "Created", "{}"));
        // The members are deliberately out of alphabetical order. A QJsonObject would sort them to
        // alpha, list, mid, zeta, so passing this body through one would fail the comparison
        // below.
        const OrderedJsonObject body(
            {{"zeta", "say \"hi\"\n"}, {"alpha", 2.5}, {"mid", QJsonValue::Null}, {"list", QJsonArray{1, true}}});
        QVERIFY(!QCoro::waitFor(APIRequest::postOrdered(QStringLiteral("api/v1/applications/"), body)).error);
        const auto &request = m_server.requests().first();
        // Compared byte for byte: members in the given order, quotes and the line break escaped,
        // no spaces between tokens.
        QCOMPARE(request.body, QByteArray("{\"zeta\":\"say \\\"hi\\\"\\n\",\"alpha\":2.5,\"mid\":null,"
                                          "\"list\":[1,true]}"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
    }

    void multiPart_sendsFieldsAndFileParts()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("zip bytes\x01\x02");
        // The request is given the file's name and opens it anew, so the bytes must have left this
        // object's buffer before it is sent.
        file.flush();
        m_server.setReply("POST", target("api/v1/builds/"), TestHttpServer::json(201, "Created", R"({"key":"b1"})"));

        const auto response = QCoro::waitFor(APIRequest::multiPartRequest(
            QStringLiteral("api/v1/builds/"), {{QStringLiteral("source"), file.fileName()}},
            {{"build_type", "ad-hoc"}, {"build_number", 7}, {"save", false}}));

        QVERIFY(!response.error);
        QCOMPARE(response.data->toObject().value("key").toString(), QStringLiteral("b1"));
        const auto &request = m_server.requests().first();
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
        // The JSON headers of plain requests are left out here, while the token and platform
        // headers are still sent.
        QVERIFY(request.header("accept").isEmpty());
        QCOMPARE(request.header("Authorization"), "JWT " + token);
        QCOMPARE(request.header("Platform"), thisSystem());
        QVERIFY(request.body.contains(R"(name="fields")"));
        // The JSON text keeps the fields' order.
        QVERIFY(request.body.contains(
            "name=\"fields\"\r\n\r\n{\"build_type\":\"ad-hoc\",\"build_number\":7,\"save\":false}\r\n"));
        // Besides the JSON text under "fields", each field is sent again as a part of its own,
        // with its value as plain text: 7 and false, without quotes.
        QVERIFY(request.body.contains("name=\"build_number\"\r\n\r\n7\r\n"));
        QVERIFY(request.body.contains("name=\"save\"\r\n\r\nfalse\r\n"));
        QVERIFY(request.body.contains("name=\"source\"; filename=\""));
        QVERIFY(request.body.contains("zip bytes\x01\x02"));
    }

    void multiPart_fieldNamedFields_replacesTheJsonText()
    {
        m_server.setReply("POST", target("api/v1/developer-accounts/"), TestHttpServer::json(201, "Created", "{}"));
        // The caller's own field called "fields" collides with the part that normally carries all
        // fields as JSON text.
        QCoro::waitFor(APIRequest::multiPartRequest(QStringLiteral("api/v1/developer-accounts/"), {},
                                                    {{"name", "x"}, {"fields", "mine"}}));

        const QByteArray &body = m_server.requests().first().body;
        QVERIFY(body.contains("name=\"fields\"\r\n\r\nmine\r\n"));
        // One occurrence means that the JSON text was replaced. Had the field been added next to
        // it, the check above would still pass and the count would be 2.
        QCOMPARE(body.count("name=\"fields\""), 1);
    }

    void multiPart_failureStatus_takesReasonPhraseAsDetail()
    {
        m_server.setReply(
            "POST", target("api/v1/builds/"),
            TestHttpServer::json(400, "Bad Request", R"({"detail":"Refused","source":["Not a zip file."]})"));
        const auto response =
            QCoro::waitFor(APIRequest::multiPartRequest(QStringLiteral("api/v1/builds/"), {}, {{"mode", "release"}}));

        QVERIFY(response.error);
        // For multipart requests the detail is the status line's reason phrase. The body's own
        // detail, "Refused", is not lost: it is found among the errors.
        QCOMPARE(response.detail, QStringLiteral("Bad Request"));
        QCOMPARE(response.errors.value("source"), QStringLiteral("Not a zip file."));
        QCOMPARE(response.errors.value("detail"), QStringLiteral("Refused"));
    }

    void multiPart_unreadableFile_failsWithoutSending()
    {
        const auto response = QCoro::waitFor(
            APIRequest::multiPartRequest(QStringLiteral("api/v1/builds/"),
                                         {{QStringLiteral("source"), QStringLiteral("/nonexistent/.app.zip")}}, {}));
        QVERIFY(response.error);
        QCOMPARE(response.errorType, std::optional(APIErrors::defaultError));
        // The file is opened before anything is sent, so the service does not see half a request.
        QVERIFY(m_server.requests().isEmpty());
    }

    void getRaw_success_returnsBodyBytesUntouched()
    {
        // The length counts the zero byte that ends the literal: 6 bytes up to 0xFE, 9 of text and
        // 1 zero make 16. The body thus contains bytes that are not UTF-8 and ends in a zero,
        // which a detour through text would damage.
        const QByteArray bytes("PK\x03\x04\xff\xfe not text", 16);
        m_server.setReply("GET", target("api/v1/builds/b1/result/"),
                          TestHttpServer::Reply{.body = bytes, .contentType = "application/zip"});
        const auto response = QCoro::waitFor(APIRequest::getRaw(QStringLiteral("api/v1/builds/b1/result/")));

        QVERIFY(!response.error);
        QCOMPARE(response.data->statusCode, 200);
        QCOMPARE(response.data->body, bytes);
    }

    void getRaw_failure_decodesLikeAnyOther()
    {
        m_server.setReply("GET", target("api/v1/builds/b1/patch/"),
                          TestHttpServer::json(404, "Not Found", R"({"detail":"Not found."})"));
        const auto response = QCoro::waitFor(APIRequest::getRaw(QStringLiteral("api/v1/builds/b1/patch/")));

        QVERIFY(response.error);
        // Although getRaw() returns undecoded bytes on success, a failure status has its body
        // decoded as JSON for the detail, and no bytes are handed out.
        QVERIFY(!response.data);
        QCOMPARE(response.detail, QStringLiteral("Not found."));
    }

    void connectionRefused_isSocketError()
    {
        m_server.pause();
        const auto response = QCoro::waitFor(APIRequest::get(QStringLiteral("api/v1/my-account/")));
        // Resumed before the checks, because a failing QVERIFY or QCOMPARE returns from the
        // function at once and would leave the server paused for the tests that follow.
        m_server.resume();

        QVERIFY(response.error);
        QCOMPARE(response.errorType, std::optional(APIErrors::socketError));
        QCOMPARE(response.detail, service() + " refused the connection: is the service running at that address?");
    }

    void connectionDroppedWithoutAnswer_isSocketError()
    {
        TestHttpServer::Reply drop;
        drop.dropConnection = true;
        m_server.setReply("POST", target("api/v1/teams/"), drop);
        const auto response = QCoro::waitFor(APIRequest::post(QStringLiteral("api/v1/teams/")));

        QVERIFY(response.error);
        QCOMPARE(response.errorType, std::optional(APIErrors::socketError));
        // Just the beginning is compared; the reason after the colon is left open, and the full
        // text is printed if the check fails.
        QVERIFY2(response.detail.startsWith("The connection to " + service() + " failed: "),
                 qPrintable(response.detail));
    }

    void redirect_isAFailureThatSaysWhereItPointed_andIsNeverFollowed_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sameOrigin");
        QTest::addColumn<QByteArray>("body");
        // Three methods, three statuses and two targets make 18 rows. The other server's port is
        // not known yet, so a row holds a flag and the test builds the address. The body of one
        // target looks like a usable answer and the other is empty, which with status 200 would
        // both be successes.
        for (const QByteArray method : {"GET", "POST", "upload"}) {
            for (const int status : {301, 302, 307}) {
                QTest::addRow("%s %d to another port", method.constData(), status)
                    << method << status << false << QByteArray(R"({"key":"abc"})");
                QTest::addRow("%s %d to the same origin, no body", method.constData(), status)
                    << method << status << true << QByteArray();
            }
        }
    }

    void redirect_isAFailureThatSaysWhereItPointed_andIsNeverFollowed()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(bool, sameOrigin);
        QFETCH(QByteArray, body);
        const bool upload = method == "upload";
        // An upload is a POST on the wire, and the server finds its replies by the wire method.
        const QByteArray sent = upload ? "POST" : method;
        TestHttpServer elsewhere;
        const QByteArray moved = target("api/v1/moved/");
        // Both servers would answer the new address with a success, so a followed redirect would
        // show up as a response without error, whichever server it went to.
        elsewhere.setReply(sent, moved, TestHttpServer::json(200, "OK", R"({"followed":true})"));
        m_server.setReply(sent, moved, TestHttpServer::json(200, "OK", R"({"followed":true})"));
        const QByteArray location = (sameOrigin ? m_server.address() : elsewhere.address()).toUtf8() + moved;
        m_server.setReply(sent, target("api/v1/builds/"),
                          TestHttpServer::Reply{.status = status,
                                                .reason = "Moved",
                                                .body = body,
                                                .headers = {{"Location", location + "?signature=SIGNED"}}});

        const Outcome outcome = upload ? runTransfer(Transfer::upload, QStringLiteral("api/v1/builds/"))
                                       : outcomeOf(QCoro::waitFor(send(method, QStringLiteral("api/v1/builds/"))));

        QVERIFY(outcome.error);
        QVERIFY(!outcome.errorType);
        // The location is quoted without its query: the header ends in "?signature=SIGNED", and
        // the expected text stops before the question mark. A signed address therefore does not
        // end up in a message.
        QCOMPARE(outcome.detail,
                 service() + " answered with a redirect (" + location + "), which the client does not follow.");
        QVERIFY(outcome.body.isEmpty());
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(m_server.requests().first().header("Authorization"), "JWT " + token);
        // No request reached the other server, so the token was not passed on to it either.
        QVERIFY(elsewhere.requests().isEmpty());
    }

    void silentService_failsAfterTheInactivityLimit_data()
    {
        QTest::addColumn<TestHttpServer::Stall>("stall");
        QTest::addColumn<bool>("upload");
        // Two kinds of request times two moments of silence. The second moment matters because a
        // status line has already arrived by then, and the request must still end as a time-out
        // and not as a short success.
        for (const bool upload : {false, true}) {
            const char *request = upload ? "upload" : "get";
            QTest::addRow("%s, no answer at all", request) << TestHttpServer::Stall::beforeAnswer << upload;
            QTest::addRow("%s, status line and headers, then nothing", request)
                << TestHttpServer::Stall::afterHead << upload;
        }
    }

    void silentService_failsAfterTheInactivityLimit()
    {
        QFETCH(TestHttpServer::Stall, stall);
        QFETCH(bool, upload);
        // Pins the default of 60 seconds before it is shortened. This also fails if an earlier
        // test did not restore it.
        QCOMPARE(networkAccess().transferTimeout(), 60'000);
        const auto limit = inactivityLimitOf(300);
        m_server.setReply(upload ? "POST" : "GET", target("api/v1/builds/"),
                          TestHttpServer::Reply{.body = "[1]", .stall = stall});

        const Outcome outcome = upload ? runTransfer(Transfer::upload, QStringLiteral("api/v1/builds/"))
                                       : outcomeOf(QCoro::waitFor(APIRequest::get(QStringLiteral("api/v1/builds/"))));

        QVERIFY(outcome.error);
        QCOMPARE(outcome.errorType, std::optional(APIErrors::timeOutError));
        QCOMPARE(outcome.detail, timedOut());
        QVERIFY(outcome.body.isEmpty());
    }

    void slowAnswer_thatKeepsComing_isNotCut()
    {
        // The 28 bytes of the body at 40 ms each take about 1.1 seconds, more than three times the
        // limit, while no pause between two bytes comes near 300 ms. A limit on the total time
        // would cut this answer; a limit on silence must not.
        const auto limit = inactivityLimitOf(300);
        const QByteArray body = R"({"log":"one byte at a time"})";
        m_server.setReply("GET", target("api/v1/builds/b1/logs/"),
                          TestHttpServer::Reply{.body = body, .byteInterval = 40});

        const auto response = QCoro::waitFor(APIRequest::get(QStringLiteral("api/v1/builds/b1/logs/")));

        QVERIFY(!response.error);
        QCOMPARE(*response.data, QJsonValue(QJsonObject{{"log", "one byte at a time"}}));
    }

    void upload_thatKeepsMoving_isNotCut()
    {
        // Fast enough per step that the system's send buffer frees space (progress
        // the client sees) well within the limit, and long enough in all to outlast it.
        const auto limit = inactivityLimitOf(500);
        // 64 MiB in steps of 512 KiB are 128 steps of 20 ms, about 2.5 seconds, or five times the
        // limit.
        const auto paced = readPaceOf(512 * 1024);
        QTemporaryFile archive;
        QVERIFY(makeSparse(archive, 64 * mebibyte));
        m_server.setReply("POST", target("api/v1/builds/"), TestHttpServer::json(201, "Created", R"({"key":"b1"})"));
        QElapsedTimer clock;
        clock.start();

        const auto response = QCoro::waitFor(APIRequest::multiPartRequest(
            QStringLiteral("api/v1/builds/"), {{QStringLiteral("source"), archive.fileName()}}, {}));

        QVERIFY(!response.error);
        // The body is larger than the file because of the boundaries and part headers around it.
        QVERIFY(m_server.requests().first().bodySize > archive.size());
        // Guards the test itself: if the upload finished sooner than twice the limit, it would
        // prove nothing about the limit.
        QVERIFY2(clock.elapsed() > 1000, "the upload outlasted the limit");
    }

    void upload_reportsItsProgress_upToTheWholeBody()
    {
        // A pace of 0 leaves the server reading at full speed; the guard is used here just to keep
        // the body from being recorded.
        const auto unpaced = readPaceOf(0);
        QTemporaryFile archive;
        QVERIFY(makeSparse(archive, 16 * mebibyte));
        m_server.setReply("POST", target("api/v1/builds/"), TestHttpServer::json(201, "Created", R"({"key":"b1"})"));
        UploadMonitor monitor;
        QList<QPair<qint64, qint64>> reports;
        connect(&monitor, &UploadMonitor::progressed, this, [&reports](qint64 sent, qint64 total) {
            reports.append({sent, total});
        });

        const auto response = QCoro::waitFor(APIRequest::multiPartRequest(
            QStringLiteral("api/v1/builds/"), {{QStringLiteral("source"), archive.fileName()}}, {}, &monitor));

        QVERIFY(!response.error);
        // The total that the monitor reports is the size of the whole multipart body, not of the
        // file, so it is taken from what the server counted.
        const qint64 total = m_server.requests().first().bodySize;
        QVERIFY(total > archive.size());
        QVERIFY(!reports.isEmpty());
        QCOMPARE(reports.last(), qMakePair(total, total));
        // Every report must name the same total, and the sent count may repeat but not go back.
        // The first report has no predecessor, hence the test for index 0.
        for (qsizetype index = 0; index < reports.size(); ++index) {
            QCOMPARE(reports.at(index).second, total);
            QVERIFY(index == 0 || reports.at(index).first >= reports.at(index - 1).first);
        }
    }

    void upload_cancelledMidway_stopsSending_andFails()
    {
        // A slow reader, so that the upload is still going when it is cancelled.
        const auto paced = readPaceOf(256 * 1024);
        QTemporaryFile archive;
        QVERIFY(makeSparse(archive, 64 * mebibyte));
        m_server.setReply("POST", target("api/v1/builds/"), TestHttpServer::json(201, "Created", R"({"key":"b1"})"));
        UploadMonitor monitor;
        // The first report already cancels the upload, from inside the signal that the running
        // request causes.
        connect(&monitor, &UploadMonitor::progressed, &monitor, &UploadMonitor::cancel);

        const auto response = QCoro::waitFor(APIRequest::multiPartRequest(
            QStringLiteral("api/v1/builds/"), {{QStringLiteral("source"), archive.fileName()}}, {}, &monitor));

        QVERIFY(response.error);
        QVERIFY(monitor.isCancelled());
        // The connection closed before the body arrived whole: the server saw no request.
        QVERIFY(m_server.requests().isEmpty());
    }

    void upload_connectionRefusedOrDropped_isSocketError_thatNamesTheAddress_data()
    {
        // The expected texts can be built in the table because the server is a member and already
        // has its port when this function runs.
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("detailStart");
        QTest::newRow("refused") << true
                                 << service() + " refused the connection: is the service running at that address?";
        QTest::newRow("dropped without an answer") << false << "The connection to " + service() + " failed: ";
    }

    void upload_connectionRefusedOrDropped_isSocketError_thatNamesTheAddress()
    {
        QFETCH(bool, refused);
        QFETCH(QString, detailStart);
        // Set for both rows. In the refused row the server is paused, so the request does not get
        // as far as this reply.
        TestHttpServer::Reply drop;
        drop.dropConnection = true;
        m_server.setReply("POST", target("api/v1/builds/"), drop);
        if (refused)
            m_server.pause();

        const Outcome outcome = runTransfer(Transfer::upload, QStringLiteral("api/v1/builds/"));
        // Called in both rows, also when the server was not paused, and ahead of the checks, which
        // may leave the function early.
        m_server.resume();

        QVERIFY(outcome.error);
        QCOMPARE(outcome.errorType, std::optional(APIErrors::socketError));
        QVERIFY2(outcome.detail.startsWith(detailStart), qPrintable(outcome.detail));
    }

    void upload_answer_isRead_howeverItIsFramed_data() { addFramingRows(); }

    void upload_answer_isRead_howeverItIsFramed()
    {
        QFETCH(TestHttpServer::Framing, framing);
        QFETCH(ReplyHeaders, headers);
        const QByteArray body = R"({"key":"b1"})";
        m_server.setReply(
            "POST", target("api/v1/builds/"),
            TestHttpServer::Reply{
                .status = 201, .reason = "Created", .body = body, .headers = headers, .framing = framing});

        const Outcome outcome = runTransfer(Transfer::upload, QStringLiteral("api/v1/builds/"));

        QVERIFY(!outcome.error);
        // runTransfer() writes the decoded answer out again in compact form, and this body is
        // already compact, so the bytes can be compared directly.
        QCOMPARE(outcome.body, body);
    }

    // Rows shared by three tests: the ways in which an HTTP answer can show where its body ends.
    // In two of them no length is announced, so a size limit has to be enforced while the body
    // arrives and not by a header alone.
    static void addFramingRows()
    {
        using Framing = TestHttpServer::Framing;
        QTest::addColumn<Framing>("framing");
        QTest::addColumn<ReplyHeaders>("headers");
        QTest::newRow("announced by its Content-Length") << Framing::contentLength << ReplyHeaders{};
        QTest::newRow("sent until the connection closes") << Framing::close << ReplyHeaders{};
        QTest::newRow("sent in chunks") << Framing::chunked << ReplyHeaders{};
        // With chunked encoding the chunks decide and Content-Length is to be ignored. 100 is
        // wrong for each test that uses this row: the real bodies have 12 bytes or at least a
        // mebibyte.
        QTest::newRow("in chunks under a Content-Length that lies")
            << Framing::chunked << ReplyHeaders{{"Content-Length", "100"}};
    }

    void answerOverItsLimit_failsClearly_andIsGivenUpEarly_data() { addFramingRows(); }

    void answerOverItsLimit_failsClearly_andIsGivenUpEarly()
    {
        QFETCH(TestHttpServer::Framing, framing);
        QFETCH(ReplyHeaders, headers);
        // The body is 32 times the limit, so that giving up early differs clearly from reading to
        // the end.
        m_server.setReply(
            "GET", target("api/v1/builds/"),
            TestHttpServer::Reply{.body = QByteArray(32 * mebibyte, ' '), .headers = headers, .framing = framing});

        const auto response = QCoro::waitFor(
            APIRequest::get(QStringLiteral("api/v1/builds/"), RequestLimits{.maximumBodySize = mebibyte}));

        QVERIFY(response.error);
        QCOMPARE(response.errorType, std::optional(APIErrors::defaultError));
        QCOMPARE(response.detail,
                 QStringLiteral("The service sent an answer larger than 1 MiB, more than the client accepts."));
        QVERIFY(!response.data);
        // The client closed the connection instead of reading on: most of the answer never left.
        QTRY_VERIFY(m_server.deliveries().value(0).ended);
        // The wait above uses value(0), which yields an empty entry while nothing is recorded yet;
        // first() needs an entry to exist, so it comes after the wait.
        const TestHttpServer::Delivery delivery = m_server.deliveries().first();
        // Half of the body, 16 MiB, is a loose bound on purpose: the server may have handed the
        // system more than the client read, since socket buffers on both sides take in data beyond
        // the 1 MiB limit.
        QVERIFY2(delivery.sent < delivery.size / 2,
                 qPrintable(QStringLiteral("%1 of %2 bytes sent").arg(delivery.sent).arg(delivery.size)));
    }

    void answerOfExactlyItsLimit_isTakenWhole_andOneByteMoreIsNot_data() { addFramingRows(); }

    void answerOfExactlyItsLimit_isTakenWhole_andOneByteMoreIsNot()
    {
        QFETCH(TestHttpServer::Framing, framing);
        QFETCH(ReplyHeaders, headers);
        const RequestLimits limits{.maximumBodySize = mebibyte};
        QByteArray body(mebibyte, 'x');
        // A zero byte in front would cut the body to nothing if it were handled as a C string
        // anywhere on the way.
        body[0] = '\0';
        m_server.setReply("GET", target("api/v1/builds/b1/logs/"),
                          TestHttpServer::Reply{.body = body, .headers = headers, .framing = framing});

        // The limit itself is still allowed: 1,048,576 bytes are taken whole, and the second
        // request fails with 1,048,577.
        const Outcome atTheLimit = getRawOutcome(QStringLiteral("api/v1/builds/b1/logs/"), limits);
        m_server.setReply("GET", target("api/v1/builds/b1/logs/"),
                          TestHttpServer::Reply{.body = body + 'x', .headers = headers, .framing = framing});
        const Outcome overTheLimit = getRawOutcome(QStringLiteral("api/v1/builds/b1/logs/"), limits);

        QVERIFY(!atTheLimit.error);
        QCOMPARE(atTheLimit.body, body);
        QVERIFY(overTheLimit.error);
        QVERIFY(overTheLimit.detail.contains(QStringLiteral("larger than 1 MiB")));
    }

    void streamedAnswerOverItsLimit_failsClearly_andStopsFeedingTheBody_data()
    {
        // A lying Content-Length fails a streamed download on its own (the size decides).
        using Framing = TestHttpServer::Framing;
        QTest::addColumn<Framing>("framing");
        QTest::newRow("announced by its Content-Length") << Framing::contentLength;
        QTest::newRow("sent until the connection closes") << Framing::close;
        QTest::newRow("sent in chunks") << Framing::chunked;
    }

    void streamedAnswerOverItsLimit_failsClearly_andStopsFeedingTheBody()
    {
        QFETCH(TestHttpServer::Framing, framing);
        // Counts the bytes handed to the callback. Both downloads share the callback, so fetch()
        // sets the count back to 0 before each.
        qint64 fed = 0;
        const StreamedBody body{[&fed](QByteArrayView piece) {
            fed += piece.size();
            return true;
        }};
        const auto fetch = [&](qsizetype size) {
            fed = 0;
            m_server.setReply("GET", target("api/v1/builds/b1/logs/"),
                              TestHttpServer::Reply{.body = QByteArray(size, 'x'), .framing = framing});
            return QCoro::waitFor(
                APIRequest::getStreamed(QStringLiteral("api/v1/builds/b1/logs/"), body, nullptr, mebibyte));
        };

        const auto atTheLimit = fetch(mebibyte);
        QVERIFY(!atTheLimit.error);
        QCOMPARE(fed, mebibyte);
        // Four times the limit, so a check made just at the end of the download would have fed the
        // callback far too much.
        const auto overTheLimit = fetch(4 * mebibyte);
        QVERIFY(overTheLimit.error);
        QCOMPARE(overTheLimit.detail,
                 QStringLiteral("The service sent an answer larger than 1 MiB, more than the client accepts."));
        // An upper bound and not an exact number: pieces may have been handed over before the
        // limit was noticed, but nothing past the first mebibyte.
        QVERIFY(fed <= mebibyte);
    }

    void jsonAnswerOverThirtyTwoMebibytes_fails_unlessTheRequestTakesMore_data()
    {
        QTest::addColumn<TestHttpServer::Framing>("framing");
        QTest::newRow("announced by its Content-Length") << TestHttpServer::Framing::contentLength;
        QTest::newRow("sent until the connection closes") << TestHttpServer::Framing::close;
    }

    void jsonAnswerOverThirtyTwoMebibytes_fails_unlessTheRequestTakesMore()
    {
        QFETCH(TestHttpServer::Framing, framing);
        // 33,554,433 bytes, one more than the default limit. The quotes at both ends make it a
        // valid JSON string, so its size is the sole reason to refuse it.
        QByteArray body(32 * mebibyte + 1, 'x');
        body.front() = '"';
        body.back() = '"';
        m_server.setReply("GET", target("api/v1/builds/b1/logs/"),
                          TestHttpServer::Reply{.body = body, .framing = framing});
        // The upload is a POST to the same path, so it needs a reply of its own.
        m_server.setReply("POST", target("api/v1/builds/b1/logs/"),
                          TestHttpServer::Reply{.body = body, .framing = framing});

        const auto asJson = QCoro::waitFor(APIRequest::get(QStringLiteral("api/v1/builds/b1/logs/")));
        const Outcome asBytes = getRawOutcome(QStringLiteral("api/v1/builds/b1/logs/"), {});
        const Outcome asUploadAnswer = runTransfer(Transfer::upload, QStringLiteral("api/v1/builds/b1/logs/"));
        // The same answer is accepted once the request raises its limit, which shows that 32 MiB
        // is a default and not a fixed bound. The three requests above run with that default.
        const Outcome asWholeLog =
            getRawOutcome(QStringLiteral("api/v1/builds/b1/logs/"),
                          RequestLimits{.maximumBodySize = 512 * mebibyte, .overallTimeLimit = false});

        const QString tooLarge =
            QStringLiteral("The service sent an answer larger than 32 MiB, more than the client accepts.");
        QVERIFY(asJson.error);
        QCOMPARE(asJson.detail, tooLarge);
        QVERIFY(asBytes.error);
        QCOMPARE(asBytes.detail, tooLarge);
        QVERIFY(asUploadAnswer.error);
        QCOMPARE(asUploadAnswer.detail, tooLarge);
        QVERIFY(!asWholeLog.error);
        QVERIFY(asWholeLog.body == body);
    }

    void drippingAnswer_failsAtTheOverallLimit_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("raw");
        QTest::newRow("get") << QByteArray("GET") << false;
        QTest::newRow("get, undecoded") << QByteArray("GET") << true;
        QTest::newRow("post") << QByteArray("POST") << false;
        QTest::newRow("delete") << QByteArray("DELETE") << false;
    }

    void drippingAnswer_failsAtTheOverallLimit()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, raw);
        // Pins the default of two minutes, and with it the fact that earlier tests have put it
        // back.
        QCOMPARE(overallLimit(), 120'000);
        const auto limit = overallLimitOf(300);
        // A byte every 100 ms never leaves the connection idle for the inactivity limit.
        m_server.setReply(
            method, target("api/v1/teams/k1/"),
            TestHttpServer::Reply{.body = R"({"name": "a team that takes its time"})", .byteInterval = 100});
        const QString path = QStringLiteral("api/v1/teams/k1/");

        // The table names the HTTP method, and the matching call is chosen here; what is neither
        // GET nor POST is a delete. The raw row goes through getRaw() with default limits, which
        // include the overall one.
        const Outcome outcome = raw ? getRawOutcome(path, {})
                                    : outcomeOf(QCoro::waitFor(method == "GET"    ? APIRequest::get(path)
                                                               : method == "POST" ? APIRequest::post(path)
                                                                                  : APIRequest::deleteRequest(path)));

        QVERIFY(outcome.error);
        QCOMPARE(outcome.errorType, std::optional(APIErrors::timeOutError));
        // The inactivity limit is still at its 60 seconds here, so this time-out can only come
        // from the overall limit. The 38 bytes of the body would need 3.8 seconds, and after 300
        // ms about three have been sent.
        QCOMPARE(outcome.detail, timedOut());
        // A request that ran out of time is not sent a second time, which matters for the POST and
        // DELETE rows.
        QCOMPARE(m_server.requests().size(), 1);
        QTRY_VERIFY(m_server.deliveries().value(0).ended);
        // The server's sending ended before the last byte, so the client closed the connection
        // instead of just ignoring the rest.
        QVERIFY(m_server.deliveries().first().sent < m_server.deliveries().first().size);
    }

    void transfer_isNotCutByTheOverallLimit_data()
    {
        QTest::addColumn<Transfer>("transfer");
        // The server needs the wire method to find its reply, and it does not follow from the
        // Transfer value by itself.
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("download into memory") << Transfer::download << QByteArray("GET");
        QTest::newRow("download streamed") << Transfer::streamedDownload << QByteArray("GET");
        QTest::newRow("upload") << Transfer::upload << QByteArray("POST");
    }

    void transfer_isNotCutByTheOverallLimit()
    {
        QFETCH(Transfer, transfer);
        QFETCH(QByteArray, method);
        // The 12 bytes of the answer at 100 ms each take about 1.2 seconds, four times this limit,
        // so a transfer that was subject to it would fail.
        const auto limit = overallLimitOf(300);
        const QByteArray body = R"({"key":"b1"})";
        m_server.setReply(method, target("api/v1/builds/"), TestHttpServer::Reply{.body = body, .byteInterval = 100});

        const Outcome outcome = runTransfer(transfer, QStringLiteral("api/v1/builds/"));

        QVERIFY(!outcome.error);
        QCOMPARE(outcome.body, body);
    }

    void authenticatedRequest_withoutToken_failsWithoutSending()
    {
        // Takes back what init() registered; the next test's init() registers it again. The
        // request must fail by itself and not go out without its Authorization header.
        locator().unregister<TokenModel>();
        const auto response = QCoro::waitFor(APIRequest::get(QStringLiteral("api/v1/my-account/")));

        QVERIFY(response.error);
        QCOMPARE(response.errorType, std::optional(APIErrors::defaultError));
        QVERIFY(m_server.requests().isEmpty());
    }

    void devLog_namesAddressesStatusesAndFailures_butNeverBodiesOrTokens()
    {
        // Created before the first request, so that the lines of all three are captured: a
        // success, a refusal by the service and a connection that is refused.
        DevLogCapture log;
        m_server.setReply("GET", target("api/v1/apikeys/"),
                          TestHttpServer::json(200, "OK", R"({"secret":"BODY-SECRET-1"})"));
        m_server.setReply("POST", target("api/v1/apikeys/new/"),
                          TestHttpServer::json(403, "Forbidden", R"({"detail":"BODY-SECRET-2"})"));
        QCoro::waitFor(APIRequest::get(QStringLiteral("api/v1/apikeys/")));
        QCoro::waitFor(APIRequest::post(QStringLiteral("api/v1/apikeys/new/"), {{"password", "PW-SECRET"}}));
        // The third request uses an address that has just worked; the pause is what turns it into
        // a socket error.
        m_server.pause();
        QCoro::waitFor(APIRequest::get(QStringLiteral("api/v1/apikeys/")));
        m_server.resume();

        QVERIFY(log.contains(m_server.address() + QString::fromUtf8(target("api/v1/apikeys/"))));
        QVERIFY(log.lines().contains(QStringLiteral("200")));
        QVERIFY(log.lines().contains(QStringLiteral("403")));
        // The log names the reason phrase of the status line and not the detail of the body, which
        // here holds one of the secrets searched for below.
        QVERIFY(log.contains(QStringLiteral("ERROR : Forbidden")));
        QVERIFY(log.contains(QStringLiteral("ERROR : APIErrors.socketError")));
        // The four texts cover the places where a secret could come from: the body of a success,
        // the body of a failure, a field that was sent, and the token in the header.
        for (const char *secret : {"BODY-SECRET-1", "BODY-SECRET-2", "PW-SECRET", token.constData()})
            QVERIFY2(!log.contains(QString::fromUtf8(secret)), secret);
    }
};

// Runs the tests under a QCoreApplication, which provides the event loop that the network classes
// need without requiring a display.
QTEST_GUILESS_MAIN(TestApiRequest)
#include "tst_api_request.moc"
