#include "cli/tarnix_cli.h"

#include "app_version.h"
#include "builds/tunnel/ssh_tunnel.h"
#include "commons/http/network_access.h"
#include "commons/locator.h"
#include "commons/platform/clock.h"
#include "l10n/l10n.h"
#include "user/token_manager.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnix"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNIX_VERSION));

    // The developer log's words are for developers: the terminal hears of a failure
    // in the user's. QT_LOGGING_RULES still turns it on.
    QLoggingCategory::setFilterRules(QStringLiteral("tarnix.dev.warning=false"));

    locator().setAllowReassignment(true);
    locator().registerLazySingleton<L10n>([] { return std::make_shared<L10n>(); });
    locator().registerSingleton<TokenSource>(std::make_shared<RegisteredTokenSource>());
    locator().registerSingleton<Clock>(std::make_shared<QtClock>());

    QTimer::singleShot(0, &application, [&application] {
        QCoro::connect(runTarnix(QCoreApplication::arguments()), &application, [](int code) {
            // On the next turn, once the command's finished replies are deleted.
            QTimer::singleShot(0, [code] {
                closeNetworkConnections();
                QCoreApplication::exit(code);
            });
        });
    });
    const int code = QCoreApplication::exec();
    // A tunnel closed at the end may still be ending its thread.
    SshTunnel::waitForThreads(std::chrono::seconds(5));
    return code;
}
