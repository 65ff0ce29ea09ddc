/*
 * Brings the program up in an order its steps depend on, runs the event loop and shuts down. The
 * identity comes before the command line, which prints it; the locator, the locale and the theme
 * come before the window, whose pages draw on them. The platform services follow the window
 * because they need its pointer.
 */
#include "app/app.h"
#include "app/application_identity.h"
#include "app/command_line.h"
#include "app/desktop_platform.h"
#include "app/locale_resolution.h"
#include "app/setup_locator.h"
#include "builds/tunnel/ssh_tunnel.h"
#include "commons/dev_log.h"
#include "commons/platform/developer_log_file.h"
#include "commons/platform/window_frames.h"
#include "commons/widgets/accessibility.h"
#include "l10n/app_localization_delegate.h"
#include "styles/theme.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

// Where start-up spends its time, in the developer log at debug level.
class StartMarks {
public:
    StartMarks() { m_sinceMain.start(); }
    void mark(const char *step) const
    {
        devLog(QStringLiteral("Start-up: %1 after %2 ms")
                   .arg(QLatin1String(step), QString::number(double(m_sinceMain.nsecsElapsed()) / 1e6, 'f', 1)));
    }

private:
    QElapsedTimer m_sinceMain;
};

} // namespace

int main(int argc, char *argv[])
{
    // Started before QApplication, so the first mark includes the toolkit's own start-up.
    const StartMarks start;
    QApplication application(argc, argv);
    start.mark("application");
    setApplicationIdentity();
    if (!applyCommandLine(application))
        return 1;
    // Set up before the remaining steps, so that their messages reach the file as well.
    if (const QString logFile = developerLogFile(); !logFile.isEmpty())
        writeDevLogToFile(logFile);

    setupLocator();
    start.mark("locator");

    const AppLocalizationDelegate localization;
    const QLocale locale = resolveLocale(QLocale::system(), AppLocalizationDelegate::supportedLocales());
    // Locale objects created without an explicit locale take this default, so it is set before any
    // page exists.
    QLocale::setDefault(locale);
    localization.load(locale);

    Theme::apply(application);
    start.mark("theme");
    matchWindowFramesToTheme(application);
    installAccessibility();

    int code = 0;
    {
        // The inner scope destroys the App, and the window with it, before the wait for tunnel
        // threads below; QApplication outlives both.
        App app;
        registerDesktopPlatform(app.window());
        start.mark("window built");
        app.show();
        start.mark("window shown");
        code = QApplication::exec();
    }
    // A tunnel closed on the way out, the window's last, may still be ending its thread.
    SshTunnel::waitForThreads(std::chrono::seconds(5));
    return code;
}
