// The zip writer on its own: what the packer's projects rarely reach.

#include "archive_reader.h"
#include "builds/archive/zip_writer.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

class TestZipWriter : public QObject {
    Q_OBJECT

private slots:
    void moreThan65535Entries_areAllListed()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("many.zip"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        ZipWriter zip(file);
        constexpr int count = 70'000;
        for (int index = 0; index < count; ++index)
            QVERIFY(zip.addDirectory({QStringLiteral("d%1/").arg(index), 0755, 1'700'000'000}));
        QVERIFY(zip.beginFile({QStringLiteral("last.txt"), 0644, 1'700'000'000}));
        QVERIFY(zip.writeStored("last", true));
        QVERIFY(zip.endFile(0x4ADBA9A0, 4)); // CRC-32 of "last"
        QVERIFY(zip.finish());
        file.close();

        QString error;
        const QList<ReadEntry> entries = readArchive(path, &error);
        QCOMPARE(error, QString());
        QCOMPARE(entries.size(), count + 1);
        QCOMPARE(entries.last().content, QByteArray("last"));
        QVERIFY(unzipTests(path));
    }

    void timesBefore1980_keepTheirExactSecond_andTheEarliestMsDosDate()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("old.zip"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        ZipWriter zip(file);
        QVERIFY(zip.addDirectory({QStringLiteral("old/"), 0755, 86'401}));
        QVERIFY(zip.finish());
        file.close();

        const QList<ReadEntry> entries = readArchive(path);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().modified, 86'401);
        QCOMPARE(QDateTime::fromSecsSinceEpoch(entries.first().dosModified).date(), QDate(1980, 1, 1));
    }
};

QTEST_GUILESS_MAIN(TestZipWriter)
#include "tst_zip_writer.moc"
