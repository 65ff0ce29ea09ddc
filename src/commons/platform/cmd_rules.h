#pragma once

#include "commons/platform/process_tree.h"

#include <QString>
#include <QStringList>

#include <optional>

// What may pass through Windows' command processor, and which programs Windows
// starts without it. Pure rules, built on every system so that they are tested
// everywhere; the Windows process code is their only user.

// Why `word` cannot be handed to `cmd /c` safely, or none when it can. Inside
// quotes cmd still expands %VARIABLE% (and a variable's slice can yield a quote
// that ends the quoting), and !VARIABLE! where delayed expansion is on; a line
// break ends the command; a trailing backslash escapes the closing quote for the
// program that reads the line; a quote of its own is read differently by cmd and
// by that program.
std::optional<QString> cmdWordRefusal(const QString &word);

// What cmd is given to run `script` (a batch file) with `arguments`, or why not.
struct CmdCommandLine {
    QString arguments; // cmd's own command line, for QProcess::setNativeArguments
    QString refusal; // set when a word cannot pass; `arguments` is then empty
};
CmdCommandLine cmdCommandLine(const QString &script, const QStringList &arguments);

// Whether the file at `path` is a batch file, which Windows runs through cmd.
bool isBatchFile(const QString &path);

// `name` as found on the PATH at `found` (empty when not found), started with no
// shell between: only a program file (.exe) is; a batch file that PATHEXT found
// would be run through cmd with arguments quoted for programs, not for cmd.
ProgramOnPath directProgram(const QString &name, const QString &found);
