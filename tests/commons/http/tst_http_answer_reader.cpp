// The HTTP/1.1 answer reader of uploads: framings, interim answers, bounds and
// malformed answers, whole and cut into pieces.

#include "commons/http/http_answer_reader.h"

#include <QTest>

using State = HttpAnswerReader::State;

namespace {

// Bound on the body, small enough for the rows to cross it with a few bytes. The 64 KiB in other
// rows is a separate bound on the head and on a chunk line.
constexpr qint64 limit = 64;

struct Outcome {
    State state;
    HttpResponse answer;
};

// Feeds `wire` in pieces of `pieceSize` until the answer is settled, then ends the
// connection when `closes`.
Outcome read(const QByteArray &wire, qsizetype pieceSize, bool closes)
{
    // Feeding stops once the state leaves `reading`, so pieces after the end of the answer are not
    // offered. The piece size must be positive, or the loop would not advance.
    HttpAnswerReader reader(limit);
    for (qsizetype from = 0; from < wire.size() && reader.state() == State::reading; from += pieceSize)
        reader.feed(QByteArrayView(wire).sliced(from, std::min(pieceSize, wire.size() - from)));
    if (closes)
        reader.end();
    // Braced initialisers are evaluated from left to right, so the state is read before
    // takeAnswer() is called.
    return {reader.state(), reader.takeAnswer()};
}

} // namespace

// Accepted and refused wires go through the same read(), at piece sizes that split line ends,
// chunk sizes and bodies in different places. The result must not depend on the cut.
class TestHttpAnswerReader : public QObject {
    Q_OBJECT

private slots:
    void answer_isReadAlike_howeverItIsCut_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("body");

