#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// Keeps a program and every program it starts together, so that a time limit
// ends all of them: a process group of its own on POSIX, a job object on
// Windows (where whatever is still running when this goes is ended too). Each
// system has its own source, chosen at build time.
class ProcessTree {
public:
    // Sets `process` up; made before it starts, gone before it is.
    explicit ProcessTree(QProcess &process);
    ~ProcessTree();
    ProcessTree(const ProcessTree &) = delete;
    ProcessTree &operator=(const ProcessTree &) = delete;

    // Ends the program and everything it started.
    void end();

private:
    struct Native;
    QProcess &m_process;
    std::unique_ptr<Native> m_native;
};

// Sets `process` up to run `program` with `arguments` as the system's shell runs
// a command, wrapper scripts included: through /bin/sh on POSIX; on Windows found
// on the PATH with its PATHEXT extensions, and a batch file through cmd, refused
// (with a developer-log warning saying why) when a word could not pass cmd
// unchanged. False when the program is known to be missing or was refused.
bool setShellCommand(QProcess &process, const QString &program, const QStringList &arguments);

// A program to be started directly, with no shell between, or why it is not.
struct ProgramOnPath {
    QString program; // for QProcess::setProgram; empty when refused
    QString refusal;
};

// `program` as a process is to be given it: found on the PATH only, never in
// the current folder (Windows would look there first), or left to the system.
// On Windows only a program file (.exe) is accepted, never a batch file.
ProgramOnPath programOnPath(const QString &program);
