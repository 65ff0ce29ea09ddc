#include "apple_development/application_services.h"
#include "builds/archive/project_archive.h"
#include "builds/build_services.h"
#include "builds/label_map.h"
#include "builds/project/project_form.h"
#include "builds/start/build_start.h"
#include "builds/start/listing_review.h"
#include "builds/start/start_questions.h"
#include "cli/build_following.h"
#include "cli/command.h"
#include "cli/console.h"
#include "cli/dry_run.h"
#include "cli/exit_code.h"
#include "cli/json_records.h"
#include "cli/service_failure.h"
#include "commons/locator.h"
#include "commons/platform/terminal.h"
#include "l10n/l10n.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The options that override the project's values, each with the text field it sets.
struct ValueOption {
    const char *name;
    QString StartFormValues::*field;
};

const ValueOption textOptions[]{
    {"app-version", &StartFormValues::appVersion},
    {"build-number", &StartFormValues::buildNumber},
    {"flavor", &StartFormValues::flavor},
    {"target", &StartFormValues::target},
    {"minimal-ios-version", &StartFormValues::minimalIosVersion},
    {"tunnel-host", &StartFormValues::tunnelHost},
    {"tunnel-port", &StartFormValues::tunnelPort},
    {"tunnel-remote-port", &StartFormValues::tunnelRemotePort},
};

const QCommandLineOption typeOption(QStringLiteral("type"), QString(), QStringLiteral("TYPE"));
const QCommandLineOption flutterOption(QStringLiteral("flutter"), QString(), QStringLiteral("VERSION"));
const QCommandLineOption modeOption(QStringLiteral("mode"), QString(), QStringLiteral("MODE"));
const QCommandLineOption appOption(QStringLiteral("app"), QString(), QStringLiteral("APP"));
const QCommandLineOption dryRunOption(QStringLiteral("dry-run"));
const QCommandLineOption saveOption(QStringLiteral("save"));
const QCommandLineOption waitOption(QStringLiteral("wait"));

QCommandLineOption described(QCommandLineOption option, const QString &description)
{
    option.setDescription(description);
    return option;
}

void declareBuild(QCommandLineParser &parser)
{
    const L10n &l10n = locator().get<L10n>();
    parser.addPositionalArgument(QStringLiteral("FOLDER"), l10n.cliFolderArgumentHelp(), QStringLiteral("[FOLDER]"));
    QStringList types;
    for (const LabelMap::Entry &entry : buildTypeMap().entries())
        types.append(entry.value);
    QStringList modes;
    for (const LabelMap::Entry &entry : modeMap().entries())
        modes.append(entry.value);
    parser.addOptions({described(typeOption, l10n.cliTypeOptionHelp(types.join(QStringLiteral(", ")))),
                       described(flutterOption, l10n.cliFlutterOptionHelp()),
                       described(modeOption, l10n.cliModeOptionHelp(modes.join(QStringLiteral(", ")))),
                       described(appOption, l10n.cliAppOptionHelp())});
    for (const ValueOption &option : textOptions) {
        parser.addOption(QCommandLineOption(
            QLatin1String(option.name), l10n.cliValueOptionHelp(QLatin1String(option.name)), QStringLiteral("VALUE")));
    }
    parser.addOptions({described(dryRunOption, l10n.cliDryRunOptionHelp()),
                       described(saveOption, l10n.cliSaveOptionHelp()),
                       described(waitOption, l10n.cliWaitOptionHelp())});
}

// The window's questions, asked on the terminal (or answered by --yes), and the
// start's progress on standard error.
class TerminalStartQuestions : public StartQuestions {
public:
    explicit TerminalStartQuestions(ProgressLine &progress)
        : m_progress(progress)
    {
    }

    QCoro::Task<bool> forceNotAFlutterProject(QString message) override
    {
        return askToForceNotAFlutterProject(std::move(message));
    }
    QCoro::Task<bool> reuseBuildNumber(int typed, int published) override
    {
        return reusedBuildNumberAccepted(typed, published);
    }
    QCoro::Task<bool> packOutsideLinks(QList<OutsideLink> links) override
    {
        return outsideLinksAccepted(std::move(links));
    }
    void progressed(const StartProgress &progress) override
    {
        const L10n &l10n = locator().get<L10n>();
        if (progress.phase == StartProgress::Phase::packing)
            m_progress.show(l10n.cliPacking(), startProgressText(progress));
        else if (progress.phase == StartProgress::Phase::uploading)
            m_progress.show(l10n.cliUploading(), startProgressText(progress));
        else
            m_progress.finish();
    }

private:
    ProgressLine &m_progress;
};

// Puts the options' values over the project's; false (with a message) for a value
// that names no choice.
bool applyOptions(const QCommandLineParser &parser, StartFormValues &values)
{
    const L10n &l10n = locator().get<L10n>();
    const auto choose = [&](const QCommandLineOption &option, const LabelMap &map, auto select) {
        if (!parser.isSet(option))
            return true;
        const QString value = parser.value(option).toLower();
        if (!map.containsValue(value)) {
            Console::error(l10n.cliUnknownValue(option.names().first(), parser.value(option)));
            return false;
        }
        (values.*select)(value);
        return true;
    };
    if (!choose(typeOption, buildTypeMap(), &StartFormValues::selectBuildType)
        || !choose(modeOption, modeMap(), &StartFormValues::selectMode))
        return false;
    if (parser.isSet(flutterOption)) {
        values.selectFlutterVersion(parser.value(flutterOption));
        values.flutterVersionSource.reset();
    }
    if (parser.isSet(appOption)) {
        const QString wanted = parser.value(appOption);
        const QList<Application> applications = values.applications().value_or(QList<Application>());
        const auto found = std::find_if(applications.begin(), applications.end(), [&wanted](const Application &app) {
            return app.key == wanted || app.name == wanted;
        });
        if (found == applications.end()) {
            Console::error(l10n.cliUnknownValue(appOption.names().first(), wanted));
            return false;
        }
        values.selectApplication(*found);
    }
    for (const ValueOption &option : textOptions) {
        if (parser.isSet(QLatin1String(option.name)))
            values.*option.field = parser.value(QLatin1String(option.name));
    }
    return true;
}

