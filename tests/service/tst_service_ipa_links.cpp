// IPA addresses: downloadable without a credential only as handed out, signed and unexpired.

#include "app/setup_locator.h"
#include "local_service.h"
#include "service_client.h"

#include <QTest>
#include <QUrlQuery>

namespace {

// Checks that a download address works without a credential exactly as the service handed it out,
// and is refused once any signed part of it changes or its time runs out. initTestCase finds the
// builds that have such an address. Each data row then fetches a new address, alters one thing in
// it or waits, and requests it with no Authorization header. The service runs with a short link
// lifetime, so the expiry row can simply wait.
const QString demoEmail = QStringLiteral("demo@tarnix.local");
const QString demoPassword = QStringLiteral("tarnix-demo");
// Long enough for a row to fetch and use an address at once, short enough to wait out.
constexpr int linkLifetimeSeconds = 4;
const QString notSigned = QStringLiteral("This address is not signed by the service.");

enum class Change { none, noQuery, signature, laterExpiry, otherBuild, expired };

} // namespace

class TestServiceIpaLinks : public QObject {
    Q_OBJECT

private:
    LocalService m_service{{"--link-lifetime", QString::number(linkLifetimeSeconds)}};
    QByteArray m_authorization;
    // Keys of the builds that have an IPA address. The first is the one under test and the last
    // lends its path to the otherBuild row, so there must be two.
    QStringList m_adHocBuilds;

    // Gives an empty string when the answer has no url, which is how initTestCase tells ad hoc
    // builds from the others.
    QString ipaAddress(const QString &build)
    {
        return sendToService(m_service.address() + "/api/v1/builds/" + build + "/ipa/", "GET", m_authorization)
            .object()
            .value(u"url")
            .toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.isRunning(), m_service.output().constData());
        setupLocator();
        m_authorization = signedInAs(m_service.address(), demoEmail, demoPassword);
        QVERIFY(!m_authorization.isEmpty());
        // The demo data hold two succeeded ad hoc builds: the demo user's and the team member's.
        const QJsonArray builds =
            sendToService(m_service.address() + "/api/v1/builds/?all=true", "GET", m_authorization).array();
        for (const QJsonValue &build : builds) {
            const QString key = build.toObject().value(u"key").toString();
            if (!ipaAddress(key).isEmpty())
                m_adHocBuilds.append(key);
        }
        QCOMPARE(m_adHocBuilds.size(), 2);
    }

    void address_isDownloadableOnlyAsHandedOut_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");
        QTest::newRow("as handed out") << Change::none << 200 << QString();
        QTest::newRow("plain path") << Change::noQuery << 403 << notSigned;
        QTest::newRow("signature changed") << Change::signature << 403 << notSigned;
        QTest::newRow("expiry moved later") << Change::laterExpiry << 403 << notSigned;
        QTest::newRow("signature of another build") << Change::otherBuild << 403 << notSigned;
        QTest::newRow("expired") << Change::expired << 403 << QStringLiteral("This address has expired.");
    }

    void address_isDownloadableOnlyAsHandedOut()
    {
        QFETCH(Change, change);
        QFETCH(int, status);
        QFETCH(QString, detail);
        const QString build = m_adHocBuilds.first();
        // Fetched anew for each row, so the lifetime counts from here and not from an earlier row.
        QUrl address(ipaAddress(build));
        QVERIFY(address.path().endsWith("/" + build + "/app.ipa"));
        QUrlQuery query(address);
        switch (change) {
        case Change::none:
            break;
        case Change::noQuery:
            query.clear();
            break;
        case Change::signature: {
            QString signature = query.queryItemValue("signature");
            // Always yields a different character at the same length: 'A' becomes 'B', anything
            // else becomes 'A'.
            signature[0] = signature[0] == u'A' ? u'B' : u'A';
            // addQueryItem appends and does not replace, so the old value has to go first.
            query.removeQueryItem("signature");
            query.addQueryItem("signature", signature);
            break;
        }
        case Change::laterExpiry: {
            const qint64 expires = query.queryItemValue("expires").toLongLong();
            query.removeQueryItem("expires");
            // An hour later with the old signature: 1000 would become 4600. The refusal shows that
            // the signature covers the expiry.
            query.addQueryItem("expires", QString::number(expires + 3600));
            break;
        }
        case Change::otherBuild:
            // Moves the path to the other build but keeps the expiry and signature issued for the
            // first.
            address.setPath(address.path().replace(build, m_adHocBuilds.last()));
            break;
        case Change::expired:
            // Waits (4 + 1) * 1000 = 5000 ms, one second past the lifetime. The address itself is
            // untouched, so the refusal is about its age and has its own detail.
            QTest::qWait((linkLifetimeSeconds + 1) * 1000);
            break;
        }
        address.setQuery(query);

        const ServiceAnswer answer = sendToService(address.toString(), "GET");
        QCOMPARE(answer.status, status);
        if (status == 200)
            QCOMPARE(answer.body, "Simulated IPA of build " + build.toLatin1() + "\n");
        else
            QCOMPARE(answer.object().value(u"detail").toString(), detail);
    }
};

QTEST_GUILESS_MAIN(TestServiceIpaLinks)
#include "tst_service_ipa_links.moc"
