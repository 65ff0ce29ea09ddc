#include "cli/build_following.h"

#include "builds/build_services.h"
#include "builds/follow/build_follower.h"
#include "builds/log/log_line_store.h"
#include "cli/build_records.h"
#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/json_records.h"
#include "cli/remote_access.h"
#include "commons/locator.h"
#include "l10n/l10n.h"

namespace {

// The document of a followed build: the build, and for a succeeded ad hoc build the
// IPA's address.
QCoro::Task<QJsonObject> followedJson(Build build, std::optional<QString> errorMessage,
                                      std::optional<StartedBuild> started)
{
    QJsonObject object = started ? startedJson(build, *started) : buildJson(build);
    if (errorMessage)
        object.insert(QStringLiteral("error_message"), *errorMessage);
    if (build.hasSucceeded() && build.isAdHoc() && build.key) {
        const auto ipa = co_await BuildServices::getIPA(*build.key);
        if (!ipa.error)
            object.insert(QStringLiteral("ipa_url"), *ipa.data);
    }
    co_return object;
}

} // namespace

LogPrinter::LogPrinter(LogLineStore &log, Form form, Stream stream, QObject *parent)
    : QObject(parent)
    , m_log(log)
    , m_form(form)
    , m_stream(stream)
{
    // The last line may still grow: only the lines before it are complete.
    const auto printComplete = [this] { printUpTo(m_log.lineCount() - 1); };
    connect(&log, &LogLineStore::linesAppended, this, printComplete);
    connect(&log, &LogLineStore::wasReset, this, printComplete);
}

void LogPrinter::printRest()
{
    printUpTo(m_log.lineCount());
}

void LogPrinter::printUpTo(qsizetype end)
{
    for (; m_printed < end; ++m_printed) {
        const QString line = m_log.line(m_printed);
        // The empty line after the last line break is no line of the log.
        if (m_printed == m_log.lineCount() - 1 && line.isEmpty())
            break;
        if (m_form == Form::jsonLines)
            printJsonLine(QJsonObject{{"line", m_printed + 1}, {"text", line}});
        else if (m_stream == Stream::output)
            Console::out(line);
        else
            Console::error(line);
    }
}

QCoro::Task<int> followBuild(CommandContext &context, Build build, Following following)
{
    const L10n &l10n = locator().get<L10n>();
    const QString key = build.key.value_or(QString());
    const bool configuration = buildTypeCode(build.buildType) == u"configuration";
    BuildWait wait(build, following.limits, context.interrupts);
    BuildFollower &follower = wait.follower();
    // With --json the document alone is on standard output; the log goes beside it.
    LogPrinter printer(follower.logs(), LogPrinter::Form::text,
                       context.json ? LogPrinter::Stream::error : LogPrinter::Stream::output);
    RemoteAccess access(key, {.form = context.json ? RemoteAccess::Form::textOnError : RemoteAccess::Form::text,
                              .showPasswords = context.json ? context.stderrIsTerminal : context.stdoutIsTerminal,
                              .tunnel = following.tunnel});
    if (configuration)
        access.watch(follower);
    // Named before they are awaited: g++ 12 mishandles temporaries in a co_await's
    // expression (here, run()'s default predicate), and the frame ends up corrupt.
    auto waiting = wait.run();
    const BuildWait::End end = co_await std::move(waiting);
    auto closing = access.close();
    co_await std::move(closing);
    if (end != BuildWait::End::buildEnded)
        co_return wait.reportCutShort(end, QStringLiteral("tarnix logs %1 --follow").arg(key));
    printer.printRest();
    if (follower.credentialRefused()) {
        Console::error(l10n.cliCredentialRefused());
        co_return ExitCode::notSignedIn;
    }
    const Build result = *follower.currentBuild();
    const bool endedWell = result.hasSucceeded() || (configuration && result.isStopped());
    // Why a failed build failed is in the service's record only.
    std::optional<QString> errorMessage;
    if (!endedWell) {
        const auto record = co_await fetchBuildRecord(key);
        if (!record.error)
            errorMessage = record.data->errorMessage;
    }
    if (context.json)
        printJson(co_await followedJson(result, errorMessage, following.started));
    Console::error(l10n.cliBuildEnded(key, result.status.value_or(result.statusCode.value_or(QString()))));
    if (errorMessage)
        Console::error(*errorMessage);
    co_return endedWell ? ExitCode::success : ExitCode::buildFailed;
}