// Why the start did not pass its checks, one line a message.
void printInvalid(const StartOutcome &outcome)
{
    const StartFieldMessages &fields = outcome.fieldMessages;
    for (const auto &message : {fields.minimalIosVersion, fields.appVersion, fields.buildNumber, fields.target,
                                fields.tunnelPort, fields.tunnelRemotePort}) {
        if (message)
            Console::error(*message);
    }
    if (!outcome.errors)
        return;
    const BuildErrors &errors = *outcome.errors;
    for (const auto &message :
         {errors.folder, errors.application, errors.buildType, errors.flutterVersion, errors.minSdk, errors.appVersion,
          errors.buildNumber, errors.mode, errors.target, errors.flavor, errors.provisioningProfile, errors.tunnelHost,
          errors.nonFieldErrors, errors.detail}) {
        if (message)
            Console::error(*message);
    }
}

// The code of a start that a question stopped: no answer possible, or the answer no.
int notStarted(const CommandContext &context)
{
    const L10n &l10n = locator().get<L10n>();
    if (const auto &question = context.dialogs.unanswered()) {
        Console::error(l10n.cliNeedsYes(*question));
        return ExitCode::usage;
    }
    Console::error(l10n.cliNotStarted());
    return ExitCode::buildFailed;
}

// The form's values for `folder`, as the start form fills them; none once a
// message says why not (the exit code is in `failure`).
QCoro::Task<std::optional<StartFormValues>> projectValues(CommandContext &context, QString folder,
                                                          StartQuestions &questions, int &failure)
{
    auto versionsAsked = BuildServices::getFlutterVersionList();
    auto applicationsAsked = ApplicationServices::getApplicationList();
    const auto versions = co_await std::move(versionsAsked);
    const auto applications = co_await std::move(applicationsAsked);
    if (versions.error || applications.error) {
        failure = versions.error ? reportFailure(versions) : reportFailure(applications);
        co_return std::nullopt;
    }
    ProjectForm form;
    form.values().setApplications(applications.data);
    form.values().setFlutterVersions(versions.data);
    auto opening = form.openDroppedFolder(
        folder, [&questions](QString message) { return questions.forceNotAFlutterProject(std::move(message)); });
    co_await std::move(opening);
    if (!form.values().folder) {
        failure = notStarted(context);
        co_return std::nullopt;
    }
    StartFormValues values = form.values();
    if (!applyOptions(context.parser, values)) {
        failure = ExitCode::usage;
        co_return std::nullopt;
    }
    co_return values;
}

QCoro::Task<int> build(CommandContext &context)
{
    const L10n &l10n = locator().get<L10n>();
    const QStringList arguments = context.parser.positionalArguments();
    if (arguments.size() > 1) {
        Console::error(l10n.cliOneArgument(QStringLiteral("FOLDER")));
        co_return ExitCode::usage;
    }
    const QString folder = QDir::cleanPath(QFileInfo(arguments.value(0, QStringLiteral("."))).absoluteFilePath());
    if (!QFileInfo(folder).isDir()) {
        Console::error(l10n.cliNoFolder(folder));
        co_return ExitCode::local;
    }

    ProgressLine progress(context.stderrIsTerminal);
    TerminalStartQuestions questions(progress);
    int failure = ExitCode::success;
    auto reading = projectValues(context, folder, questions, failure);
    const std::optional<StartFormValues> values = co_await std::move(reading);
    if (!values)
        co_return failure;
    if (context.parser.isSet(dryRunOption)) {
        auto listing = printDryRun(folder, context.json);
        co_return co_await std::move(listing);
    }

    BuildStart start(questions);
    bool interrupted = false;
    QObject::connect(&context.interrupts, &InterruptWatcher::interrupted, &start, [&] {
        interrupted = true;
        start.cancel();
    });
    auto starting = start.run(*values, {.saveSettings = context.parser.isSet(saveOption)});
    const StartOutcome outcome = co_await std::move(starting);
    progress.finish();
    switch (outcome.kind) {
    case StartOutcome::Kind::invalid:
        printInvalid(outcome);
        co_return ExitCode::usage;
    case StartOutcome::Kind::declined:
        co_return notStarted(context);
    case StartOutcome::Kind::cancelled:
        if (!interrupted)
            co_return notStarted(context);
        Console::error(l10n.buildsStartCancelled());
        co_return ExitCode::interrupted;
    case StartOutcome::Kind::lookupFailed:
        Console::error(outcome.message);
        co_return ExitCode::service;
    case StartOutcome::Kind::localFailure:
        Console::error(outcome.message);
        co_return ExitCode::local;
    case StartOutcome::Kind::refused:
        printInvalid(outcome);
        co_return ExitCode::service;
    case StartOutcome::Kind::started:
        break;
    }
    const Build &started = *outcome.build;
    Console::error(l10n.cliStarted(started.key.value_or(QString())));
    if (context.parser.isSet(waitOption))
        co_return co_await followBuild(context, started);
    if (context.json)
        printJson(buildJson(started));
    else
        Console::out(started.key.value_or(QString()));
    co_return ExitCode::success;
}

} // namespace

QList<Command> buildCommands()
{
    return {{QStringLiteral("build"), locator().get<L10n>().cliBuildSummary(), true, declareBuild, build}};
}
