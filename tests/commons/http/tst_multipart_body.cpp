// The multipart body of uploads: its bytes, its announced size, and files that
// cannot be read or change under it.

#include "commons/http/multipart_body.h"
#include "commons/http/request_failure.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Compares a multipart body with a message written out by hand, byte for byte and in its announced
// size, and checks that a missing or shrunken file ends in a failure. Each file test works in one
// temporary folder: writeFile puts a file there, the body is built over its path, and readAll
// drains the body through read until atEnd. The size of the pieces asked for must make no
// difference to the bytes that come out.
QByteArray readAll(MultipartBody &body, qint64 pieceSize)
{
    QByteArray all;
    QByteArray piece(pieceSize, Qt::Uninitialized);
    while (!body.atEnd())
        all += piece.first(body.read(piece.data(), pieceSize));
    return all;
}

// Gives the full path, or an empty string when the file cannot be opened or written whole; the
// body test takes the empty string as its cue to try a second name. The file is closed on return,
// so its content is on disk before a body opens it.
QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &content)
{
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return file.fileName();
}

} // namespace

class TestMultipartBody : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;

private slots:
    void body_holdsTextsThenFiles_ofItsAnnouncedSize_data()
    {
        QTest::addColumn<qint64>("pieceSize");
        QTest::newRow("whole") << qint64(1 << 20);
        // Seven bytes are fewer than a header line holds, so single reads end inside boundaries,
        // headers and contents.
        QTest::newRow("in pieces that straddle the parts") << qint64(7);
        QTest::newRow("byte by byte") << qint64(1);
    }

    void body_holdsTextsThenFiles_ofItsAnnouncedSize()
    {
        QFETCH(qint64, pieceSize);
        // A quote in the name is sent as "_"; Windows allows no quote in a file name,
        // so there the file bears the name it is sent under.
        const QByteArray zip("PK\x03\x04\0zip", 8);
        QString archive = writeFile(m_folder, "a\"b.zip", zip);
        if (archive.isEmpty())
            archive = writeFile(m_folder, "a_b.zip", zip);
        const QString empty = writeFile(m_folder, "empty.bin", {});
        MultipartBody body({{"fields", R"({"mode":"release"})"}, {"mode", "release"}},
                           {{"source", archive}, {"extra", empty}});

        const QByteArray contentType = body.contentType();
        QVERIFY(contentType.startsWith("multipart/form-data; boundary="));
        const QByteArray boundary = contentType.sliced(contentType.indexOf('=') + 1);
        // The boundary differs for each body, so it is taken from the content type. The length 8
        // is spelled out because the content holds a null byte, where a plain C string would end.
        // The empty file still has its part: headers, a blank line, then at once the line break
        // that closes the part.
        const QByteArray expected =
            "--" + boundary + "\r\nContent-Disposition: form-data; name=\"fields\"\r\n\r\n{\"mode\":\"release\"}\r\n"
            + "--" + boundary + "\r\nContent-Disposition: form-data; name=\"mode\"\r\n\r\nrelease\r\n" + "--" + boundary
            + "\r\nContent-Disposition: form-data; name=\"source\"; filename=\"a_b.zip\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\n"
            + QByteArray("PK\x03\x04\0zip", 8) + "\r\n" + "--" + boundary
            + "\r\nContent-Disposition: form-data; name=\"extra\"; filename=\"empty.bin\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\n\r\n"
            + "--" + boundary + "--\r\n";
        QCOMPARE(body.size(), expected.size());
        QCOMPARE(readAll(body, pieceSize), expected);
        QVERIFY(body.atEnd());
    }

    void boundary_differsFromOneBodyToTheNext()
    {
        QVERIFY(MultipartBody({}, {}).contentType() != MultipartBody({}, {}).contentType());
    }

    void fileThatCannotBeOpened_failsAtOnce()
    {
        try {
            MultipartBody body({}, {{"source", m_folder.filePath("missing.zip")}});
            QFAIL("no failure");
        } catch (const RequestFailure &failure) {
            QCOMPARE(failure.kind, APIErrors::defaultError);
        }
    }

    void fileThatShrinksWhileSent_failsInsteadOfSendingLess()
    {
        const QString archive = writeFile(m_folder, "shrinking.zip", QByteArray(1000, 'z'));
        MultipartBody body({}, {{"source", archive}});
        QFile file(archive);
        // The body was built over 1000 bytes and now finds 10, so the failure has to come while it
        // is being read.
        QVERIFY(file.resize(10));

        try {
            readAll(body, 64);
            QFAIL("no failure");
        } catch (const RequestFailure &failure) {
            QCOMPARE(failure.kind, APIErrors::defaultError);
            QVERIFY(failure.message.contains(u"changed while it was sent"));
        }
    }
};

QTEST_GUILESS_MAIN(TestMultipartBody)
#include "tst_multipart_body.moc"
