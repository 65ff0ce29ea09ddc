// Which addresses from outside the client go to the system's URL launcher, and
// how such an address is written to the developer log.

#include "commons/locator.h"
#include "commons/platform/url_launcher.h"
#include "commons/utils/web_address.h"
#include "dev_log_capture.h"
#include "fake_platform.h"

#include <QTest>

Q_DECLARE_METATYPE(Environment)

class TestWebAddress : public QObject {
    Q_OBJECT

private slots:
    void isOpenableAddress_acceptsHttpsAndLocalHttpOnly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<Environment>("environment");
        QTest::addColumn<bool>("openable");
        const QString signedIpa = "https://downloads.tarnix.test/ipa/b1/app.ipa?X-Signature=abc&Expires=1";
        for (const Environment environment : {Environment::prod, Environment::local}) {
            const bool local = environment == Environment::local;
            const char *name = local ? "local" : "prod";
            QTest::addRow("%s: https", name) << signedIpa << environment << true;
            QTest::addRow("%s: https with port and fragment", name)
                << "https://tarnix.io:8443/download#latest" << environment << true;
            QTest::addRow("%s: uppercase scheme", name) << "HTTPS://Tarnix.io/download" << environment << true;
            QTest::addRow("%s: http", name) << "http://127.0.0.1:8000/media/ipa/b1/app.ipa" << environment << local;
            QTest::addRow("%s: uppercase http", name) << "HTTP://127.0.0.1:8000/x" << environment << local;
            QTest::addRow("%s: https without host", name) << "https:///etc/passwd" << environment << false;
            QTest::addRow("%s: https, no slashes", name) << "https:tarnix.io" << environment << false;
            QTest::addRow("%s: http without host", name) << "http://" << environment << false;
            QTest::addRow("%s: file", name) << "file:///home/user/evil.sh" << environment << false;
            QTest::addRow("%s: file with host", name) << "file://server/share/evil.sh" << environment << false;
            QTest::addRow("%s: javascript", name) << "javascript:alert(1)" << environment << false;
            QTest::addRow("%s: data", name) << "data:text/html,<script>alert(1)</script>" << environment << false;
            QTest::addRow("%s: custom scheme with host", name)
                << "itms-services://host/?action=download-manifest" << environment << false;
            QTest::addRow("%s: ftp", name) << "ftp://tarnix.io/x" << environment << false;
            QTest::addRow("%s: no scheme", name) << "tarnix.io/download" << environment << false;
            QTest::addRow("%s: relative path", name) << "/etc/passwd" << environment << false;
            QTest::addRow("%s: empty", name) << "" << environment << false;
            QTest::addRow("%s: blank inside", name) << "https://tarnix.io/a b" << environment << false;
            QTest::addRow("%s: leading blank", name) << " https://tarnix.io/" << environment << false;
        }
    }

    void isOpenableAddress_acceptsHttpsAndLocalHttpOnly()
    {
        QFETCH(QString, address);
        QFETCH(Environment, environment);
        QFETCH(bool, openable);
        QCOMPARE(isOpenableAddress(address, environment), openable);
    }

    void loggableAddress_keepsHostAndPathOnly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("logged");
        QTest::newRow("signed") << "https://cdn.tarnix.test/ipa/b1/app.ipa?X-Signature=abc&Expires=1"
                                << "https://cdn.tarnix.test/ipa/b1/app.ipa";
        QTest::newRow("user info, port, fragment") << "https://ada:s3cret@cdn.tarnix.test:8443/app.ipa#token=abc"
                                                   << "https://cdn.tarnix.test:8443/app.ipa";
        QTest::newRow("plain") << "https://tarnix.io/download/1.0.5"
                               << "https://tarnix.io/download/1.0.5";
        QTest::newRow("file") << "file:///home/user/evil.sh?x=1"
                              << "file:///home/user/evil.sh";
        QTest::newRow("empty") << ""
                               << "";
    }

    void loggableAddress_keepsHostAndPathOnly()
    {
        QFETCH(QString, address);
        QFETCH(QString, logged);
        QCOMPARE(loggableAddress(address), logged);
    }

    void launchOutsideAddress_opensOnlyOpenableAddresses_andLogsTheRest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("systemOpens");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://cdn.tarnix.test/app.ipa?sig=abc" << true << true;
        QTest::newRow("https the system cannot open") << "https://cdn.tarnix.test/app.ipa?sig=abc" << false << false;
        QTest::newRow("http outside the local environment")
            << "http://cdn.tarnix.test/app.ipa?sig=abc" << true << false;
        QTest::newRow("file") << "file:///tmp/evil.sh?sig=abc" << true << false;
    }

    void launchOutsideAddress_opensOnlyOpenableAddresses_andLogsTheRest()
    {
        QFETCH(QString, address);
        QFETCH(bool, systemOpens);
        QFETCH(bool, opened);
        QVERIFY(!isLocalEnvironment()); // the tests run in the production environment
        locator().reset();
        FakePlatform platform;
        platform.urls->canOpen = systemOpens;
        DevLogCapture log;

        launchOutsideAddress(address);

        // The launcher sees it only when it may open it; the log never sees the query.
        const bool offered = isOpenableAddress(address, Environment::prod);
        QCOMPARE(platform.urls->opened, offered ? QList<QUrl>{QUrl(address)} : QList<QUrl>());
        QCOMPARE(log.contains("Could not launch " + loggableAddress(address)), !opened);
        QVERIFY2(!log.contains("sig=abc"), qPrintable(log.joined()));
    }
};

QTEST_GUILESS_MAIN(TestWebAddress)
#include "tst_web_address.moc"
