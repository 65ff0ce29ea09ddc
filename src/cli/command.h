#pragma once

#include "cli/terminal_platform.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>

class InterruptWatcher;

// What a command accepts: its options (with the values they take, when they are a
// fixed set) and its arguments. The parser, the help and the completion scripts all
// come from it.
class CommandSyntax {
public:
    struct Option {
        QCommandLineOption option;
        QStringList values;
    };
    struct Argument {
        QString name;
        QString description;
        bool optional = false;
    };

    void addOption(QCommandLineOption option, const QString &description, QStringList values = {});
    void addArgument(QString name, QString description, bool optional = false);

    const QList<Option> &options() const { return m_options; }
    const QList<Argument> &arguments() const { return m_arguments; }
    int requiredArguments() const;
    void declareIn(QCommandLineParser &parser) const;

private:
    QList<Option> m_options;
    QList<Argument> m_arguments;
};

// What a command runs with.
struct CommandContext {
    const QCommandLineParser &parser;
    bool json = false;
    Answering answering;
    TerminalDialogPresenter &dialogs;
    InterruptWatcher &interrupts;
    bool stderrIsTerminal = false;
    bool stdoutIsTerminal = false;

    // The positional argument at `index`, or `fallback` when it was left out.
    QString argument(qsizetype index, const QString &fallback = {}) const
    {
        return parser.positionalArguments().value(index, fallback);
    }
};

// One command of `tarnix`: its name, the line that describes it, what it accepts,
// and what it does, ending with an exit code.
struct Command {
    QString name;
    QString summary;
    // Signs in before running: every command but a few.
    bool authenticated = true;
    // Whether it prints a JSON document with --json; the others refuse the option.
    bool json = true;
    std::function<void(CommandSyntax &syntax)> declare = {};
    std::function<QCoro::Task<int>(CommandContext &context)> run = {};

    CommandSyntax syntax() const;
};

QList<Command> accountCommands();
QList<Command> buildCommands();
QList<Command> followCommands();
QList<Command> listCommands();
QList<Command> remoteCommands();
QList<Command> resultCommands();

// The build key argument of the commands about one build.
void declareBuildKey(CommandSyntax &syntax);
// How the option is written on the command line: "--timeout".
QString optionText(const QCommandLineOption &option);
