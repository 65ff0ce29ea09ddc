/*
 * Implements the build command: it turns a folder and the command line into StartFormValues, runs
 * BuildStart with them and maps the outcome to an exit code. build() settles the build type first,
 * then signs in, then lets projectValues() read the project and lay the options over it; a dry run
 * ends there, and a real start may go on to follow the build. Questions met on the way go through
 * TerminalStartQuestions to the context's dialogs, which notStarted() later asks for the exit
 * code. Helpers that take `failure` leave the exit code there for build() to return.
 */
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
#include "cli/credentials.h"
#include "cli/dry_run.h"
#include "cli/exit_code.h"
#include "cli/json_records.h"
#include "cli/service_failure.h"
#include "cli/start_settings.h"
#include "commons/locator.h"
#include "l10n/l10n.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The options that override the project's values, each with the text field it sets.
struct ValueOption {
    // Serves both to declare the option and to look it up in the parser, so the two cannot drift
    // apart.
    const char *name;
    QString StartFormValues::*field;
};

// declareBuild() and applyOptions() both walk this table, so a new row gives a text option its
// declaration, help and override at once. "app-version", for example, writes its value to
// StartFormValues::appVersion.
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

// Options with a value name, such as TYPE, take a value; those further down without one are plain
// flags. The same objects are used to declare the options, to test them and to name them in
// messages.
const QCommandLineOption typeOption(QStringLiteral("type"), QString(), QStringLiteral("TYPE"));
const QCommandLineOption flutterOption(QStringLiteral("flutter"), QString(), QStringLiteral("VERSION"));
const QCommandLineOption modeOption(QStringLiteral("mode"), QString(), QStringLiteral("MODE"));
const QCommandLineOption appOption(QStringLiteral("app"), QString(), QStringLiteral("APP"));
const QCommandLineOption dryRunOption(QStringLiteral("dry-run"));
const QCommandLineOption saveOption(QStringLiteral("save"));
const QCommandLineOption waitOption(QStringLiteral("wait"));
const QCommandLineOption allowNotFlutterOption(QStringLiteral("allow-not-flutter"));
const QCommandLineOption allowOutsideLinksOption(QStringLiteral("allow-outside-links"));
const QCommandLineOption allowPublishedNumberOption(QStringLiteral("allow-published-build-number"));

void declareBuild(CommandSyntax &syntax)
{
    const L10n &l10n = locator().get<L10n>();
    syntax.addArgument(QStringLiteral("FOLDER"), l10n.cliFolderArgumentHelp(), true);
    // The permitted values come from the same maps that applyOptions() checks against, so the help
    // and the check agree.
    const QStringList types = StartSettings::valuesOf(buildTypeMap());
    const QStringList modes = StartSettings::valuesOf(modeMap());
    syntax.addOption(typeOption, l10n.cliTypeOptionHelp(types.join(QStringLiteral(", "))), types);
    syntax.addOption(flutterOption, l10n.cliFlutterOptionHelp());
    syntax.addOption(modeOption, l10n.cliModeOptionHelp(modes.join(QStringLiteral(", "))), modes);
    syntax.addOption(appOption, l10n.cliAppOptionHelp());
    for (const ValueOption &option : textOptions) {
        syntax.addOption(QCommandLineOption(QLatin1String(option.name), QString(), QStringLiteral("VALUE")),
                         l10n.cliValueOptionHelp(QLatin1String(option.name)));
    }
    syntax.addOption(dryRunOption, l10n.cliDryRunOptionHelp());
    syntax.addOption(saveOption, l10n.cliSaveOptionHelp());
    syntax.addOption(waitOption, l10n.cliWaitOptionHelp());
    declareWaitLimits(syntax);
    syntax.addOption(allowNotFlutterOption, l10n.cliAllowNotFlutterOptionHelp());
    syntax.addOption(allowOutsideLinksOption, l10n.cliAllowOutsideLinksOptionHelp());
    syntax.addOption(allowPublishedNumberOption, l10n.cliAllowPublishedNumberOptionHelp());
}

// The window's questions, asked on the terminal (or answered by their options), and
// the start's progress on standard error.
class TerminalStartQuestions : public StartQuestions {
public:
    // Only references are kept, so the dialogs and the progress line must outlive this object,
    // including while a start is suspended.
    TerminalStartQuestions(TerminalDialogPresenter &dialogs, ProgressLine &progress)
        : m_dialogs(dialogs)
        , m_progress(progress)
    {
    }

