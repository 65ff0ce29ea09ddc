/*
 * Checks how settings are read from a set of environment variables. The tests pass their own set,
 * so the machine's real variables have no influence.
 */
#include "commons/settings.h"

#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void defaults_areProductionOverHttps()
    {
        // A default-constructed environment holds no variables, so everything below comes from the
        // built-in defaults.
        const Settings settings = Settings::fromEnvironment(QProcessEnvironment());
        QCOMPARE(settings.environment, Environment::prod);
        QVERIFY(settings.base.startsWith(u"https://"));
        QCOMPARE(settings.api, settings.base);
        QVERIFY(!settings.documentationHost.isEmpty());
        QVERIFY(!settings.rustdeskRelayHost.isEmpty());
        QVERIFY(settings.contactEmail.contains(u'@'));
    }

    void variables_overrideAddresses_withoutTrailingSlash()
    {
        QProcessEnvironment variables;
        variables.insert("TARNIX_ENVIRONMENT", "local");
        // The closing slash must be dropped, so that a path such as "/x" can be appended without
        // doubling it. The API address follows the base when it has no value of its own.
        variables.insert("TARNIX_BASE_URL", "http://127.0.0.1:8765/");
        const Settings settings = Settings::fromEnvironment(variables);
        QCOMPARE(settings.environment, Environment::local);
        QCOMPARE(settings.base, QStringLiteral("http://127.0.0.1:8765"));
        QCOMPARE(settings.api, QStringLiteral("http://127.0.0.1:8765"));
    }

    void environment_textForm()
    {
        QCOMPARE(environmentText(Environment::prod), QStringLiteral("Environment.prod"));
        QCOMPARE(environmentText(Environment::local), QStringLiteral("Environment.local"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
