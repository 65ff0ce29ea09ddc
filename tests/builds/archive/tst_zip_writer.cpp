// The zip writer on its own: what the packer's projects rarely reach.

#include "archive_reader.h"
#include "builds/archive/zip_writer.h"
#include "system_traits.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// Each case writes an archive with ZipWriter into a temporary folder, finishes and closes it, then
// reads it back with readArchive, so the checks rest on what a reader finds in the file.
class TestZipWriter : public QObject {
    Q_OBJECT

private slots:
    // A classic zip end record counts entries in 16 bits. The 70'001 entries written here do not
    // fit: a wrapped count would say 70'001 - 65'536 = 4'465.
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
        // The one entry with content comes last, behind the 70'000 folders, so reading it back
        // also shows that its position in the archive was recorded correctly.
        QVERIFY(zip.beginFile({QStringLiteral("last.txt"), 0644, 1'700'000'000}));
        QVERIFY(zip.writeStored("last", true));
        QVERIFY(zip.endFile(0x4ADBA9A0, 4)); // CRC-32 of "last"
        QVERIFY(zip.finish());
        // Closing flushes what QFile still buffers; the readers open the archive by its path and
        // would otherwise miss its end.
        file.close();

        QString error;
        const QList<ReadEntry> entries = readArchive(path, &error);
        QCOMPARE(error, QString());
        QCOMPARE(entries.size(), count + 1);
        QCOMPARE(entries.last().content, QByteArray("last"));
        QVERIFY(unzipTests(path));
    }

    // 86'401 is one second past midnight UTC on 2 January 1970. MS-DOS times start in 1980 and
    // count in steps of two seconds, so they can hold neither this year nor this odd second. The
    // exact time therefore has to come back through `modified`, while `dosModified` stops at the
    // earliest date.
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

    // The writer asks for each quarter hour's offset once: entries on either side of a
    // change, in zones whose offsets and changes fall on half hours too. A time skipped by
    // a change reads back as one after it, so only a change back shows a wrong offset.
    void msDosTimes_followTheLocalZone_acrossItsChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("change"); // in UTC

        QTest::newRow("Paris, to summer time") << QByteArray("Europe/Paris") << "2024-03-31T01:00:00Z";
        QTest::newRow("Paris, to winter time") << QByteArray("Europe/Paris") << "2024-10-27T01:00:00Z";
        QTest::newRow("St. John's, to summer time") << QByteArray("America/St_Johns") << "2024-03-10T05:30:00Z";
        QTest::newRow("St. John's, to winter time") << QByteArray("America/St_Johns") << "2024-11-03T04:30:00Z";
        QTest::newRow("Lord Howe, a change of half an hour") << QByteArray("Australia/Lord_Howe")
                                                             << "2024-10-05T15:30:00Z";
    }

    void msDosTimes_followTheLocalZone_acrossItsChanges()
    {
        if (const QString why = SystemTraits::withoutTimeZoneVariable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QFETCH(QByteArray, zone);
        QFETCH(QString, change);
        const QByteArray zoneBefore = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        // QCOMPARE and QVERIFY return from the function when they fail, so the guard is what puts
        // the zone back for later rows. hadZone is needed because qgetenv gives an empty value
        // both for an unset variable and for an empty one.
        auto restoreZone = qScopeGuard([&] { hadZone ? qputenv("TZ", zoneBefore) : qunsetenv("TZ"); });
        qputenv("TZ", zone);

        const qint64 changeSeconds = QDateTime::fromString(change, Qt::ISODate).toSecsSinceEpoch();
        // The steps are even because MS-DOS times lose odd seconds. 898 is the last even second of
        // the quarter hour (900 seconds) that begins at the change. The last entry goes back
        // before the change, so an offset remembered from a later quarter hour would show.
        const QList<qint64> times{changeSeconds - 3600, changeSeconds - 2, changeSeconds, changeSeconds + 898,
                                  changeSeconds + 3600, changeSeconds - 2};
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("times.zip"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        ZipWriter zip(file);
        for (qsizetype index = 0; index < times.size(); ++index)
            QVERIFY(zip.addDirectory({QStringLiteral("d%1/").arg(index), 0755, times.at(index)}));
        QVERIFY(zip.finish());
        file.close();

        const QList<ReadEntry> entries = readArchive(path);
        QCOMPARE(entries.size(), times.size());
        for (qsizetype index = 0; index < times.size(); ++index) {
            const QDateTime expected = QDateTime::fromSecsSinceEpoch(times.at(index), Qt::LocalTime);
            const QDateTime read = QDateTime::fromSecsSinceEpoch(entries.at(index).dosModified, Qt::LocalTime);
            // Local texts are compared because seconds would be ambiguous: when Paris goes back to
            // winter time, both changeSeconds - 3600 and changeSeconds read 02:00:00.
            QCOMPARE(read.toString(Qt::ISODate), expected.toString(Qt::ISODate));
        }
    }
};

QTEST_GUILESS_MAIN(TestZipWriter)
#include "tst_zip_writer.moc"