    QCoro::Task<bool> forceNotAFlutterProject(QString message) override
    {
        // Names the option that belongs to the question about to be asked, so it has to precede
        // the call that asks. This method and the two below are ordinary functions that return the
        // helper's task, not coroutines, so expect() runs as soon as they are called.
        m_dialogs.expect(optionText(allowNotFlutterOption));
        return askToForceNotAFlutterProject(std::move(message));
    }
    QCoro::Task<bool> reuseBuildNumber(int typed, int published) override
    {
        m_dialogs.expect(optionText(allowPublishedNumberOption));
        return reusedBuildNumberAccepted(typed, published);
    }
    QCoro::Task<bool> packOutsideLinks(QList<OutsideLink> links) override
    {
        m_dialogs.expect(optionText(allowOutsideLinksOption));
        return outsideLinksAccepted(std::move(links));
    }
    void progressed(const StartProgress &progress) override
    {
        const L10n &l10n = locator().get<L10n>();
        // Only packing and uploading have a progress line; a change to any other phase finishes
        // it.
        if (progress.phase == StartProgress::Phase::packing)
            m_progress.show(l10n.cliPacking(), startProgressText(progress));
        else if (progress.phase == StartProgress::Phase::uploading)
            m_progress.show(l10n.cliUploading(), startProgressText(progress));
        else
            m_progress.finish();
    }

private:
    TerminalDialogPresenter &m_dialogs;
    ProgressLine &m_progress;
};

// The build type when neither --type nor the project names one: asked on a
// terminal, a usage error otherwise (there is no default). None once a message
// says why (the exit code is in `failure`).
std::optional<QString> askBuildType(const CommandContext &context, int &failure)
{
    const L10n &l10n = locator().get<L10n>();
    const QStringList types = StartSettings::valuesOf(buildTypeMap());
    // With nobody to ask, the message lists the valid types and the command ends as a usage error.
    if (!context.answering.interactive) {
        Console::error(l10n.cliTypeRequired(types.join(QStringLiteral(", "))));
        failure = ExitCode::usage;
        return std::nullopt;
    }
    // Asks again after an unknown word. Only a listed type, or an end of the input, leaves the
    // loop.
    for (;;) {
        const Terminal::TypedLine answer = promptLine(l10n.cliTypePrompt(types.join(QStringLiteral(", "))));
        if (answer.end != Terminal::TypedLine::End::typed) {
            Console::error(l10n.cliCancelled());
            // Ctrl-C gets its own exit code; an input that simply ends counts as a missing type,
            // hence usage.
            failure = answer.end == Terminal::TypedLine::End::interrupted ? ExitCode::interrupted : ExitCode::usage;
            return std::nullopt;
        }
        // Surrounding spaces and capitals are forgiven here, as capitals are for --type in
        // applyOptions().
        const QString typed = answer.text.trimmed().toLower();
        if (types.contains(typed))
            return typed;
    }
}

