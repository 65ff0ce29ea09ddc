/*
 * Takes the command line from raw arguments to an exit code. runTarnix() finds the command's name
 * and answers help, version, completion and candidates itself. For a command of the table it
 * parses the arguments, checks them with usageError(), registers the terminal's presenters,
 * obtains the credential where one is needed and runs the command. usageError() also applies
 * --service and the JSON field selection, so it has to come before the credential and the run.
 */
#include "cli/tarnix_cli.h"

#include "app_version.h"
#include "cli/command_table.h"
#include "cli/completion.h"
#include "cli/console.h"
#include "cli/credentials.h"
#include "cli/exit_code.h"
#include "cli/json_records.h"
#include "cli/request_trace.h"
#include "commons/locator.h"
#include "commons/platform/terminal.h"
#include "commons/utils/web_address.h"
#include "l10n/l10n.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// runTarnix() compares these names before it searches the command table, so a table command of the
// same name would never run.
const QString helpCommand = QStringLiteral("help");
const QString versionCommand = QStringLiteral("version");
const QString completionCommand = QStringLiteral("completion");
// What the completion scripts run: tarnix __complete =CURRENT WORD...
const QString candidatesCommand = QStringLiteral("__complete");

// Where the command's name is: the first argument that is not an option or the
// value of --service.
qsizetype commandIndex(const QStringList &arguments)
{
    // Index 0 is the program. In "tarnix --service HOST build" the value at 2 is skipped and 3 is
    // returned. "--service=HOST" is one argument with a leading dash and needs no skip. Another
    // option with a separate value would need the same skip to be usable before the command's
    // name.
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString &argument = arguments.at(index);
        if (argument == u"--service")
            ++index;
        else if (!argument.startsWith(u'-'))
            return index;
    }
    return -1;
}

// --json takes an optional field list: "--json", "--json=key,status" and
// "--json key,status" all work. The parser knows only the valued form.
QStringList withJsonValues(QStringList arguments)
{
    static const QRegularExpression fieldList(QStringLiteral("^[a-z_]+(,[a-z_]+)*$"));
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        if (arguments.at(index) != u"--json")
            continue;
        // Past the end this is an empty string, which the pattern refuses, so a trailing --json
        // gets no fields.
        const QString next = arguments.value(index + 1);
        // A single word counts as a field only when it is a known one, as it may be the command's
        // own argument. A list with a comma is taken even with unknown names, so that usageError()
        // can name the wrong one.
        const bool fields =
            fieldList.match(next).hasMatch() && (next.contains(u',') || jsonFieldNames().contains(next));
        // The equals sign stays even without fields: a bare --json would make the parser take the
        // next argument as its value.
        arguments[index] = QStringLiteral("--json=") + (fields ? next : QString());
        // The list is now part of the option; left in place it would count as an argument of the
        // command.
        if (fields)
            arguments.removeAt(index + 1);
    }
    return arguments;
}

// Serves the case where no command was named and so no parser exists. One-letter names are looked
// for with one dash, longer ones with two.
bool isSet(const QStringList &arguments, const QCommandLineOption &option)
{
    for (const QString &name : option.names()) {
        if (arguments.contains((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name))
            return true;
    }
    return false;
}

// The negative width pads each name on the right to 19 columns so that the summaries line up:
// "help [COMMAND]" has 14 characters and gets five spaces. A longer name is not cut.
QString generalHelp(const QList<Command> &commands)
{
    const L10n &l10n = locator().get<L10n>();
    QStringList lines{l10n.cliUsage(), QString(), l10n.cliCommandsTitle()};
    for (const Command &command : commands)
        lines.append(QStringLiteral("  %1%2").arg(command.name, -19).arg(command.summary));
    lines.append(
        QStringLiteral("  %1%2").arg(helpCommand + QStringLiteral(" [COMMAND]"), -19).arg(l10n.cliHelpSummary()));
    lines.append(QStringLiteral("  %1%2").arg(versionCommand, -19).arg(l10n.cliVersionSummary()));
    lines.append(QStringLiteral("  %1%2")
                     .arg(completionCommand + QStringLiteral(" SHELL"), -19)
                     .arg(l10n.cliCompletionSummary(Completion::shells().join(QStringLiteral(", ")))));
    lines << QString() << l10n.cliGlobalOptions() << QString() << l10n.cliEnvironmentHelp() << QString()
          << l10n.cliExitCodesHelp();
    return lines.join(u'\n');
}

// The command's parser: its own options and arguments, and those of every command.
void declare(QCommandLineParser &parser, const Command &command)
{
    parser.setApplicationDescription(command.summary);
    globalSyntax().declareIn(parser);
    command.syntax().declareIn(parser);
}

// Qt's help names the program by its path: the usage line names `tarnix` and the command.
QString commandHelp(const QCommandLineParser &parser, const Command &command)
{
    QString text = parser.helpText();
    const QString program = QCoreApplication::arguments().value(0);
    const qsizetype lineEnd = text.indexOf(u'\n');
    // Only the first line is searched, so the same path further down stays as it is. An empty
    // program name would match at position 0, hence the test for it below.
    const qsizetype at = text.left(lineEnd).indexOf(program);
    if (!program.isEmpty() && at >= 0)
        text.replace(at, program.size(), QStringLiteral("tarnix ") + command.name);
    return text;
}

std::optional<Command> findCommand(const QList<Command> &commands, const QString &name)
{
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&name](const Command &candidate) { return candidate.name == name; });
    if (found == commands.end())
        return std::nullopt;
    return *found;
}

