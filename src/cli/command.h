#pragma once

#include "cli/terminal_platform.h"

#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>

class InterruptWatcher;

// What a command runs with.
struct CommandContext {
    const QCommandLineParser &parser;
    bool json = false;
    Answering answering;
    TerminalDialogPresenter &dialogs;
    InterruptWatcher &interrupts;
    bool stderrIsTerminal = false;
    bool stdoutIsTerminal = false;
};

// One command of `tarnix`: its name, the line that describes it, its own options and
// arguments, and what it does, ending with an exit code.
struct Command {
    QString name;
    QString summary;
    // Signs in before running: every command but login and logout.
    bool authenticated = true;
    std::function<void(QCommandLineParser &parser)> declare;
    std::function<QCoro::Task<int>(CommandContext &context)> run;
};

QList<Command> accountCommands();
QList<Command> buildCommands();
QList<Command> followCommands();
QList<Command> listCommands();
QList<Command> resultCommands();

// The build key argument of the commands about one build.
QString buildKeyName();
void declareBuildKey(QCommandLineParser &parser);

// The one positional argument `name` of a command, or none (a usage error was printed).
std::optional<QString> singleArgument(const QCommandLineParser &parser, const QString &name);
