// The developer log written to a file as well as to the standard error, as the
// Windows client does: appended, started afresh past its bound, and bounded.

#include "commons/dev_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList handedOn; // what reached the handler that was there before

void previousHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    handedOn.append(message);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDevLogFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qSetMessagePattern(QStringLiteral("%{category}: %{message}"));
        qInstallMessageHandler(previousHandler);
    }

    void lines_goToTheFileAndOn_data()
    {
        QTest::addColumn<QByteArray>("existing"); // null: no file
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray lines = "tarnix.dev: first\ntarnix.dev: second\n";
        QTest::newRow("a new file, in a new folder") << QByteArray() << qint64(1000) << lines;
        QTest::newRow("an earlier run's lines kept") << QByteArray("earlier\n") << qint64(1000) << "earlier\n" + lines;
        QTest::newRow("a file past the bound started afresh") << QByteArray(1001, 'x') + '\n' << qint64(1000) << lines;
        QTest::newRow("this run's lines up to the bound")
            << QByteArray() << qint64(lines.size() - 1) << QByteArray("tarnix.dev: first\n");
    }

    void lines_goToTheFileAndOn()
    {
        QFETCH(QByteArray, existing);
        QFETCH(qint64, limit);
        QFETCH(QByteArray, expected);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Tarnix/developer.log"));
        if (!existing.isNull()) {
            QDir().mkpath(folder.filePath(QStringLiteral("Tarnix")));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(existing);
        }
        handedOn.clear();

        QVERIFY(writeDevLogToFile(path, limit));
        devWarning(QStringLiteral("first"));
        devWarning(QStringLiteral("second"));

        // Read as text: Windows ends the file's lines with CR LF, for its editors.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QCOMPARE(file.readAll(), expected);
        QCOMPARE(handedOn, (QStringList{"first", "second"}));
    }

    void unwritableFile_isAFailure_andNoFileTakesTheLines()
    {
        QTemporaryDir folder;
        const QString earlier = folder.filePath(QStringLiteral("earlier.log"));
        QVERIFY(writeDevLogToFile(earlier));
        QVERIFY(!writeDevLogToFile(folder.path())); // a folder
        devWarning(QStringLiteral("lost"));
        QCOMPARE(contentOf(earlier), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestDevLogFile)
#include "tst_dev_log_file.moc"
