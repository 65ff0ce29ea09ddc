/*
 * Records what commands accept and gathers the commands and the global options into one table.
 * Command::syntax() fills a fresh CommandSyntax through the command's declare function, and
 * declareIn replays it into a QCommandLineParser. The global options are shared static objects
 * without a description; globalSyntax() adds the texts to copies of them.
 */
#include "cli/command_table.h"

#include "commons/locator.h"
#include "l10n/l10n.h"

void CommandSyntax::addOption(QCommandLineOption option, const QString &description, QStringList values)
{
    // The option came by value, so the text goes on this copy and a shared option object stays as
    // it was.
    option.setDescription(description);
    m_options.append({std::move(option), std::move(values)});
}

void CommandSyntax::addArgument(QString name, QString description, bool optional)
{
    m_arguments.append({std::move(name), std::move(description), optional});
}

int CommandSyntax::requiredArguments() const
{
    return int(std::count_if(m_arguments.begin(), m_arguments.end(),
                             [](const Argument &argument) { return !argument.optional; }));
}

void CommandSyntax::declareIn(QCommandLineParser &parser) const
{
    for (const Option &option : m_options)
        parser.addOption(option.option);
    for (const Argument &argument : m_arguments) {
        // Qt has no notion of an optional positional argument: the brackets, as in [FOLDER], only
        // show in the usage line. The stored name stays bare, and completion compares it in that
        // form.
        parser.addPositionalArgument(argument.name, argument.description,
                                     argument.optional ? u'[' + argument.name + u']' : argument.name);
    }
}

CommandSyntax Command::syntax() const
{
    // A command without a declare function gives an empty syntax: no options of its own and no
    // arguments.
    CommandSyntax syntax;
    if (declare)
        declare(syntax);
    return syntax;
}

void declareBuildKey(CommandSyntax &syntax)
{
    syntax.addArgument(QStringLiteral("KEY"), locator().get<L10n>().cliKeyArgumentHelp());
}

// Meant for options whose first name is the long one, as with "timeout". For the names h and help
// it would give "--h"; longName in completion.cpp takes the last name instead.
QString optionText(const QCommandLineOption &option)
{
    return QStringLiteral("--") + option.names().first();
}

QList<Command> allCommands()
{
    return accountCommands() + buildCommands() + followCommands() + remoteCommands() + listCommands()
           + resultCommands();
}

namespace GlobalOption {

// Like the others below, made on the first call, so it does not depend on the order in which files
// initialise their statics. Each call returns the same object.
const QCommandLineOption &service()
{
    static const QCommandLineOption option(QStringLiteral("service"), QString(), QStringLiteral("URL"));
    return option;
}

const QCommandLineOption &json()
{
    static const QCommandLineOption option(QStringLiteral("json"), QString(), QStringLiteral("FIELDS"));
    return option;
}

const QCommandLineOption &yes()
{
    static const QCommandLineOption option(QStringLiteral("yes"));
    return option;
}

const QCommandLineOption &nonInteractive()
{
    static const QCommandLineOption option(QStringLiteral("non-interactive"));
    return option;
}

const QCommandLineOption &debug()
{
    static const QCommandLineOption option(QStringLiteral("debug"));
    return option;
}

const QCommandLineOption &help()
{
    // The short name comes first and the long one last; completion offers the last.
    static const QCommandLineOption option(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    return option;
}

const QCommandLineOption &version()
{
    static const QCommandLineOption option(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    return option;
}

} // namespace GlobalOption

CommandSyntax globalSyntax()
{
    // The help texts are looked up at each call, so the locator must already hold an L10n.
    const L10n &l10n = locator().get<L10n>();
    CommandSyntax syntax;
    syntax.addOption(GlobalOption::service(), l10n.cliServiceOptionHelp());
    syntax.addOption(GlobalOption::json(), l10n.cliJsonOptionHelp());
    syntax.addOption(GlobalOption::yes(), l10n.cliYesOptionHelp());
    syntax.addOption(GlobalOption::nonInteractive(), l10n.cliNonInteractiveOptionHelp());
    syntax.addOption(GlobalOption::debug(), l10n.cliDebugOptionHelp());
    syntax.addOption(GlobalOption::help(), l10n.cliHelpOptionHelp());
    syntax.addOption(GlobalOption::version(), l10n.cliVersionOptionHelp());
    return syntax;
}
