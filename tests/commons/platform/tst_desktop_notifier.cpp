// The desktop notifier against a session bus of its own (dbus-daemon), with a
// notification service played by the test.

#include "commons/platform/qt_desktop_notifier.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTest>
#include <QVariantMap>

// Records what the notification service was asked to show.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString summary;
        QString body;
    };
    QList<Shown> shown;

public slots:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        shown.append({summary, body});
        return uint(shown.size());
    }
};

class TestDesktopNotifier : public QObject {
    Q_OBJECT

private:
    QProcess m_bus;
    NotificationService m_service;

private slots:
    void initTestCase()
    {
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        QVERIFY2(m_bus.waitForStarted(), "dbus-daemon is needed");
        QVERIFY(m_bus.waitForReadyRead());
        const QByteArray address = m_bus.readLine().trimmed();
        // Read by the notifier's first use of the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QDBusConnection server = QDBusConnection::connectToBus(QString::fromUtf8(address), "notification-service");
        QVERIFY(server.isConnected());
        QVERIFY(server.registerObject("/org/freedesktop/Notifications", &m_service, QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService("org.freedesktop.Notifications"));
    }

    void cleanupTestCase()
    {
        m_bus.terminate();
        m_bus.waitForFinished();
    }

    void notify_reachesTheNotificationService_withTheBodyShownAsWritten()
    {
        QtDesktopNotifier notifier;
        notifier.notify("Build succeeded", "My <b>App</b> & co 1.2.0: Succeeded");
        QTRY_COMPARE(m_service.shown.size(), 1);
        QCOMPARE(m_service.shown.first().summary, QStringLiteral("Build succeeded"));
        // Notification servers read the body as markup.
        QCOMPARE(m_service.shown.first().body, QStringLiteral("My &lt;b&gt;App&lt;/b&gt; &amp; co 1.2.0: Succeeded"));
    }
};

QTEST_MAIN(TestDesktopNotifier)
#include "tst_desktop_notifier.moc"
