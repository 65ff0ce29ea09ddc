// The window opens where, as large and as maximised as it was left, and at a
// sensible size on a first run; on two offscreen screens, one larger and one
// smaller than the first-run size, with the preferences in a temporary folder.

#include "app/app_router.h"
#include "app/main_window.h"
#include "app/shared_holders.h"
#include "app/window_geometry.h"
#include "fake_platform.h"
#include "user/user_provider.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using Route = AppRouter::Route;

class TestWindowGeometry : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_preferences;
    std::unique_ptr<FakePlatform> m_platform;
    AppRouter m_router;
    SharedHolders m_holders;

    std::unique_ptr<MainWindow> shownWindow()
    {
        auto window = std::make_unique<MainWindow>(m_router, m_holders);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QVERIFY(m_preferences.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_preferences.path());
        m_platform = std::make_unique<FakePlatform>();
        m_holders.define<UserProvider>([] { return std::make_unique<UserProvider>(); });
        m_router.replace(Route::LoginRoute);
    }

    void init() { QSettings().clear(); }

    void firstRun_opensCentredAt1280x800OrTheScreenWhenSmaller_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        QTest::newRow("large screen") << 0 << QSize(1280, 800) << QSize(960, 640);
        QTest::newRow("small screen") << 1 << QSize(1024, 600) << QSize(960, 600);
    }

    void firstRun_opensCentredAt1280x800OrTheScreenWhenSmaller()
    {
        QFETCH(int, screen);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        QScreen *target = QGuiApplication::screens().at(screen);
        QWidget window;
        window.setScreen(target);
        WindowGeometry::restore(window);
        QCOMPARE(window.size(), size);
        QCOMPARE(window.geometry().center(), target->availableGeometry().center());
        QCOMPARE(window.minimumSize(), minimum);
    }

    void movedAndResizedWindow_reopensWhereItWasLeft()
    {
        const QRect left(300, 200, 1100, 700);
        {
            auto window = shownWindow();
            QVERIFY(window);
            window->setGeometry(left);
            QTRY_COMPARE(window->geometry(), left);
        }
        auto window = shownWindow();
        QVERIFY(window);
        QCOMPARE(window->geometry(), left);
        QVERIFY(!window->isMaximized());
    }

    void maximisedWindow_reopensMaximised_andKeepsItsNormalSize()
    {
        const QRect normal(200, 150, 1000, 680);
        {
            auto window = shownWindow();
            QVERIFY(window);
            window->setGeometry(normal);
            QTRY_COMPARE(window->geometry(), normal);
            window->showMaximized();
            QTRY_VERIFY(window->isMaximized());
        }
        auto window = shownWindow();
        QVERIFY(window);
        QVERIFY(window->isMaximized());
        window->showNormal();
        QTRY_COMPARE(window->geometry(), normal);
    }

    void unreadableRememberedGeometry_opensAsOnAFirstRun()
    {
        QSettings().setValue("window/geometry", QByteArray("not a geometry"));
        auto window = shownWindow();
        QVERIFY(window);
        QCOMPARE(window->size(), QSize(1280, 800));
    }
};

// The offscreen platform with its screens from a configuration file, which it reads
// when the application starts.
int main(int argc, char *argv[])
{
    QTemporaryDir folder;
    QFile screens(folder.filePath("screens.json"));
    if (!screens.open(QIODevice::WriteOnly))
        return 1;
    screens.write(R"({"screens": [
        {"name": "large", "x": 0, "y": 0, "width": 1920, "height": 1080},
        {"name": "small", "x": 1920, "y": 0, "width": 1024, "height": 600}]})");
    screens.close();
    // The platform's arguments are parted at colons, which a Windows path holds: the
    // file is named from its own folder.
    const QString workingFolder = QDir::currentPath();
    QDir::setCurrent(folder.path());
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screens.json");
    QApplication application(argc, argv);
    QDir::setCurrent(workingFolder);
    // Windows keeps settings in the registry, under names that must not be empty.
    QCoreApplication::setOrganizationName(QStringLiteral("tarnix-tests"));
    TestWindowGeometry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_geometry.moc"
