/*
 * Runs a program as the leader of its own process group, so that one signal to the group reaches
 * what it started. Shell commands are built as a single quoted line for /bin/sh.
 */
#include "commons/platform/process_tree.h"

#include <QRegularExpression>

#include <csignal>
#include <unistd.h>

// A group needs no handle of its own: its number is the program's.
struct ProcessTree::Native { };

ProcessTree::ProcessTree(QProcess &process)
    : m_process(process)
{
    // Runs in the child before the program does, so its group number equals its process id.
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

ProcessTree::~ProcessTree() = default;

void ProcessTree::end()
{
    // The id is 0 when nothing runs, and kill() with 0 would signal this application's own group.
    if (m_process.processId() > 0)
        ::kill(-pid_t(m_process.processId()), SIGKILL);
    m_process.kill();
}

namespace {

QString quotedForShell(const QString &word)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9_./:=+-]+$)"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    // The word it's becomes 'it'\''s'.
    return u'\'' + quoted.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

} // namespace

bool setShellCommand(QProcess &process, const QString &program, const QStringList &arguments)
{
    QStringList words{quotedForShell(program)};
    for (const QString &argument : arguments)
        words.append(quotedForShell(argument));
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({QStringLiteral("-c"), words.join(u' ')});
    return true;
}

ProgramOnPath programOnPath(const QString &program)
{
    // execvp() searches the PATH alone.
    return {.program = program, .refusal = {}};
}
