// The typeface bundled in the program: each weight is a font the font database
// takes as it lies in the program, with no unpacking or copy at start.

#include "styles/text_styles.h"
#include "styles/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QRawFont>
#include <QResource>
#include <QTest>

class TestBundledFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Theme::apply(*qApp); }

    void everyWeight_isAFontKeptUncompressed_data()
    {
        QTest::addColumn<QString>("style");
        for (const char *style : {"Light", "Regular", "Medium", "SemiBold", "Bold"})
            QTest::newRow(style) << QString::fromLatin1(style);
    }
    void everyWeight_isAFontKeptUncompressed()
    {
        QFETCH(QString, style);
        const QResource font(QStringLiteral(":/fonts/InterTight-%1.ttf").arg(style));
        QVERIFY(font.isValid());
        // The loader reads the resource's bytes in place, which only an uncompressed one allows.
        QCOMPARE(font.compressionAlgorithm(), QResource::NoCompression);
        const QRawFont raw(QByteArray::fromRawData(reinterpret_cast<const char *>(font.data()), font.size()), 12);
        QVERIFY(raw.isValid());
        QVERIFY(raw.supportsCharacter(QChar(u'é')));
        QVERIFY2(raw.familyName().startsWith(fontFamily), qPrintable(raw.familyName()));
    }

    void theTheme_writesInTheBundledTypeface()
    {
        QVERIFY(QFontDatabase::families().contains(fontFamily));
        QCOMPARE(QFontInfo(QApplication::font()).family(), fontFamily);
    }
};

QTEST_MAIN(TestBundledFonts)
#include "tst_bundled_fonts.moc"
