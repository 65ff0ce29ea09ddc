#include "builds/results/build_results.h"
#include "builds/build_services.h"
#include "cli/command.h"
#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/json_records.h"
#include "cli/service_failure.h"
#include "commons/http/connection_failure.h"
#include "commons/http/network_access.h"
#include "commons/locator.h"
#include "commons/platform/free_space.h"
#include "commons/settings.h"
#include "commons/utils/qr_modules.h"
#include "commons/utils/web_address.h"
#include "l10n/l10n.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTemporaryFile>

#include <QCoroNetworkReply>
#include <QCoroTimer>

#include <memory>

namespace {

const QCommandLineOption outputOption(QStringLiteral("output"), QString(), QStringLiteral("DIR"));
const QCommandLineOption fileOption(QStringLiteral("output"), QString(), QStringLiteral("FILE"));
// A download that sends nothing for this long is given up.
constexpr int downloadSilenceLimit = 60'000;
const QCommandLineOption applyOption(QStringLiteral("apply"));
const QCommandLineOption allowPatchOption(QStringLiteral("allow-patch"));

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

// The host of a signed address: what a message may name of it.
QString hostOf(const QString &address)
{
    return QUrl(address).host();
}

// Writes what the signed `address` serves into `path`, which only a whole 2xx
// answer replaces, after checking that the disk has room for it. The address is its
// own credential: no token goes with it, and no message shows it.
QCoro::Task<int> download(QString address, QString path)
{
    const L10n &l10n = locator().get<L10n>();
    const QString host = hostOf(address);
    if (!isWebAddress(address, isLocalEnvironment())) {
        Console::error(l10n.cliIpaAddressWrong(host));
        co_return ExitCode::service;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Console::error(l10n.buildDetailResultWriteError(QFileInfo(path).fileName(), file.errorString()));
        co_return ExitCode::local;
    }
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(downloadSilenceLimit);
    // A redirect is a failure that names where it pointed, not a file to save.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const std::unique_ptr<QNetworkReply> reply(networkAccess().get(request));
    const auto status = [&reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    const auto successful = [&status] { return status() >= 200 && status() < 300; };
    bool written = true;
    bool noRoom = false;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        const qint64 size = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        const std::optional<qint64> room = freeSpace(QFileInfo(path).absolutePath());
        if (successful() && room && size > *room) {
            noRoom = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        const QByteArray data = reply->readAll();
        written = written && (noRoom || !successful() || file.write(data) >= 0);
    });
    co_await reply.get();
    // The reply's finished() resumed this frame, which deletes the reply as it ends:
    // back in the event loop first, since Qt is still inside that signal (a crash on
    // Windows). deleteLater() would leave it to an event loop that has ended.
    auto outOfTheSignal = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(outOfTheSignal);
    if (noRoom) {
        Console::error(l10n.cliNoRoom(QFileInfo(path).absolutePath()));
        co_return ExitCode::local;
    }
    if (status() >= 300 && status() < 400) {
        const QString target = reply->header(QNetworkRequest::LocationHeader).toUrl().host();
        Console::error(l10n.cliDownloadFailed(host, l10n.cliDownloadRedirected(QString::number(status()), target)));
        co_return ExitCode::service;
    }
    if (reply->error() != QNetworkReply::NoError || !successful()) {
        if (!status()) {
            // Names the host and port only: the address's query is its signature.
            Console::error(
                connectionFailure(APIErrors::socketError, reply->url(), causeOf(reply->error()), reply->errorString())
                    .detail);
            co_return ExitCode::service;
        }
        Console::error(l10n.cliDownloadFailed(host, QString::number(status())));
        co_return ExitCode::service;
    }
    written = written && file.write(reply->readAll()) >= 0;
    if (!written || !file.commit()) {
        Console::error(l10n.buildDetailResultWriteError(QFileInfo(path).fileName(), file.errorString()));
        co_return ExitCode::local;
    }
    co_return ExitCode::success;
}

QCoro::Task<int> ipa(CommandContext &context)
{
    const QString key = context.argument(0);
    const auto response = co_await BuildServices::getIPA(key);
    if (response.error)
        co_return reportFailure(response);
    if (context.parser.isSet(fileOption)) {
        const QString path = context.parser.value(fileOption);
        const int downloaded = co_await download(*response.data, path);
        if (downloaded == ExitCode::success && context.json)
            printJson(QJsonObject{{"key", key}, {"path", QFileInfo(path).absoluteFilePath()}});
        co_return downloaded;
    }
    if (context.json) {
        printJson(QJsonObject{{"key", key}, {"address", *response.data}});
        co_return ExitCode::success;
    }
    // A signed address is a credential until it expires: not into a CI log.
    if (!context.stdoutIsTerminal || !context.stderrIsTerminal) {
        Console::error(locator().get<L10n>().cliIpaNotPrinted(key));
        co_return ExitCode::usage;
    }
    Console::out(*response.data);
    if (Console::drawsEscapes())
        Console::outRaw(qrText(qrModules(*response.data)).toUtf8());
    co_return ExitCode::success;
}

// Whether a file can be written into `folder`; says why not.
bool writable(const QString &folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.tarnix-write-check-XXXXXX"));
    if (probe.open())
        return true;
    Console::error(locator().get<L10n>().buildDetailResultWriteError(folder, probe.errorString()));
    return false;
}

// The patch, downloaded into the project to be checked there, moves to `output`
// once applied, or goes away without one.
void keepPatch(const QString &patch, const std::optional<QString> &output)
{
    if (!output) {
        QFile::remove(patch);
        return;
    }
    const QString kept = *output + u'/' + QFileInfo(patch).fileName();
    if (kept == patch)
        return;
    QFile::remove(kept);
    if (!QFile::rename(patch, kept))
        QFile::remove(patch);
}

QCoro::Task<int> changes(CommandContext &context)
{
    const L10n &l10n = locator().get<L10n>();
    const QString key = context.argument(0);
    const bool apply = context.parser.isSet(applyOption);
    const bool outputGiven = context.parser.isSet(outputOption);
    // The patch goes where it applies: the project's folder.
    const QString projectFolder = QFileInfo(context.argument(1, QStringLiteral("."))).absoluteFilePath();
    const QString output =
        outputGiven ? QFileInfo(context.parser.value(outputOption)).absoluteFilePath() : projectFolder;
    for (const QString &folder : {output, projectFolder}) {
        if (!QFileInfo(folder).isDir()) {
            Console::error(l10n.cliNoFolder(folder));
            co_return ExitCode::local;
        }
        if (!writable(folder))
            co_return ExitCode::local;
    }
    // Asked first so that a refused credential or an unknown build has its own code.
    const auto build = co_await BuildServices::fetchBuild(key);
    if (build.error)
        co_return reportFailure(build);
    BuildResults results;
    // Applied without --output, nothing of the results stays in the project.
    if (!apply || outputGiven) {
        co_await results.downloadCode(key, output);
        if (results.codeDownloadStatus() != CodeDownloadStatus::downloaded)
            co_return writable(output) ? ExitCode::service : ExitCode::local;
    }
    co_await results.downloadPatch(key, apply ? projectFolder : output);
    if (results.patchStatus() != PatchStatus::downloaded)
        co_return ExitCode::service;
    const QString patch = *results.patchFilePath();
    if (!apply) {
        if (context.json)
            printJson(QJsonObject{
                {"key", key}, {"code_file", output + QStringLiteral("/source.zip")}, {"patch_file", patch}});
        else
            Console::out(patch);
        co_return ExitCode::success;
    }
    context.dialogs.expect(QStringLiteral("--allow-patch"));
    co_await results.applyPatch();
    const bool applied = results.patchStatus() == PatchStatus::applied;
    keepPatch(patch, outputGiven ? std::optional(output) : std::nullopt);
    if (context.json)
        printJson(QJsonObject{{"key", key}, {"applied", applied}});
    if (applied)
        co_return ExitCode::success;
    co_return context.dialogs.stopped().value_or(ExitCode::local);
}

} // namespace

QList<Command> resultCommands()
{
    const L10n &l10n = locator().get<L10n>();
    return {
        {.name = QStringLiteral("ipa"),
         .summary = l10n.cliIpaSummary(),
         .declare =
             [](CommandSyntax &syntax) {
                 declareBuildKey(syntax);
                 syntax.addOption(fileOption, locator().get<L10n>().cliIpaOutputOptionHelp());
             },
         .run = ipa},
        {.name = QStringLiteral("changes"),
         .summary = l10n.cliChangesSummary(),
         .declare =
             [](CommandSyntax &syntax) {
                 const L10n &l10n = locator().get<L10n>();
                 declareBuildKey(syntax);
                 syntax.addArgument(QStringLiteral("FOLDER"), l10n.cliApplyFolderHelp(), true);
                 syntax.addOption(outputOption, l10n.cliOutputOptionHelp());
                 syntax.addOption(applyOption, l10n.cliApplyOptionHelp());
                 syntax.addOption(allowPatchOption, l10n.cliAllowPatchOptionHelp());
             },
         .run = changes},
    };
}
