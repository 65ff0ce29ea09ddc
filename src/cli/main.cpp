#include "cli/tarnix_cli.h"

#include "app_version.h"
#include "commons/locator.h"
#include "commons/platform/clock.h"
#include "l10n/l10n.h"
#include "user/token_manager.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnix"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNIX_VERSION));

    locator().setAllowReassignment(true);
    locator().registerLazySingleton<L10n>([] { return std::make_shared<L10n>(); });
    locator().registerSingleton<TokenSource>(std::make_shared<RegisteredTokenSource>());
    locator().registerSingleton<Clock>(std::make_shared<QtClock>());

    QTimer::singleShot(0, &application, [&application] {
        QCoro::connect(runTarnix(QCoreApplication::arguments()), &application,
                       [](int code) { QCoreApplication::exit(code); });
    });
    return QCoreApplication::exec();
}