// Puts the options' values over the project's; false (with a message) for a value
// that names no choice.
bool applyOptions(const QCommandLineParser &parser, StartFormValues &values)
{
    const L10n &l10n = locator().get<L10n>();
    // An option that is not set counts as success and leaves the project's value alone. The value
    // is compared in lower case, but the error quotes it as it was typed. `select` is a pointer to
    // a member function, so one lambda serves both the type and the mode.
    const auto choose = [&](const QCommandLineOption &option, const LabelMap &map, auto select) {
        if (!parser.isSet(option))
            return true;
        const QString value = parser.value(option).toLower();
        if (!map.containsValue(value)) {
            Console::error(l10n.cliUnknownValue(optionText(option) + u' ' + parser.value(option),
                                                StartSettings::valuesOf(map).join(QStringLiteral(", "))));
            return false;
        }
        (values.*select)(value);
        return true;
    };
    // Stops at the first bad value, so only one message is printed.
    if (!choose(typeOption, buildTypeMap(), &StartFormValues::selectBuildType)
        || !choose(modeOption, modeMap(), &StartFormValues::selectMode))
        return false;
    if (parser.isSet(flutterOption)) {
        values.selectFlutterVersion(parser.value(flutterOption));
        // The version now comes from the command line, so the source recorded for the project's
        // version no longer applies. The version itself is not checked here.
        values.flutterVersionSource.reset();
    }
    if (parser.isSet(appOption)) {
        const QString wanted = parser.value(appOption);
        // A list that was never loaded counts as empty, so no --app value matches and the error
        // has no keys to offer. The local copy also keeps `found` valid until it is used.
        const QList<Application> applications = values.applications().value_or(QList<Application>());
        const auto found = std::find_if(applications.begin(), applications.end(), [&wanted](const Application &app) {
            // Either the key or the name will do, matched exactly and with case; the first match
            // in the list wins.
            return app.key == wanted || app.name == wanted;
        });
        if (found == applications.end()) {
            QStringList known;
            for (const Application &application : applications)
                known.append(application.key);
            Console::error(
                l10n.cliUnknownValue(optionText(appOption) + u' ' + wanted, known.join(QStringLiteral(", "))));
            return false;
        }
        values.selectApplication(*found);
    }
    // These texts are copied as typed, without a check here. isSet() decides and not the content,
    // so an option given with an empty value still replaces the project's value.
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
    // Field messages come first, in a fixed order, and the errors below follow; a field present in
    // both is printed twice.
    for (const auto &message : {fields.minimalIosVersion, fields.appVersion, fields.buildNumber, fields.target,
                                fields.tunnelPort, fields.tunnelRemotePort}) {
        if (message)
            Console::error(*message);
    }
    // The errors are optional, and a start may bring field messages alone.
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

// The code of a start that a question stopped: unanswerable, answered no, or cancelled.
int notStarted(const CommandContext &context)
{
    const std::optional<int> stopped = context.dialogs.stopped();
    Console::error(locator().get<L10n>().cliNotStarted());
    // A code recorded by the dialogs wins; without one the start counts as declined.
    return stopped.value_or(ExitCode::declined);
}

// The form's values for `folder`, as the start form fills them, with the service's
// lists when `online`; none once a message says why not (the exit code is in
// `failure`).
QCoro::Task<std::optional<StartFormValues>> projectValues(CommandContext &context, QString folder, bool online,
                                                          StartQuestions &questions, int &failure)
{
    ProjectForm form;
    if (online) {
        // QCoro tasks start running when they are created, so both requests are under way before
        // the first is awaited.
        auto versionsAsked = BuildServices::getFlutterVersionList();
        auto applicationsAsked = ApplicationServices::getApplicationList();
        const auto versions = co_await std::move(versionsAsked);
        const auto applications = co_await std::move(applicationsAsked);
        if (versions.error || applications.error) {
            // If both requests failed, only the versions' failure is reported, and its code is the
            // one returned.
            failure = versions.error ? reportFailure(versions) : reportFailure(applications);
            co_return std::nullopt;
        }
        // The lists must be in place before the folder is opened, because the form matches the
        // project's values against them.
        form.values().setApplications(applications.data);
        form.values().setFlutterVersions(versions.data);
    }
    auto opening = form.openDroppedFolder(
        folder, [&questions](QString message) { return questions.forceNotAFlutterProject(std::move(message)); });
    co_await std::move(opening);
    // Opening reports no result of its own: a folder still unset afterwards means that it was not
    // accepted.
    if (!form.values().folder) {
        failure = notStarted(context);
        co_return std::nullopt;
    }
    // A copy, so that the changes below and the returned values do not depend on the local form.
    StartFormValues values = form.values();
    // Without the service's list the form passes over .tarnix's version: taken as written.
    const std::optional<QString> projectFlutter = StartSettings::projectValue(folder, QStringLiteral("flutter"));
    // This has to come before applyOptions(), so that --flutter still overrides the project's
    // version and clears its source.
    if (!online && projectFlutter) {
        values.selectFlutterVersion(*projectFlutter);
        values.flutterVersionSource = FlutterVersionSource::tarnixFile;
    }
    // The check sees the values with the options already applied, and is skipped when an option
    // was refused.
    if (!applyOptions(context.parser, values) || !StartSettings::check(folder, values, context.parser)) {
        failure = ExitCode::usage;
        co_return std::nullopt;
    }
    co_return values;
}

// The files of the project that look like keys or credentials, which travel with it.
QCoro::Task<QStringList> secretLookingFiles(QString folder)
{
    ProjectArchive archive(folder, IgnoreRules::read(folder));
    const std::optional<ProjectListing> listing = co_await archive.list();
    // A listing that could not be made gives an empty list, so the caller prints no warnings and
    // carries on.
    co_return listing ? listing->secretFiles : QStringList();
}

// Whether the build can go on after signing in: a dry run goes on without a
// credential or the service, checking what it can here.
QCoro::Task<std::optional<bool>> signIn(bool dryRun, int &failure)
{
    // The result has three states: true when signed in, false for a dry run that goes on offline,
    // and none when the command must end with `failure`. Callers have to test the optional before
    // its value.
    const int signedIn = co_await useCredential(dryRun ? CredentialNeed::optional : CredentialNeed::required);
    if (signedIn == ExitCode::success)
        co_return true;
    if (!dryRun) {
        failure = signedIn;
        co_return std::nullopt;
    }
    Console::error(locator().get<L10n>().cliDryRunOffline());
    co_return false;
}

QCoro::Task<int> build(CommandContext &context)
{
    const L10n &l10n = locator().get<L10n>();
    // Without an argument the current directory is used. The path becomes absolute and tidy:
    // "../app/" given in /work/x turns into /work/app.
    const QString folder = QDir::cleanPath(QFileInfo(context.argument(0, QStringLiteral("."))).absoluteFilePath());
    if (!QFileInfo(folder).isDir()) {
        Console::error(l10n.cliNoFolder(folder));
        co_return ExitCode::local;
    }
    // Checked even without --wait, and before any question or request, so a bad limit ends the
    // command early.
    const std::optional<WaitLimits> limits = waitLimits(context.parser);
    if (!limits)
        co_return ExitCode::usage;
    const bool dryRun = context.parser.isSet(dryRunOption);
    int failure = ExitCode::success;
    std::optional<QString> type;
    // Either source is enough. When neither names a type, a dry run goes on without one instead of
    // asking.
    const bool typeNamed =
        context.parser.isSet(typeOption) || StartSettings::projectValue(folder, QStringLiteral("build-type"));
    if (!typeNamed && !dryRun) {
        // Asked before signing in; the answer is kept in `type` until the form's values exist.
        type = askBuildType(context, failure);
        if (!type)
            co_return failure;
    }
    const std::optional<bool> online = co_await signIn(dryRun, failure);
    if (!online)
        co_return failure;

    // Declared before `questions`, which refers to it, and so destroyed after it.
    ProgressLine progress(context.stderrIsTerminal);
    TerminalStartQuestions questions(context.dialogs, progress);
    auto reading = projectValues(context, folder, *online, questions, failure);
    std::optional<StartFormValues> values = co_await std::move(reading);
    if (!values)
        co_return failure;
    // Cannot overwrite a named type, because `type` is only filled when neither the option nor the
    // project gave one.
    if (type)
        values->selectBuildType(*type);
    // With JSON output the settings are not printed here; they travel inside the JSON record
    // instead.
    if (!context.json)
        StartSettings::print(*values);
    // Returns before a BuildStart exists, so a dry run starts no build.
    if (dryRun) {
        auto listing = printDryRun(folder, context.json, StartSettings::json(*values));
        co_return co_await std::move(listing);
    }
    // Only a warning: the start goes on whatever is found, and the same list goes into the record
    // below.
    const QStringList secrets = co_await secretLookingFiles(folder);
    for (const QString &secret : secrets)
        Console::error(l10n.cliLooksSecret(secret));

    BuildStart start(questions);
    bool interrupted = false;
    // `start` is the connection's context, so the handler goes away with it. The flag is set
    // before cancel() so that the switch below can tell Ctrl-C from a question that was cancelled.
    QObject::connect(&context.interrupts, &InterruptWatcher::interrupted, &start, [&] {
        interrupted = true;
        start.cancel();
    });
    auto starting = start.run(*values, {.saveSettings = context.parser.isSet(saveOption)});
    const StartOutcome outcome = co_await std::move(starting);
    // Ends the progress line before any outcome message is printed.
    progress.finish();
    switch (outcome.kind) {
    case StartOutcome::Kind::invalid:
        printInvalid(outcome);
        co_return ExitCode::usage;
    case StartOutcome::Kind::declined:
        co_return notStarted(context);
    case StartOutcome::Kind::cancelled:
        // Cancelled without Ctrl-C: the exit code comes from the dialogs, as for a declined start.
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
    // Prints the same kinds of message as an invalid start, but the exit code is the service's and
    // not usage.
    case StartOutcome::Kind::refused:
        printInvalid(outcome);
        co_return ExitCode::service;
    case StartOutcome::Kind::started:
        break;
    }
    // Only Kind::started gets this far, as every other case returns; that is what permits
    // dereferencing the build.
    const Build &started = *outcome.build;
    Console::error(l10n.cliStarted(started.key.value_or(QString())));
    // The settings and the warned-about files, used by both the waiting path and the JSON output.
    const StartedBuild record{StartSettings::json(*values), secrets};
    if (context.parser.isSet(waitOption)) {
        // Named before it is awaited: g++ 12 destroys a temporary of a co_await's
        // expression twice.
        auto following = followBuild(context, started, {*limits, record, outcome.tunnel});
        co_return co_await std::move(following);
    }
    // The result is either the JSON record or the bare key, which a script can read; a build
    // without a key prints an empty line.
    if (context.json)
        printJson(startedJson(started, record));
    else
        Console::out(started.key.value_or(QString()));
    co_return ExitCode::success;
}

} // namespace

// The summary is fetched while the list is built, so L10n must already be registered with the
// locator.
QList<Command> buildCommands()
{
    return {{.name = QStringLiteral("build"),
             .summary = locator().get<L10n>().cliBuildSummary(),
             .authenticated = false, // signs in itself: a dry run needs no credential
             .declare = declareBuild,
             .run = build}};
}
