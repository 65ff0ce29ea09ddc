#include "app/app.h"
#include "app/setup_locator.h"
#include "styles/colors.h"
#include "styles/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMainWindow>
#include <QTest>

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setupLocator();
        Theme::apply(*qApp);
    }

    void window_hasTitleAndDarkBackground()
    {
        App app;
        app.show();
        const auto windows = QApplication::topLevelWidgets();
        auto *window = qobject_cast<QMainWindow *>(windows.value(0));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("tarnix-desktop"));
        QCOMPARE(window->palette().color(QPalette::Window), Colors::windowBackground);
    }

    void bundledTypeface_isAvailable()
    {
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Inter Tight")));
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Inter Tight"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
