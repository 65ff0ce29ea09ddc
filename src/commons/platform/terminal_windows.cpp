#include "commons/platform/terminal.h"

#include <QMetaObject>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// The watcher the console's events go to; the console calls the handler on a thread
// of its own.
std::atomic<InterruptWatcher *> watcher = nullptr;
// Set by the handler while a line is read: the read ends as interrupted.
std::atomic<bool> reading = false;
std::atomic<bool> readInterrupted = false;
// Set once the watcher is gone, which is when the program has cleaned up.
HANDLE cleanedUp = nullptr;

// How long a closing console waits for the clean-up; Windows ends the process after
// about five seconds anyway.
constexpr DWORD closeGrace = 4500;

BOOL WINAPI onControl(DWORD type)
{
    const bool closing = type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT;
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && !closing)
        return FALSE;
    if (reading.load()) {
        readInterrupted = true;
        if (!closing)
            return TRUE;
    }
    InterruptWatcher *target = watcher.load();
    if (!target)
        return FALSE;
    QMetaObject::invokeMethod(target, &InterruptWatcher::interrupted, Qt::QueuedConnection);
    // Returning from a close event ends the process: wait for the clean-up first.
    if (closing && cleanedUp)
        WaitForSingleObject(cleanedUp, closeGrace);
    return TRUE;
}

// Sets `flags` on the console mode of `handle`; false when it is no console or
// refuses them.
bool addConsoleMode(HANDLE handle, DWORD flags)
{
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0 && SetConsoleMode(handle, mode | flags) != 0;
}

} // namespace

bool Terminal::isTerminal(Stream stream)
{
    const DWORD handles[]{STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(handles[int(stream)]), &mode) != 0;
}

bool Terminal::prepareConsole()
{
    // Lines end in "\n" alone, as the command lines people script on Windows write
    // them: a Git Bash `$(tarnix ...)` would otherwise keep a "\r" at the end.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    addConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    return addConsoleMode(GetStdHandle(STD_ERROR_HANDLE), ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

Terminal::TypedLine Terminal::readLine(Echo echo)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved = 0;
    const bool console = GetConsoleMode(input, &saved) != 0;
    TypedLine result;
    if (!console) {
        std::string line;
        if (!std::getline(std::cin, line))
            result.end = TypedLine::End::endOfInput;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result.text = QString::fromStdString(line);
        return result;
    }
    if (echo == Echo::hidden)
        SetConsoleMode(input, saved & ~DWORD(ENABLE_ECHO_INPUT));
    readInterrupted = false;
    reading = true;
    const bool handlerAdded = SetConsoleCtrlHandler(onControl, TRUE) != 0;
    std::wstring line;
    for (;;) {
        wchar_t unit = 0;
        DWORD read = 0;
        // Ctrl-C makes the read return early, with nothing or with an error.
        const BOOL ok = ReadConsoleW(input, &unit, 1, &read, nullptr);
        if (readInterrupted.load() || !ok) {
            result.end = TypedLine::End::interrupted;
            break;
        }
        if (read == 0) {
            result.end = line.empty() ? TypedLine::End::endOfInput : TypedLine::End::typed;
            break;
        }
        if (unit == L'\n')
            break;
        if (unit != L'\r')
            line.push_back(unit);
    }
    reading = false;
    if (handlerAdded)
        SetConsoleCtrlHandler(onControl, FALSE);
    if (echo == Echo::hidden) {
        SetConsoleMode(input, saved);
        std::fputc('\n', stderr);
    }
    result.text = QString::fromStdWString(line);
    return result;
}

struct InterruptWatcher::State { };

InterruptWatcher::InterruptWatcher(QObject *parent)
    : QObject(parent)
    , m_state(nullptr)
{
    if (!cleanedUp)
        cleanedUp = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    else
        ResetEvent(cleanedUp);
    watcher = this;
    SetConsoleCtrlHandler(onControl, TRUE);
}

InterruptWatcher::~InterruptWatcher()
{
    SetConsoleCtrlHandler(onControl, FALSE);
    watcher = nullptr;
    if (cleanedUp)
        SetEvent(cleanedUp);
}
