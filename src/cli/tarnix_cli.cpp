#include "cli/tarnix_cli.h"

#include "app_version.h"
#include "cli/command.h"
#include "cli/console.h"
#include "cli/credentials.h"
#include "cli/exit_code.h"
#include "commons/locator.h"
#include "commons/platform/terminal.h"
#include "commons/settings.h"
#include "l10n/l10n.h"

namespace {

const QCommandLineOption serviceOption(QStringLiteral("service"), QString(), QStringLiteral("URL"));
const QCommandLineOption jsonOption(QStringLiteral("json"));
const QCommandLineOption yesOption(QStringLiteral("yes"));

QList<Command> allCommands()
{
    return accountCommands() + buildCommands() + followCommands() + listCommands() + resultCommands();
}

// Where the command's name is: the first argument that is not an option or the
// value of --service.
qsizetype commandIndex(const QStringList &arguments)
{
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString &argument = arguments.at(index);
        if (argument == u"--service")
            ++index;
        else if (!argument.startsWith(u'-'))
            return index;
    }
    return -1;
}

QString generalHelp(const QList<Command> &commands)
{
    const L10n &l10n = locator().get<L10n>();
    QStringList lines{l10n.cliUsage(), QString(), l10n.cliCommandsTitle()};
    for (const Command &command : commands)
        lines.append(QStringLiteral("  %1%2").arg(command.name, -10).arg(command.summary));
    lines << QString() << l10n.cliGlobalOptions() << QString() << l10n.cliEnvironmentHelp() << QString()
          << l10n.cliExitCodesHelp();
    return lines.join(u'\n');
}

void declareCommon(QCommandLineParser &parser, const L10n &l10n)
{
    QCommandLineOption service = serviceOption;
    service.setDescription(l10n.cliServiceOptionHelp());
    QCommandLineOption json = jsonOption;
    json.setDescription(l10n.cliJsonOptionHelp());
    QCommandLineOption yes = yesOption;
    yes.setDescription(l10n.cliYesOptionHelp());
    parser.addOptions({service, json, yes});
    parser.addHelpOption();
}

} // namespace

QString buildKeyName()
{
    return QStringLiteral("KEY");
}

void declareBuildKey(QCommandLineParser &parser)
{
    parser.addPositionalArgument(buildKeyName(), locator().get<L10n>().cliKeyArgumentHelp());
}

std::optional<QString> singleArgument(const QCommandLineParser &parser, const QString &name)
{
    if (parser.positionalArguments().size() == 1)
        return parser.positionalArguments().first();
    Console::error(locator().get<L10n>().cliOneArgument(name));
    return std::nullopt;
}

QCoro::Task<int> runTarnix(QStringList arguments)
{
    const L10n &l10n = locator().get<L10n>();
    const QList<Command> commands = allCommands();
    const qsizetype index = commandIndex(arguments);
    if (index < 0) {
        if (arguments.contains(u"--version")) {
            Console::out(QStringLiteral("tarnix " TARNIX_VERSION));
            co_return ExitCode::success;
        }
        const bool help = arguments.contains(u"--help") || arguments.contains(u"-h");
        (help ? Console::out : Console::error)(generalHelp(commands));
        co_return help ? ExitCode::success : ExitCode::usage;
    }
    const QString name = arguments.takeAt(index);
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&name](const Command &candidate) { return candidate.name == name; });
    if (command == commands.end()) {
        Console::error(l10n.cliUnknownCommand(name));
        co_return ExitCode::usage;
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(command->summary);
    declareCommon(parser, l10n);
    if (command->declare)
        command->declare(parser);
    arguments.first() += u' ' + name; // so that the help names the command
    if (!parser.parse(arguments)) {
        Console::error(parser.errorText());
        co_return ExitCode::usage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        Console::out(parser.helpText());
        co_return ExitCode::success;
    }
    if (parser.isSet(serviceOption) && !useServiceOption(parser.value(serviceOption).trimmed())) {
        Console::error(l10n.cliServiceAddressWrong(parser.value(serviceOption)));
        co_return ExitCode::usage;
    }

    const Answering answering{parser.isSet(yesOption), Terminal::isTerminal(Terminal::Stream::input)};
    TerminalDialogPresenter &dialogs = registerTerminalPlatform(answering);
    if (command->authenticated) {
        const int signedIn = co_await useCredential();
        if (signedIn != ExitCode::success)
            co_return signedIn;
    }
    InterruptWatcher interrupts;
    CommandContext context{parser,
                           parser.isSet(jsonOption),
                           answering,
                           dialogs,
                           interrupts,
                           Terminal::isTerminal(Terminal::Stream::error),
                           Terminal::isTerminal(Terminal::Stream::output)};
    co_return co_await command->run(context);
}
