/*
 * Starts the application object against a fake platform and follows its window from the splash to
 * the login screen, checking title, colour and typeface on the way. The theme is applied once
 * beforehand, as both tests read its results.
 */
#include "app/app.h"
#include "app/app_router.h"
#include "commons/locator.h"
#include "fake_platform.h"
#include "styles/colors.h"
#include "styles/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMainWindow>
#include <QTest>

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakePlatform> m_platform;

private slots:
    void initTestCase()
    {
        m_platform = std::make_unique<FakePlatform>();
        Theme::apply(*qApp);
    }

    void window_hasTitleAndDarkBackground_andOpensOnTheSplash()
    {
        App app;
        app.show();
        // The list may be empty, in which case value(0) gives null and the cast stays null, so the
        // next check fails instead of crashing.
        auto *window = qobject_cast<QMainWindow *>(QApplication::topLevelWidgets().value(0));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("tarnix-desktop"));
        QCOMPARE(window->palette().color(QPalette::Window), Colors::windowBackground);
        // No stored token: the splash leads to the login screen.
        QTRY_COMPARE(locator().get<AppRouter>().top(), AppRouter::Route::LoginRoute);
        // The router changes before the button is certain to exist, so this waits too.
        QTRY_VERIFY(window->findChild<QWidget *>("loginButton"));
    }

    void bundledTypeface_isAvailable()
    {
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Inter Tight")));
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Inter Tight"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