// `tarnix help [COMMAND]`.
int printHelp(const QList<Command> &commands, const QStringList &arguments)
{
    const L10n &l10n = locator().get<L10n>();
    // The word "help" is already gone from the list: in "tarnix help build more" the argument
    // reported is "more".
    if (arguments.size() > 1) {
        Console::error(l10n.cliExtraArgument(arguments.at(1), helpCommand));
        return ExitCode::usage;
    }
    if (arguments.isEmpty()) {
        Console::out(generalHelp(commands));
        return ExitCode::success;
    }
    const std::optional<Command> command = findCommand(commands, arguments.first());
    if (!command) {
        Console::error(l10n.cliUnknownCommand(arguments.first()));
        return ExitCode::usage;
    }
    // This parser never parses anything; it is filled only to produce the help text.
    QCommandLineParser parser;
    declare(parser, *command);
    Console::out(commandHelp(parser, *command));
    return ExitCode::success;
}

// `tarnix completion SHELL`.
int printCompletion(const QStringList &arguments)
{
    const std::optional<QByteArray> script = Completion::script(arguments.value(0));
    // No shell, an unknown shell and more than one argument all end in the same message, which
    // lists the shells.
    if (arguments.size() != 1 || !script) {
        Console::error(locator().get<L10n>().cliCompletionShell(Completion::shells().join(QStringLiteral(", "))));
        return ExitCode::usage;
    }
    Console::outRaw(*script);
    return ExitCode::success;
}

// `tarnix __complete =CURRENT WORD...`: the candidates, one a line.
int printCandidates(const QList<Command> &commands, const QStringList &arguments)
{
    // Drops the leading equals sign: "=bu" becomes "bu". A word not yet begun arrives as "=" alone
    // and becomes empty.
    const QString current = arguments.value(0).mid(1);
    for (const QString &candidate : Completion::candidates(commands, arguments.mid(1), current))
        Console::out(candidate);
    return ExitCode::success;
}

void printVersion()
{
    // The literals are joined at compile time, so TARNIX_VERSION must be a string literal.
    Console::out(QStringLiteral("tarnix " TARNIX_VERSION));
}

// CI set to anything but "false" or "0", as runners set it.
bool onCiRunner()
{
    const QString ci = qEnvironmentVariable("CI").trimmed().toLower();
    return !ci.isEmpty() && ci != u"false" && ci != u"0";
}

// For a command line the flag wins over the environment: --service sets the
// service's address and its REST root, whatever the variables say.
bool useServiceFlag(const QString &address)
{
    // The address is checked before the environment is touched, so a refused one changes nothing.
    if (!isWebAddress(address, true))
        return false;
    qputenv("TARNIX_BASE_URL", address.toUtf8());
    qunsetenv("TARNIX_API_URL");
    return true;
}

// The options given of the questions' own (--allow-…).
QStringList allowedQuestions(const QCommandLineParser &parser)
{
    // The parser gives names without dashes; they are put back because the dialog presenter
    // compares whole options, as in "--allow-x".
    QStringList allowed;
    for (const QString &name : parser.optionNames()) {
        if (name.startsWith(u"allow-"))
            allowed.append(QStringLiteral("--") + name);
    }
    return allowed;
}

