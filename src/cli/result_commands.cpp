#include "builds/build_results.h"
#include "builds/build_services.h"
#include "cli/command.h"
#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/json_records.h"
#include "cli/service_failure.h"
#include "commons/http/network_access.h"
#include "commons/locator.h"
#include "commons/settings.h"
#include "commons/utils/qr_modules.h"
#include "commons/utils/web_address.h"
#include "l10n/l10n.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSaveFile>

#include <QCoroNetworkReply>

#include <memory>

namespace {

const QCommandLineOption outputOption(QStringLiteral("output"), QString(), QStringLiteral("DIR"));
const QCommandLineOption fileOption(QStringLiteral("output"), QString(), QStringLiteral("FILE"));
// A download that sends nothing for this long is given up.
constexpr int downloadSilenceLimit = 60'000;
const QCommandLineOption applyOption(QStringLiteral("apply"));

// The code drawn with half blocks, two rows of modules a line, dark on light
// whatever the terminal's colours.
QString qrText(const QrModules &modules)
{
    const int size = int(modules.size());
    const auto dark = [&modules, size](int x, int y) {
        return x >= 0 && y >= 0 && x < size && y < size && modules[y][x];
    };
    QString text;
    for (int y = -qrQuietZone; y < size + qrQuietZone; y += 2) {
        text += QStringLiteral("\x1b[30;47m");
        for (int x = -qrQuietZone; x < size + qrQuietZone; ++x) {
            const bool top = dark(x, y);
            const bool bottom = dark(x, y + 1);
            text += top && bottom ? QChar(0x2588) : top ? QChar(0x2580) : bottom ? QChar(0x2584) : QChar(u' ');
        }
        text += QStringLiteral("\x1b[0m\n");
    }
    return text;
}

// Writes what the signed `address` serves into `path`, which only a whole download
// replaces. The address is its own credential: no token goes with it.
QCoro::Task<int> download(QString address, QString path)
{
    const L10n &l10n = locator().get<L10n>();
    if (!isWebAddress(address, isLocalEnvironment())) {
        Console::error(l10n.cliServiceError(loggableAddress(address)));
        co_return ExitCode::service;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Console::error(l10n.buildDetailResultWriteError(QFileInfo(path).fileName(), file.errorString()));
        co_return ExitCode::local;
    }
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(downloadSilenceLimit);
    const std::unique_ptr<QNetworkReply> reply(networkAccess().get(request));
    bool written = true;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                     [&] { written = written && file.write(reply->readAll()) >= 0; });
    co_await reply.get();
    written = written && file.write(reply->readAll()) >= 0;
    if (reply->error() != QNetworkReply::NoError) {
        Console::error(l10n.cliServiceError(reply->errorString()));
        co_return ExitCode::service;
    }
    if (!written || !file.commit()) {
        Console::error(l10n.buildDetailResultWriteError(QFileInfo(path).fileName(), file.errorString()));
        co_return ExitCode::local;
    }
    co_return ExitCode::success;
}

QCoro::Task<int> ipa(CommandContext &context)
{
    const std::optional<QString> key = singleArgument(context.parser, buildKeyName());
    if (!key)
        co_return ExitCode::usage;
    const auto response = co_await BuildServices::getIPA(*key);
    if (response.error)
        co_return reportFailure(response);
    if (context.parser.isSet(fileOption)) {
        const int downloaded = co_await download(*response.data, context.parser.value(fileOption));
        if (downloaded != ExitCode::success || !context.json)
            co_return downloaded;
    }
    if (context.json) {
        printJson(QJsonObject{{"key", *key}, {"address", *response.data}});
        co_return ExitCode::success;
    }
    // A signed address is a credential until it expires: not into a CI log.
    if (!context.stdoutIsTerminal || !context.stderrIsTerminal) {
        Console::error(locator().get<L10n>().cliIpaNotPrinted(*key));
        co_return ExitCode::usage;
    }
    Console::out(*response.data);
    Console::outRaw(qrText(qrModules(*response.data)).toUtf8());
    co_return ExitCode::success;
}

QCoro::Task<int> changes(CommandContext &context)
{
    const L10n &l10n = locator().get<L10n>();
    const QStringList arguments = context.parser.positionalArguments();
    const bool apply = context.parser.isSet(applyOption);
    if (arguments.isEmpty() || arguments.size() > (apply ? 2 : 1)) {
        Console::error(l10n.cliOneArgument(buildKeyName()));
        co_return ExitCode::usage;
    }
    const QString key = arguments.first();
    // The patch goes where it applies: the project's folder.
    const QString projectFolder = QFileInfo(arguments.value(1, QStringLiteral("."))).absoluteFilePath();
    const QString output = context.parser.isSet(outputOption)
                               ? QFileInfo(context.parser.value(outputOption)).absoluteFilePath()
                               : projectFolder;
    for (const QString &folder : {output, projectFolder}) {
        if (!QFileInfo(folder).isDir()) {
            Console::error(l10n.cliNoFolder(folder));
            co_return ExitCode::local;
        }
    }
    BuildResults results;
    co_await results.downloadCode(key, output);
    if (results.codeDownloadStatus() != CodeDownloadStatus::downloaded)
        co_return ExitCode::service;
    co_await results.downloadPatch(key, apply ? projectFolder : output);
    if (results.patchStatus() != PatchStatus::downloaded)
        co_return ExitCode::service;
    if (!apply) {
        Console::out(*results.patchFilePath());
        co_return ExitCode::success;
    }
    co_await results.applyPatch();
    if (results.patchStatus() == PatchStatus::applied)
        co_return ExitCode::success;
    if (const auto &question = context.dialogs.unanswered()) {
        Console::error(l10n.cliNeedsYes(*question));
        co_return ExitCode::usage;
    }
    co_return ExitCode::local;
}

} // namespace

QList<Command> resultCommands()
{
    const L10n &l10n = locator().get<L10n>();
    return {
        {QStringLiteral("ipa"), l10n.cliIpaSummary(), true,
         [](QCommandLineParser &parser) {
             declareBuildKey(parser);
             QCommandLineOption output = fileOption;
             output.setDescription(locator().get<L10n>().cliIpaOutputOptionHelp());
             parser.addOption(output);
         },
         ipa},
        {QStringLiteral("changes"), l10n.cliChangesSummary(), true,
         [](QCommandLineParser &parser) {
             const L10n &l10n = locator().get<L10n>();
             parser.addPositionalArgument(buildKeyName(), l10n.cliKeyArgumentHelp());
             parser.addPositionalArgument(QStringLiteral("FOLDER"), l10n.cliApplyFolderHelp(),
                                          QStringLiteral("[FOLDER]"));
             QCommandLineOption output = outputOption;
             output.setDescription(l10n.cliOutputOptionHelp());
             QCommandLineOption applying = applyOption;
             applying.setDescription(l10n.cliApplyOptionHelp());
             parser.addOptions({output, applying});
         },
         changes},
    };
}
