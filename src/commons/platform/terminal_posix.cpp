#include "commons/platform/terminal.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Written by the signal handler, read on the watcher's thread.
int interruptPipe[2] = {-1, -1};

void onInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(interruptPipe[1], &byte, 1);
}

} // namespace

bool Terminal::isTerminal(Stream stream)
{
    const int descriptors[]{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    return ::isatty(descriptors[int(stream)]) == 1;
}

std::optional<QString> Terminal::readHiddenLine()
{
    termios saved{};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios hidden = saved;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr); // the Enter that was not echoed
    }
    if (!read)
        return std::nullopt;
    return QString::fromStdString(line);
}

struct InterruptWatcher::State {
    QSocketNotifier *notifier = nullptr;
    struct sigaction previous = {};
};

InterruptWatcher::InterruptWatcher(QObject *parent)
    : QObject(parent)
    , m_state(new State)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, interruptPipe) != 0)
        return;
    m_state->notifier = new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read, this);
    connect(m_state->notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const auto taken = ::read(interruptPipe[0], &byte, 1);
        emit interrupted();
    });
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &m_state->previous);
}

InterruptWatcher::~InterruptWatcher()
{
    if (m_state->notifier) {
        ::sigaction(SIGINT, &m_state->previous, nullptr);
        ::close(interruptPipe[0]);
        ::close(interruptPipe[1]);
        interruptPipe[0] = interruptPipe[1] = -1;
    }
    delete m_state;
}
