// The event-stream client following a build of the local service.

#include "app/setup_locator.h"
#include "commons/locator.h"
#include "commons/http/api_request.h"
#include "commons/http/event_stream_client.h"
#include "event_stream_recorder.h"
#include "local_service.h"
#include "project_changes.h"
#include "user/token_manager.h"
#include "user/token_model.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// The service lives as long as the test object. The sign-in is a real request to it, and the token
// it returns is the one put in the locator for the slot that follows.
class TestEventStreamService : public QObject {
    Q_OBJECT

private:
    LocalService m_service{{"--speed", "20"}};

private slots:
    // The address has to be set before the sign-in request, and the token registered before the
    // requests of the slot below. A failure here makes QTest skip that slot.
    void initTestCase()
    {
        QVERIFY2(m_service.isRunning(), m_service.output().constData());
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
        setupLocator();
        const auto signedIn = QCoro::waitFor(TokenManager::generateNewToken("demo@tarnix.local", "tarnix-demo"));
        QVERIFY(!signedIn.error);
        locator().registerSingleton(std::make_shared<TokenModel>(*signedIn.data));
    }

    void client_followsABuild_untilClosed_andCanBeDestroyedMidStream()
    {
        QTemporaryDir project;
        const QString archive = QDir(project.path()).filePath(".app.zip");
        QVERIFY(writeZip(archive, {{"pubspec.yaml", "name: app\nversion: 1.0.0+1\n"}}));
        const auto started = QCoro::waitFor(APIRequest::multiPartRequest(
            "api/v1/builds/", {{"source", archive}},
            {{"build_type", "configuration"}, {"mode", "release"}, {"flutter_version", "3.24.5"}}));
        QVERIFY(!started.error);
        const QString key = started.data->toObject().value("key").toString();

        // Held by pointer so that it can be destroyed before the slot ends; the recorder then
        // outlives it.
        auto client = std::make_unique<EventStreamClient>();
        EventStreamRecorder received(*client);
        client->open("/events/builds/" + key + "/logs");
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::any_of(received.events.cbegin(), received.events.cend(), [](const ServerSentEvent &each) {
                    return each.event == u"status" && each.data == " config\n";
                });
            },
            20000));
        // Each event carries the count of the build's log lines once it is in, so
        // that a reader that fetched the whole log knows which lines it holds.
        qsizetype logLines = -1;
        // The first id only sets the starting count. After that a log event raises it by the lines
        // in its data, and other events leave it alone. The counted "\\n" is the two-character
        // JSON escape, not the line end the parser adds: from 4, data with one escape hold two
        // lines and give 4 + 1 + 1 = 6.
        for (const ServerSentEvent &each : std::as_const(received.events)) {
            QVERIFY2(QStringList({"status", "substatus", "log"}).contains(each.event), qPrintable(each.event));
            QVERIFY(each.data.startsWith(' ') && each.data.endsWith('\n'));
            const qsizetype id = each.id.toLongLong();
            if (each.event == u"log" && logLines >= 0)
                QCOMPARE(id, logLines + each.data.count("\\n") + 1);
            else if (logLines >= 0)
                QCOMPARE(id, logLines);
            logLines = id;
        }
        // Log data are JSON string literals.
        QVERIFY(std::any_of(received.events.begin(), received.events.end(), [](const ServerSentEvent &each) {
            return each.event == u"log" && each.data.trimmed().startsWith('"');
        }));

        // Stopping the build makes the service send more; a closed client hears none of it.
        client->close();
        const qsizetype heard = received.events.size();
        QVERIFY(!QCoro::waitFor(APIRequest::post("api/v1/builds/" + key + "/stop/")).error);
        QTest::qWait(300);
        QCOMPARE(received.events.size(), heard);
        // A close() by the caller reports no ending, unlike a stream that the server ends.
        QVERIFY(!received.ended);

        // The same client can be opened again after close(). This time it is destroyed without
        // one, and the last wait runs the event loop, so that a late callback into the destroyed
        // object would surface here.
        client->open("/events/builds/" + key + "/logs");
        QTest::qWait(100);
        client.reset();
        QTest::qWait(100);
    }
};

QTEST_GUILESS_MAIN(TestEventStreamService)
#include "tst_event_stream_service.moc"