// Checks the command line against what the command accepts; a usage error yields
// its exit code after a message.
std::optional<int> usageError(const QCommandLineParser &parser, const Command &command)
{
    const L10n &l10n = locator().get<L10n>();
    const CommandSyntax syntax = command.syntax();
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() < syntax.requiredArguments()) {
        // The number of arguments given is also the index of the first one missing: with one given
        // and two required, the second is named.
        Console::error(l10n.cliMissingArgument(syntax.arguments().at(arguments.size()).name, command.name));
        return ExitCode::usage;
    }
    if (arguments.size() > syntax.arguments().size()) {
        Console::error(l10n.cliExtraArgument(arguments.at(syntax.arguments().size()), command.name));
        return ExitCode::usage;
    }
    if (parser.isSet(GlobalOption::json())) {
        if (!command.json) {
            Console::error(l10n.cliNoJson(command.name));
            return ExitCode::usage;
        }
        const QString fields = parser.value(GlobalOption::json());
        // Splitting an empty string would give one empty name, which the loop would then report as
        // an unknown field.
        const QStringList selected = fields.isEmpty() ? QStringList() : fields.split(u',');
        for (const QString &field : selected) {
            if (!jsonFieldNames().contains(field)) {
                Console::error(l10n.cliUnknownJsonField(field, jsonFieldNames().join(QStringLiteral(", "))));
                return ExitCode::usage;
            }
        }
        // Reached only when every name is known; an empty selection is passed on as well.
        selectJsonFields(selected);
    }
    // useServiceFlag() changes the environment, so it comes last, after the other checks have
    // passed.
    if (parser.isSet(GlobalOption::service()) && !useServiceFlag(parser.value(GlobalOption::service()).trimmed())) {
        Console::error(l10n.cliServiceAddressWrong(parser.value(GlobalOption::service())));
        return ExitCode::usage;
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<int> runTarnix(QStringList arguments)
{
    const L10n &l10n = locator().get<L10n>();
    // Done before the first output, since it settles whether the console draws escapes.
    Console::setDrawsEscapes(Terminal::prepareConsole());
    const QList<Command> commands = allCommands();
    const qsizetype index = commandIndex(arguments);
    if (index < 0) {
        // Without a command the version wins over help; with one, further down, help wins.
        if (isSet(arguments, GlobalOption::version())) {
            printVersion();
            co_return ExitCode::success;
        }
        // The same text is a result on standard output when asked for, and an error on the other
        // stream when the command is simply absent.
        const bool help = isSet(arguments, GlobalOption::help());
        (help ? Console::out : Console::error)(generalHelp(commands));
        co_return help ? ExitCode::success : ExitCode::usage;
    }
    // Options before the name stay in the list for the parser. From "tarnix --yes build x" index 2
    // is taken, and what followed the name now starts at 2.
    const QString name = arguments.takeAt(index);
    if (name == helpCommand)
        co_return printHelp(commands, arguments.mid(index));
    if (name == completionCommand)
        co_return printCompletion(arguments.mid(index));
    if (name == candidatesCommand)
        co_return printCandidates(commands, arguments.mid(index));
    if (name == versionCommand) {
        printVersion();
        co_return ExitCode::success;
    }
    const std::optional<Command> command = findCommand(commands, name);
    if (!command) {
        Console::error(l10n.cliUnknownCommand(name));
        co_return ExitCode::usage;
    }

    QCommandLineParser parser;
    declare(parser, *command);
    // parse() only reports an error, where process() would print it and end the program itself.
    if (!parser.parse(withJsonValues(arguments))) {
        Console::error(parser.errorText() + u'\n' + l10n.cliSeeHelp(command->name));
        co_return ExitCode::usage;
    }
    // A help or version option never runs the command.
    if (parser.isSet(GlobalOption::help())) {
        Console::out(commandHelp(parser, *command));
        co_return ExitCode::success;
    }
    if (parser.isSet(GlobalOption::version())) {
        printVersion();
        co_return ExitCode::success;
    }
    if (const std::optional<int> failed = usageError(parser, *command))
        co_return *failed;
    // Turned on before useCredential(), so that any request made there is traced too.
    if (parser.isSet(GlobalOption::debug()) || qEnvironmentVariable("TARNIX_DEBUG") == u"1")
        traceRequests();

    // One obstacle is enough to rule out asking: input that is no terminal, a CI runner or the
    // non-interactive option. --yes is independent of all three.
    const Answering answering{parser.isSet(GlobalOption::yes()),
                              Terminal::isTerminal(Terminal::Stream::input) && !onCiRunner()
                                  && !parser.isSet(GlobalOption::nonInteractive()),
                              allowedQuestions(parser)};
    TerminalDialogPresenter &dialogs = registerTerminalPlatform(answering);
    if (command->authenticated) {
        const int signedIn = co_await useCredential();
        if (signedIn != ExitCode::success)
            co_return signedIn;
    }
    InterruptWatcher interrupts;
    // The parser cannot be copied, so the context refers to the local one; run() has to finish
    // before this function returns.
    CommandContext context{parser,
                           parser.isSet(GlobalOption::json()),
                           answering,
                           dialogs,
                           interrupts,
                           Terminal::isTerminal(Terminal::Stream::error),
                           Terminal::isTerminal(Terminal::Stream::output)};
    const int code = co_await command->run(context);
    // reportServiceFailure() yields this code after noting a refused credential, so commands only
    // need to pass it on. The exit code stays the same.
    if (code == ExitCode::notSignedIn)
        co_await forgetRefusedCredential();
    co_return code;
}
