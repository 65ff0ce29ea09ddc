/*
 * Parses the program's arguments and hands a given service address to the settings. The parser
 * itself ends the program for help, version and bad options, so the code after it sees only
 * well-formed arguments.
 */
#include "app/command_line.h"

#include "commons/platform/developer_log_file.h"
#include "commons/settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

// Goes into the help text, so a user can find the log without starting the client.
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
    // The value name "URL" makes the option require a value; without one, process() reports an
    // error and exits.
    const QCommandLineOption service(
        QStringLiteral("service"),
        QStringLiteral("Address of the Tarnix service, for example http://127.0.0.1:8000 for the local service. "
                       "Same as TARNIX_BASE_URL; the variable wins when both are given."),
        QStringLiteral("URL"));
    parser.addOption(service);
    // --version prints the version set on the application, so setApplicationIdentity() has to run
    // earlier.
    parser.process(application);

    if (!parser.isSet(service))
        return true;
    const QString address = parser.value(service).trimmed();
    // Checked after trimming, so stray spaces around a quoted address do not matter.
    if (!useServiceOption(address)) {
        std::fprintf(stderr, "%s: --service needs an http:// or https:// address, not \"%s\"\n",
                     qPrintable(QCoreApplication::applicationName()), qPrintable(address));
        return false;
    }
    return true;
}
