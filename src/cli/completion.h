#pragma once

#include "cli/command.h"

// The completion scripts of the shells, and the candidates they ask for: both come
// from the command table, as the parser and the help do.
namespace Completion {

// The shells a script exists for.
QStringList shells();
// The script of `shell` (bash, zsh, fish, powershell); none for another.
std::optional<QByteArray> script(const QString &shell);

// What may come at the word being typed (`current`) after `before`, the words
// before it (the program's name left out); "__files__" alone asks for file names.
QStringList candidates(const QList<Command> &commands, const QStringList &before, const QString &current);

} // namespace Completion
