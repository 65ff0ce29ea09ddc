// The bundled WOFF fonts unpacked into plain fonts that every system's font
// loader takes, and malformed files refused.

#include "commons/utils/woff_font.h"

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QTest>
#include <QtEndian>

namespace {

QByteArray bundled(const QString &style)
{
    QFile file(QStringLiteral(":/fonts/InterTight-%1.woff").arg(style));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no bundled font %s", qPrintable(style));
    return file.readAll();
}

void set32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToBigEndian(value, bytes.data() + at);
}

} // namespace

class TestWoffFont : public QObject {
    Q_OBJECT

private slots:
    void bundledFont_unpacksIntoAFontTheLoaderTakes_data()
    {
        QTest::addColumn<QString>("style");
        for (const char *style : {"Light", "Regular", "Medium", "SemiBold", "Bold"})
            QTest::newRow(style) << QString::fromLatin1(style);
    }

    void bundledFont_unpacksIntoAFontTheLoaderTakes()
    {
        QFETCH(QString, style);
        const std::optional<QByteArray> font = unpackWoff(bundled(style));
        QVERIFY(font);
        QCOMPARE(qsizetype(qFromBigEndian<quint32>(bundled(style).constData() + 16)), font->size());
        const QRawFont raw(*font, 12);
        QVERIFY(raw.isValid());
        QVERIFY(raw.supportsCharacter(QChar(u'é')));
        const int id = QFontDatabase::addApplicationFontFromData(*font);
        QVERIFY(id >= 0);
        // Weights other than regular and bold come as families of their own: "Inter Tight Light".
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        QCOMPARE(families.size(), 1);
        QVERIFY2(families.first().startsWith(QStringLiteral("Inter Tight")), qPrintable(families.first()));
    }

    void malformedFile_isRefused_data()
    {
        QTest::addColumn<QByteArray>("woff");
        QTest::addColumn<qsizetype>("limit");
        const QByteArray regular = bundled("Regular");
        QByteArray offsetPastTheEnd = regular;
        set32(offsetPastTheEnd, 44 + 4, quint32(regular.size()));
        QByteArray lengthNotItsOwn = regular;
        set32(lengthNotItsOwn, 44 + 12, qFromBigEndian<quint32>(regular.constData() + 44 + 12) + 1);
        QByteArray packedLargerThanPlain = regular;
        set32(packedLargerThanPlain, 44 + 12, 1);
        const qsizetype unlimited = 16 * 1024 * 1024;
        QTest::newRow("empty") << QByteArray() << unlimited;
        QTest::newRow("a plain font, no WOFF") << *unpackWoff(regular) << unlimited;
        QTest::newRow("cut in its table directory") << regular.left(60) << unlimited;
        QTest::newRow("cut in its tables") << regular.left(regular.size() / 2) << unlimited;
        QTest::newRow("a table past the end") << offsetPastTheEnd << unlimited;
        QTest::newRow("a table unpacking to another length") << lengthNotItsOwn << unlimited;
        QTest::newRow("a table packed larger than plain") << packedLargerThanPlain << unlimited;
        QTest::newRow("larger than the limit") << regular << qsizetype(regular.size());
    }

    void malformedFile_isRefused()
    {
        QFETCH(QByteArray, woff);
        QFETCH(qsizetype, limit);
        QCOMPARE(unpackWoff(woff, limit), std::nullopt);
    }
};

QTEST_MAIN(TestWoffFont)
#include "tst_woff_font.moc"
