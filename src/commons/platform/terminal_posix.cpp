#include "commons/platform/terminal.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The signals that end a command line program: Ctrl-C, a CI runner's cancel or
// time-out, and a closed terminal.
constexpr std::array endingSignals{SIGINT, SIGTERM, SIGHUP};

// Written by the signal handler, read on the watcher's thread.
int interruptPipe[2] = {-1, -1};

void onInterrupt(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(interruptPipe[1], &byte, 1);
    errno = saved;
}

volatile std::sig_atomic_t readInterrupted = 0;

void onReadInterrupt(int)
{
    readInterrupted = 1;
}

// Installs `handler` for the ending signals, keeping what was there in `previous`.
void handleEndingSignals(void (*handler)(int), int flags, std::array<struct sigaction, endingSignals.size()> &previous)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    for (size_t index = 0; index < endingSignals.size(); ++index)
        ::sigaction(endingSignals[index], &action, &previous[index]);
}

void restoreEndingSignals(const std::array<struct sigaction, endingSignals.size()> &previous)
{
    for (size_t index = 0; index < endingSignals.size(); ++index)
        ::sigaction(endingSignals[index], &previous[index], nullptr);
}

} // namespace

bool Terminal::isTerminal(Stream stream)
{
    const int descriptors[]{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    return ::isatty(descriptors[int(stream)]) == 1;
}

bool Terminal::prepareConsole()
{
    return isTerminal(Stream::error);
}

Terminal::TypedLine Terminal::readLine(Echo echo)
{
    // Without SA_RESTART a signal ends the read with EINTR rather than waiting for Enter.
    std::array<struct sigaction, endingSignals.size()> previous{};
    readInterrupted = 0;
    handleEndingSignals(onReadInterrupt, 0, previous);
    termios saved{};
    const bool hide = echo == Echo::hidden && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios hidden = saved;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    TypedLine result;
    std::string line;
    // Byte by byte, so that nothing after the line is taken from standard input.
    for (;;) {
        char byte = 0;
        const ssize_t read = readInterrupted ? -1 : ::read(STDIN_FILENO, &byte, 1);
        if (read < 0 && errno == EINTR && !readInterrupted)
            continue;
        if (read < 0 || readInterrupted) {
            result.end = TypedLine::End::interrupted;
            break;
        }
        if (read == 0) {
            result.end = line.empty() ? TypedLine::End::endOfInput : TypedLine::End::typed;
            break;
        }
        if (byte == '\n')
            break;
        line.push_back(byte);
    }
    if (hide) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr); // the Enter that was not echoed
    }
    restoreEndingSignals(previous);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    result.text = QString::fromStdString(line);
    return result;
}

struct InterruptWatcher::State {
    QSocketNotifier *notifier = nullptr;
    std::array<struct sigaction, endingSignals.size()> previous = {};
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
    handleEndingSignals(onInterrupt, SA_RESTART, m_state->previous);
}

InterruptWatcher::~InterruptWatcher()
{
    if (m_state->notifier) {
        restoreEndingSignals(m_state->previous);
        ::close(interruptPipe[0]);
        ::close(interruptPipe[1]);
        interruptPipe[0] = interruptPipe[1] = -1;
    }
    delete m_state;
}
