/*
 * Provides the completion scripts of four shells, read from Qt resources, and computes the words
 * that may stand at the cursor. candidates() walks the words before the cursor to find the
 * command, count its arguments and see whether an option still waits for its value. It then
 * answers with the first case that fits: option value, option name, command name, argument.
 * Options and arguments come from the same CommandSyntax the parser uses, so a newly declared
 * option is offered without a change here.
 */
#include "cli/completion.h"

#include "cli/command_table.h"

#include <QFile>

namespace {

// Returned alone, and not filtered by the current word, where a file or folder name belongs; the
// names themselves are not looked up here.
const QString filesMarker = QStringLiteral("__files__");

struct Shell {
    const char *name;
    const char *resource;
};

constexpr Shell scripts[]{
    {"bash", ":/completion/tarnix.bash"},
    {"zsh", ":/completion/_tarnix"},
    {"fish", ":/completion/tarnix.fish"},
    {"powershell", ":/completion/tarnix.ps1"},
};

// The commands that are no entry of the table.
const QStringList extraCommands{QStringLiteral("help"), QStringLiteral("version"), QStringLiteral("completion")};

// Case matters, and an empty start matches every word, so the whole list is offered before
// anything is typed.
QStringList startingWith(const QStringList &words, const QString &start)
{
    QStringList matching;
    for (const QString &word : words) {
        if (word.startsWith(start))
            matching.append(word);
    }
    return matching;
}

QString longName(const QCommandLineOption &option)
{
    // For h and help this gives "--help"; with a single name, first and last are the same.
    return QStringLiteral("--") + option.names().last();
}

// An option's value that names a file or a folder is completed with file names.
bool takesPath(const QCommandLineOption &option)
{
    return option.valueName() == u"FILE" || option.valueName() == u"DIR" || option.names().first() == u"target";
}

} // namespace

namespace Completion {

QStringList shells()
{
    QStringList names;
    for (const Shell &shell : scripts)
        names.append(QLatin1String(shell.name));
    return names;
}

std::optional<QByteArray> script(const QString &shell)
{
    for (const Shell &candidate : scripts) {
        if (shell != QLatin1String(candidate.name))
            continue;
        // A resource that cannot be opened ends in nullopt, just like an unknown shell.
        QFile file(QLatin1String(candidate.resource));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return std::nullopt;
}

// `before` must not hold the program's own name: the first word that is neither an option nor an
// option's value is taken for the command.
QStringList candidates(const QList<Command> &commands, const QStringList &before, const QString &current)
{
    QList<CommandSyntax::Option> options = globalSyntax().options();
    // The result points into `options`, and appending to that list can invalidate it. The loop
    // below keeps clear of this: the word after an awaited value resets valueOf before a command's
    // options can be appended.
    const auto optionNamed = [&options](const QString &word) -> const CommandSyntax::Option * {
        for (const CommandSyntax::Option &option : options) {
            for (const QString &name : option.option.names()) {
                if (word == (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name)
                    return &option;
            }
        }
        return nullptr;
    };
    // The command, and what the word before the current one asks for.
    std::optional<QString> commandName;
    qsizetype arguments = 0;
    const CommandSyntax::Option *valueOf = nullptr;
    CommandSyntax syntax;
    // If logs takes --timeout, the words "logs --timeout 5m abc" make logs the command, 5m the
    // option's value and abc the first argument, so `arguments` ends at 1.
    for (const QString &word : before) {
        if (valueOf) {
            valueOf = nullptr;
            continue;
        }
        // A value joined by an equals sign, as in --timeout=5m, matches no option name, so the
        // next word is rightly not awaited as its value.
        if (word.startsWith(u'-')) {
            const CommandSyntax::Option *option = optionNamed(word);
            // --json's fields are optional: what follows it is not taken for them.
            if (option && !option->option.valueName().isEmpty() && option->option.names().first() != u"json")
                valueOf = option;
            continue;
        }
        if (commandName) {
            ++arguments;
            continue;
        }
        // A name missing from the table is kept too, with an empty syntax: help and completion are
        // recognised by it further down.
        commandName = word;
        for (const Command &command : commands) {
            if (command.name == word) {
                syntax = command.syntax();
                options += syntax.options();
            }
        }
    }
    // Comes before the test for a dash, since the word at the cursor is the value whatever it
    // starts with. A value that is neither from a fixed set nor a path gets no candidates.
    if (valueOf) {
        if (!valueOf->values.isEmpty())
            return startingWith(valueOf->values, current);
        return takesPath(valueOf->option) ? QStringList{filesMarker} : QStringList();
    }
    if (current.startsWith(u'-')) {
        QStringList names;
        for (const CommandSyntax::Option &option : options)
            names.append(longName(option.option));
        return startingWith(names, current);
    }
    if (!commandName) {
        QStringList names;
        for (const Command &command : commands)
            names.append(command.name);
        return startingWith(names + extraCommands, current);
    }
    if (*commandName == u"help" && arguments == 0) {
        QStringList names;
        for (const Command &command : commands)
            names.append(command.name);
        return startingWith(names, current);
    }
    if (*commandName == u"completion" && arguments == 0)
        return startingWith(shells(), current);
    // `arguments` counts those already given, so it is also the index of the one at the cursor.
    // The size test must come first, as at() needs a valid index.
    if (arguments < syntax.arguments().size() && syntax.arguments().at(arguments).name == u"FOLDER")
        return {filesMarker};
    return {};
}

} // namespace Completion