        // The JSON object is 12 bytes long; what follows it stays out of the body even when it
        // arrives in the same piece.
        QTest::newRow("sized by its Content-Length, more bytes after it")
            << QByteArray("HTTP/1.1 201 Created\r\ncontent-length: 12\r\n\r\n{\"key\":\"b1\"}HTTP/1.1 500 X\r\n\r\n")
            << false << 201 << QByteArray("Created") << QByteArray(R"({"key":"b1"})");
        // Chunk sizes are hexadecimal: 5 bytes, then A for 10, make a body of 15. The blank after
        // A, the extension and the trailer leave no trace in it.
        QTest::newRow("in chunks, with an extension and a trailer")
            << QByteArray("HTTP/1.1 400 Bad Request\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "5;name=value\r\n{\"a\":\r\nA \r\n[1,2,3,4]}\r\n0\r\nX-Check: 1\r\n\r\n")
            << false << 400 << QByteArray("Bad Request") << QByteArray(R"({"a":[1,2,3,4]})");
        // The chunks decide. Going by the 100, the reader would have to refuse the answer as past
        // the limit of 64.
        QTest::newRow("in chunks under a Content-Length that lies")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "2\r\n[]\r\n0\r\n\r\n")
            << false << 200 << QByteArray("OK") << QByteArray("[]");
        // Without a length or chunks, only end() can complete the answer, so this row closes the
        // connection.
        QTest::newRow("until the connection closes")
            << QByteArray("HTTP/1.0 413 Request Entity Too Large\r\n\r\n{\"detail\":\"big\"}") << true << 413
            << QByteArray("Request Entity Too Large") << QByteArray(R"({"detail":"big"})");
        // A 204 has no body by definition, so it is complete with its head; treated like the row
        // above, it would wait for a close that does not come.
        QTest::newRow("no content, no length") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << 204
                                               << QByteArray("No Content") << QByteArray();
        QTest::newRow("after an interim answer")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\n{}") << false
            << 201 << QByteArray("Created") << QByteArray("{}");
        // The highest number that is accepted; one more is refused in the other table.
        QTest::newRow("after sixteen interim answers") << QByteArray("HTTP/1.1 102 Processing\r\n\r\n").repeated(16)
                                                              + "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\n{}"
                                                       << false << 201 << QByteArray("Created") << QByteArray("{}");
        QTest::newRow("a redirect, not followed")
            << QByteArray("HTTP/1.1 302 Found\r\nLocation: http://elsewhere/\r\nContent-Length: 0\r\n\r\n") << false
            << 302 << QByteArray("Found") << QByteArray();
        QTest::newRow("without a reason phrase") << QByteArray("HTTP/1.1 201\r\nContent-Length: 2\r\n\r\n{}") << false
                                                 << 201 << QByteArray() << QByteArray("{}");
        QTest::newRow("a body of exactly the limit")
            << "HTTP/1.1 200 OK\r\nContent-Length: 64\r\n\r\n" + QByteArray(limit, 'x') << false << 200
            << QByteArray("OK") << QByteArray(limit, 'x');
    }

    void answer_isReadAlike_howeverItIsCut()
    {
        QFETCH(QByteArray, wire);
        QFETCH(bool, closes);
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, body);

        for (const qsizetype pieceSize : {wire.size(), qsizetype(7), qsizetype(1)}) {
            const Outcome outcome = read(wire, pieceSize, closes);
            QCOMPARE(outcome.state, State::complete);
            QCOMPARE(outcome.answer.statusCode, status);
            QCOMPARE(outcome.answer.reasonPhrase, reason);
            QCOMPARE(outcome.answer.body, body);
        }
    }

    // Names keep their case, while blanks and tabs around a value go. The zero length completes
    // the answer with its head.
    void headers_areKeptInOrder_withTheirValuesTrimmed()
    {
        const Outcome outcome = read(
            "HTTP/1.1 200 OK\r\nContent-Type:  application/json \r\nX-Two:\t2\r\nContent-Length: 0\r\n\r\n", 3, false);

        QCOMPARE(outcome.state, State::complete);
        const QList<QPair<QByteArray, QByteArray>> expected{
            {"Content-Type", "application/json"}, {"X-Two", "2"}, {"Content-Length", "0"}};
        QCOMPARE(outcome.answer.headers, expected);
    }

    // Three states are told apart: malformed for a broken or cut-off answer, tooLarge for a body
    // past the limit, and reading for one that may still be completed.
    void unfinishedOrMalformedAnswer_isRefused_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<State>("state");

        QTest::newRow("not HTTP/1") << QByteArray("HTTP/2 200 OK\r\n\r\n") << false << State::malformed;
        QTest::newRow("status of two digits") << QByteArray("HTTP/1.1 20 OK\r\n\r\n") << false << State::malformed;
        QTest::newRow("status out of range") << QByteArray("HTTP/1.1 999 What\r\n\r\n") << false << State::malformed;
        QTest::newRow("header without a colon")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length 2\r\n\r\n{}") << false << State::malformed;
        QTest::newRow("header name with a blank")
            << QByteArray("HTTP/1.1 200 OK\r\nContent Length: 2\r\n\r\n{}") << false << State::malformed;
        // Digits alone are accepted: QByteArray::toLongLong() would take "+2" as 2, so converting
        // the value is not check enough.
        QTest::newRow("signed Content-Length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: +2\r\n\r\n{}") << false << State::malformed;
        QTest::newRow("Content-Length with letters")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2x\r\n\r\n{}") << false << State::malformed;
        QTest::newRow("chunk size not hexadecimal")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << false << State::malformed;
        // The two announced bytes are read, but "xx" stands where CR LF must follow.
        QTest::newRow("chunk not ended by a line end")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n[]xx") << false
            << State::malformed;
        // Each would hold the connection open for as long as they keep coming.
        QTest::newRow("a seventeenth interim answer") << QByteArray("HTTP/1.1 102 Processing\r\n\r\n").repeated(17)
                                                             + "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\n{}"
                                                      << false << State::malformed;
        // This head has no end yet, so the bound has to apply while it is still being gathered.
        QTest::newRow("head past 64 KiB")
            << "HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(64 * 1024, 'a') << false << State::malformed;
        QTest::newRow("chunk line past 64 KiB")
            << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" + QByteArray(64 * 1024, 'a') << false
            << State::malformed;
        QTest::newRow("closed before the whole head")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-") << true << State::malformed;
        // Two of ten bytes have come when the connection ends. The same bytes without the close
        // are still `reading`, as a later row shows.
        QTest::newRow("closed within a sized body")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{}") << true << State::malformed;
        QTest::newRow("closed before the last chunk")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n[]\r\n") << true
            << State::malformed;
        QTest::newRow("a sized body still coming")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{}") << false << State::reading;
        // 65 against a limit of 64 is refused on the head alone.
        QTest::newRow("announced past the limit, before any of it")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 65\r\n\r\n") << false << State::tooLarge;
        // Hexadecimal 20 and 21 are 32 and 33, together 65. The second size line is enough to
        // refuse, as none of its chunk is sent.
        QTest::newRow("chunks adding up past the limit")
            << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n20\r\n" + QByteArray(32, 'x') + "\r\n21\r\n"
            << false << State::tooLarge;
        // With no length to check beforehand, the 65th byte decides, without waiting for the
        // close.
        QTest::newRow("sent until the close, past the limit")
            << "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(limit + 1, 'x') << false << State::tooLarge;
    }

    void unfinishedOrMalformedAnswer_isRefused()
    {
        QFETCH(QByteArray, wire);
        QFETCH(bool, closes);
        QFETCH(State, state);

        for (const qsizetype pieceSize : {wire.size(), qsizetype(5), qsizetype(1)})
            QCOMPARE(read(wire, pieceSize, closes).state, state);
    }
};

// The reader needs neither a GUI nor a network. The .moc include below is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestHttpAnswerReader)
#include "tst_http_answer_reader.moc"
