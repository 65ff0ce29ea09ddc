/*
 * Runs the command-line program on a pseudo-terminal and collects what it writes there. The
 * constructor forks and makes the parent's end non-blocking; screen(), waitFor() and finishes()
 * then drain that end whenever they are called, since nothing reads it in between. finishes() also
 * reaps the child and records its status, which the destructor checks before it kills anything.
 */
#include "terminal_run.h"

#include <QProcessEnvironment>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

TerminalRun::TerminalRun(const QStringList &arguments, const QString &service, const QString &token)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : environment.keys()) {
        // CI goes as well, so that a test run inside a CI job does not pass that variable on to
        // the program.
        if (name.startsWith(u"TARNIX_") || name == u"CI")
            environment.remove(name);
    }
    environment.insert("TARNIX_BASE_URL", service);
    environment.insert("TARNIX_ENVIRONMENT", "local");
    environment.insert("TARNIX_TOKEN", token);
    environment.insert("TERM", "xterm");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    // Made before the fork: the child only calls what is safe there.
    std::vector<std::string> strings{TARNIX_CLI_PATH};
    for (const QString &argument : arguments)
        strings.push_back(argument.toStdString());
    std::vector<std::string> variables;
    for (const QString &variable : environment.toStringList())
        variables.push_back(variable.toStdString());
    // These pointers lead into `strings`, which must not grow from here on: growing could move the
    // text they point to. The same holds for `envp` and `variables`.
    std::vector<char *> argv;
    for (std::string &string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    // The child gets 0 here and has the terminal as its standard streams; if the program cannot be
    // executed, it ends with status 127.
    m_pid = ::forkpty(&m_terminal, nullptr, nullptr, nullptr);
    if (m_pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // Without O_NONBLOCK, readAvailable() would block the test's event loop as soon as the
    // terminal had nothing more to give.
    if (m_pid > 0)
        ::fcntl(m_terminal, F_SETFL, ::fcntl(m_terminal, F_GETFL) | O_NONBLOCK);
}

TerminalRun::~TerminalRun()
{
    // A result of 0 means the child still runs; if it has just ended, this same call reaps it. The
    // second waitpid() collects the killed child so that no zombie stays.
    if (m_pid > 0 && !m_ended && ::waitpid(m_pid, nullptr, WNOHANG) == 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_terminal >= 0)
        ::close(m_terminal);
}

void TerminalRun::readAvailable()
{
    char buffer[4096];
    ssize_t read = 0;
    while ((read = ::read(m_terminal, buffer, sizeof buffer)) > 0)
        m_screen.append(buffer, read);
}

const QByteArray &TerminalRun::screen()
{
    readAvailable();
    return m_screen;
}

// Searches everything written since the start, control sequences included, so text that was since
// erased or overdrawn still counts.
bool TerminalRun::waitFor(const QByteArray &text, int timeoutMs)
{
    return QTest::qWaitFor([&] { return screen().contains(text); }, timeoutMs);
}

void TerminalRun::type(const QByteArray &keys)
{
    if (::write(m_terminal, keys.constData(), size_t(keys.size())) != keys.size())
        qWarning("TerminalRun: the keys could not all be typed");
}

bool TerminalRun::finishes(int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            // Draining first lets a child that is blocked on a full terminal go on and end.
            readAvailable();
            int status = 0;
            if (m_ended || ::waitpid(m_pid, &status, WNOHANG) != m_pid)
                return m_ended;
            // A child can be reaped only once, so the flag answers later calls. An exit with
            // status 3 gives 3, an end by a signal -1; the last read fetches what was written just
            // before the end.
            m_ended = true;
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            readAvailable();
            return true;
        },
        timeoutMs);
}
