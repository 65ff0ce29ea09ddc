#include "app/command_line.h"

#include "commons/platform/developer_log_file.h"
#include "commons/utils/web_address.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

const char *const baseUrlVariable = "TARNIX_BASE_URL";

QString developerLogPlace()
{
    const QString file = developerLogFile();
    if (file.isEmpty())
        return QStringLiteral("The developer log goes to the standard error.");
    return QStringLiteral("The developer log goes to the standard error and to %1.").arg(QDir::toNativeSeparators(file));
}

} // namespace

bool applyCommandLine(const QCoreApplication &application)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The Tarnix desktop client: builds iOS apps from Flutter projects on remote Macs.\n"
                       "TARNIX_* environment variables override the compiled-in addresses (see the README).\n")
        + developerLogPlace());
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption service(
        QStringLiteral("service"),
        QStringLiteral("Address of the Tarnix service, for example http://127.0.0.1:8000 for the local service. "
                       "Same as TARNIX_BASE_URL; the variable wins when both are given."),
        QStringLiteral("URL"));
    parser.addOption(service);
    parser.process(application);

    if (!parser.isSet(service))
        return true;
    const QString address = parser.value(service).trimmed();
    // The user's own choice, so http is fine here: that is how the local service is reached.
    if (!isWebAddress(address, true)) {
        std::fprintf(stderr, "%s: --service needs an http:// or https:// address, not \"%s\"\n",
                     qPrintable(QCoreApplication::applicationName()), qPrintable(address));
        return false;
    }
    // The settings read the environment once, on first use, which comes after this;
    // an empty variable counts as unset there too.
    if (qEnvironmentVariable(baseUrlVariable).trimmed().isEmpty())
        qputenv(baseUrlVariable, address.toUtf8());
    return true;
}
