// Wiring of the IPA panel and the code and patch panel, on the offscreen
// platform, with the service played by a programmable server on loopback.

#include "builds/results/build_results.h"
#include "builds/views/code_patch_panel.h"
#include "builds/views/ipa_panel.h"
#include "commons/locator.h"
#include "commons/utils/web_address.h"
#include "commons/widgets/accessibility.h"
#include "commons/widgets/qr_code_view.h"
#include "dev_log_capture.h"
#include "fake_platform.h"
#include "screenshots.h"
#include "styles/theme.h"
#include "test_http_server.h"
#include "user/token_model.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

const QByteArray rootPath = "/root";
const QString ipaAddress = QStringLiteral("https://downloads.tarnix.test/ipa/b1/app.ipa?token=a&b=c");

} // namespace

class TestResultPanels : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;
    std::unique_ptr<FakePlatform> m_platform;

    void answerIpa(const QString &address)
    {
        m_server.setReply("GET", rootPath + "/api/v1/builds/b1/ipa/",
                          TestHttpServer::json(200, "OK", R"({"url":")" + address.toUtf8() + R"("})"));
    }

private slots:
    void initTestCase()
    {
        Theme::apply(*qApp);
        installAccessibility();
        qputenv("TARNIX_API_URL", m_server.address().toUtf8() + rootPath);
        m_server.setReply("GET", rootPath + "/api/v1/builds/b1/result/",
                          {200, "OK", "PK\x03\x04 archive", "application/zip"});
    }

    void init()
    {
        m_platform = std::make_unique<FakePlatform>();
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"header.payload.signature"}));
        m_server.clearRequests();
    }

    void ipaPanel_isEmptyUntilTheAddressComes_thenShowsCodeAndLink()
    {
        BuildResults results;
        IpaPanel panel(results);
        panel.resize(900, 320);
        panel.show();
        auto *link = panel.findChild<QPushButton *>("ipaLinkButton");
        auto *qrCode = panel.findChild<QrCodeView *>();
        QVERIFY(link && qrCode);
        QVERIFY(!link->isVisible());

        answerIpa(ipaAddress);
        QCoro::waitFor(results.fetchIPA("b1"));

        QVERIFY(link->isVisible());
        QCOMPARE(link->accessibleName(), ipaAddress);
        QCOMPARE(link->text(), QString(ipaAddress).replace("&", "&&")); // shown as written, no shortcut mark
        QVERIFY(qrCode->modules().size() >= 21);
        // A screen reader cannot scan the code: it reads the address.
        QAccessibleInterface *code = QAccessible::queryAccessibleInterface(qrCode);
        QCOMPARE(code->role(), QAccessible::Graphic);
        QCOMPARE(code->text(QAccessible::Name), QStringLiteral("QR code of the IPA address"));
        QCOMPARE(code->text(QAccessible::Description), ipaAddress);
        keepScreenshot(&panel, "build-detail-ipa-panel");
    }

    void ipaLink_opensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("systemOpens");
        QTest::newRow("https") << ipaAddress << true << true;
        QTest::newRow("http outside the local environment")
            << "http://127.0.0.1:8000/media/ipa/b1/app.ipa" << false << true;
        QTest::newRow("https the system cannot open") << ipaAddress << true << false;
        QTest::newRow("file") << "file:///etc/passwd" << false << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false << true;
        QTest::newRow("custom scheme") << "itms-services://?action=download-manifest" << false << true;
        QTest::newRow("not an address") << "not an address" << false << true;
    }

    void ipaLink_opensOnlyWebAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, web);
        QFETCH(bool, systemOpens);
        m_platform->urls->canOpen = systemOpens;
        answerIpa(address);
        BuildResults results;
        QCoro::waitFor(results.fetchIPA("b1"));
        IpaPanel panel(results);
        DevLogCapture log;

        panel.findChild<QPushButton *>("ipaLinkButton")->click();

        QCOMPARE(m_platform->urls->opened, web ? QList<QUrl>{QUrl(address)} : QList<QUrl>());
        QCOMPARE(log.contains("Could not launch " + loggableAddress(address)), !(web && systemOpens));
    }

    // A signed address is a credential: the log shows where it leads, never its
    // signature, user info or fragment.
    void ipaAddress_reachesTheLogWithoutItsSignature()
    {
        const QString signedAddress =
            "https://ada:s3cret@downloads.tarnix.test:8443/ipa/b1/app.ipa?X-Signature=f00d&Expires=99#frag";
        m_platform->urls->canOpen = false;
        answerIpa(signedAddress);
        DevLogCapture log;
        BuildResults results;
        QCoro::waitFor(results.fetchIPA("b1"));
        IpaPanel panel(results);

        panel.findChild<QPushButton *>("ipaLinkButton")->click();

        const QString logged = "https://downloads.tarnix.test:8443/ipa/b1/app.ipa";
        QVERIFY2(log.contains("response.data " + logged), qPrintable(log.joined()));
        QVERIFY2(log.contains("Could not launch " + logged), qPrintable(log.joined()));
        for (const char *secret : {"s3cret", "f00d", "Expires", "frag"})
            QVERIFY2(!log.contains(secret), qPrintable(log.joined()));
        QCOMPARE(results.ipaAddress(), std::optional(signedAddress)); // the page itself keeps it whole
    }

    void copyButton_putsTheAddressOnTheClipboard_andSaysSo()
    {
        answerIpa(ipaAddress);
        BuildResults results;
        QCoro::waitFor(results.fetchIPA("b1"));
        IpaPanel panel(results);
        auto *copy = panel.findChild<QToolButton *>("copyIpaButton");
        QVERIFY(copy);
        QCOMPARE(copy->accessibleName(), QStringLiteral("Copy IPA url"));

        copy->click();

        QCOMPARE(m_platform->clipboard->copied, QStringList{ipaAddress});
        QCOMPARE(m_platform->toasts->toasts.size(), 1);
        QCOMPARE(m_platform->toasts->toasts.first().kind, Toast::Kind::success);
        QCOMPARE(m_platform->toasts->toasts.first().title, QStringLiteral("IPA url copied"));
    }

    void codePatchPanel_withoutProjectFolder_asksWhereBeforeDownloading()
    {
        BuildResults results;
        CodePatchPanel panel(results, "b1", std::nullopt);
        panel.resize(900, 360);
        panel.show();
        auto *code = panel.findChild<QPushButton *>("downloadCodeButton");
        auto *patch = panel.findChild<QPushButton *>("downloadPatchButton");
        auto *apply = panel.findChild<QPushButton *>("applyPatchButton");
        QVERIFY(code && patch && apply);
        QCOMPARE(code->text(), QStringLiteral("Download Code"));
        QCOMPARE(patch->text(), QStringLiteral("Download Patch"));
        QCOMPARE(apply->text(), QStringLiteral("Apply Patch (Git)"));
        QVERIFY(code->isEnabled() && patch->isEnabled() && !apply->isEnabled());
        QVERIFY(!panel.findChild<QProgressBar *>("codeDownloadProgressBar")->isVisible());
        keepScreenshot(&panel, "build-detail-code-patch-panel");

        code->click(); // the picker is cancelled
        QTRY_COMPARE(m_platform->files->titles.size(), 1);
        QTest::qWait(50);
        QVERIFY(m_server.requests().isEmpty());
        QVERIFY(code->isEnabled());

        QTemporaryDir chosen;
        m_platform->files->setNextFolder(chosen.path());
        code->click();
        QTRY_COMPARE(code->text(), QStringLiteral("Code Downloaded"));
        QVERIFY(!code->isEnabled());
        QVERIFY(QFile::exists(QDir(chosen.path()).filePath("source.zip")));
        QCOMPARE(m_platform->files->titles.size(), 2);
    }

    void codePatchPanel_withProjectFolder_downloadsThereWithoutAsking()
    {
        QTemporaryDir project;
        BuildResults results;
        CodePatchPanel panel(results, "b1", project.path());
        panel.findChild<QPushButton *>("downloadCodeButton")->click();
        QTRY_VERIFY(QFile::exists(QDir(project.path()).filePath("source.zip")));
        QVERIFY(m_platform->files->titles.isEmpty());
    }

    void codePatchPanel_patchDialogs_showTheirTextInAScrollingBox_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("title");
        QTest::newRow("changes to confirm") << QByteArray("100644") << QByteArray("//") << "Apply the patch";
        QTest::newRow("refused for its links")
            << QByteArray("120000") << QByteArray("/etc/passwd") << "The patch cannot be applied";
    }

    // A patch of many files: the dialog's text scrolls in a box of bounded
    // height, so that its buttons stay on screen.
    void codePatchPanel_patchDialogs_showTheirTextInAScrollingBox()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QByteArray, target);
        QFETCH(QString, title);
        QByteArray patch;
        for (int index = 0; index < 250; ++index) {
            const QByteArray name = "lib/gen/f" + QByteArray::number(index) + ".dart";
            patch += "diff --git a/" + name + " b/" + name + "\nnew file mode " + mode + "\n--- /dev/null\n+++ b/"
                     + name + "\n@@ -0,0 +1 @@\n+" + target + "\n";
        }
        m_server.setReply("GET", rootPath + "/api/v1/builds/b1/patch/", {200, "OK", patch, "text/plain"});
        QTemporaryDir project;
        BuildResults results;
        CodePatchPanel panel(results, "b1", project.path());
        m_platform->dialogs->setNextAnswer(false);

        panel.findChild<QPushButton *>("downloadPatchButton")->click();
        QTRY_VERIFY(panel.findChild<QPushButton *>("applyPatchButton")->isEnabled());
        panel.findChild<QPushButton *>("applyPatchButton")->click();
        QTRY_COMPARE(m_platform->dialogs->requests.size(), 1);

        const ConfirmationRequest &question = m_platform->dialogs->requests.first();
        QCOMPARE(question.title, title);
        QVERIFY(question.content.contains("and 50 more"));
        QVERIFY(question.contentWidget);
        std::unique_ptr<QWidget> content(question.contentWidget());
        auto *box = qobject_cast<QPlainTextEdit *>(content.get());
        QVERIFY(box);
        QCOMPARE(box->toPlainText(), question.content);
        QVERIFY(box->isReadOnly());
        box->show();
        QVERIFY(box->height() <= 360);
        QVERIFY(box->verticalScrollBar()->maximum() > 0);
    }
};

QTEST_MAIN(TestResultPanels)
#include "tst_result_panels.moc"
