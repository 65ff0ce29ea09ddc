// Whole deflate streams, left open one after the other, read as one stream: the packer
// compresses the pieces of a large file apart this way.

#include "builds/archive/deflate_joint.h"
#include "project_fixture.h"

#include <QList>
#include <QRandomGenerator>
#include <QTest>

#include <libdeflate.h>
#include <zlib.h>

namespace {

QByteArray deflated(const QByteArray &data)
{
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(6);
    QByteArray out(qsizetype(libdeflate_deflate_compress_bound(compressor, size_t(data.size()))), Qt::Uninitialized);
    out.truncate(qsizetype(
        libdeflate_deflate_compress(compressor, data.constData(), size_t(data.size()), out.data(), size_t(out.size()))));
    libdeflate_free_compressor(compressor);
    return out;
}

// Inflates a raw stream that must end exactly where `stream` does; none otherwise.
std::optional<QByteArray> inflated(const QByteArray &stream, qsizetype expectedSize)
{
    z_stream inflater{};
    if (inflateInit2(&inflater, -15) != Z_OK)
        return std::nullopt;
    QByteArray out(expectedSize + 1, Qt::Uninitialized);
    inflater.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    inflater.avail_in = uInt(stream.size());
    inflater.next_out = reinterpret_cast<Bytef *>(out.data());
    inflater.avail_out = uInt(out.size());
    const int status = inflate(&inflater, Z_FINISH);
    const bool whole = status == Z_STREAM_END && inflater.avail_in == 0;
    out.truncate(qsizetype(inflater.total_out));
    inflateEnd(&inflater);
    return whole ? std::optional(out) : std::nullopt;
}

} // namespace

class TestDeflateJoint : public QObject {
    Q_OBJECT

private slots:
    // The end of a stream falls on any bit of its last byte; many pieces of varied sizes
    // reach every one of them, and the few bits left before a new byte.
    void piecesLeftOpen_thenTheLastAsItIs_inflateToTheWholeInOrder_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");

        QList<QByteArray> texts;
        QList<QByteArray> mixed;
        QRandomGenerator sizes(3);
        for (int index = 0; index < 300; ++index) {
            const qsizetype size = sizes.bounded(1, 4000);
            texts.append(ProjectFixture::text(size).right(size - index % 7 / 2));
            mixed.append(index % 2 ? ProjectFixture::randomBytes(size, quint32(index)) : ProjectFixture::text(size));
        }
        QTest::newRow("text pieces of many sizes") << texts;
        QTest::newRow("text and random bytes by turns") << mixed;
        QTest::newRow("single bytes") << QList<QByteArray>(40, QByteArray("x"));
        QTest::newRow("empty pieces among others") << QList<QByteArray>{"", "abc", "", ProjectFixture::text(70'000), ""};
        QTest::newRow("pieces of a mebibyte") << QList<QByteArray>{ProjectFixture::text(1 << 20),
                                                                   ProjectFixture::randomBytes(1 << 20),
                                                                   ProjectFixture::text(1 << 20)};
    }

    void piecesLeftOpen_thenTheLastAsItIs_inflateToTheWholeInOrder()
    {
        QFETCH(QList<QByteArray>, pieces);
        DeflateJoint joint;
        QByteArray stream;
        QByteArray whole;
        for (qsizetype index = 0; index < pieces.size(); ++index) {
            QByteArray piece = deflated(pieces.at(index));
            if (index + 1 < pieces.size())
                QVERIFY2(joint.leaveOpen(piece), qPrintable(QStringLiteral("piece %1").arg(index)));
            stream += piece;
            whole += pieces.at(index);
        }
        const std::optional<QByteArray> read = inflated(stream, whole.size());
        QVERIFY(read);
        QVERIFY(*read == whole);
    }

    void notOneWholeStream_isRefusedAndLeftAsItWas_data()
    {
        QTest::addColumn<QByteArray>("stream");

        const QByteArray text = deflated(ProjectFixture::text(50'000));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << text.first(text.size() / 2);
        QTest::newRow("last byte missing") << text.chopped(1);
        QTest::newRow("two streams") << text + text;
        QTest::newRow("a byte after the end") << text + '\0';
        QTest::newRow("not deflate") << QByteArray("\xff\xff\xff\xff\xff\xff", 6);
    }

    void notOneWholeStream_isRefusedAndLeftAsItWas()
    {
        QFETCH(QByteArray, stream);
        QByteArray given = stream;
        QVERIFY(!DeflateJoint().leaveOpen(given));
        QCOMPARE(given, stream);
    }
};

QTEST_GUILESS_MAIN(TestDeflateJoint)
#include "tst_deflate_joint.moc"
