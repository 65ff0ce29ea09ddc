#pragma once

#include "cli/command.h"

// Every command of `tarnix`, in the order the help lists them.
QList<Command> allCommands();

// The options every command takes.
namespace GlobalOption {
const QCommandLineOption &service();
const QCommandLineOption &json();
const QCommandLineOption &yes();
const QCommandLineOption &nonInteractive();
const QCommandLineOption &debug();
const QCommandLineOption &help();
const QCommandLineOption &version();
} // namespace GlobalOption

CommandSyntax globalSyntax();
