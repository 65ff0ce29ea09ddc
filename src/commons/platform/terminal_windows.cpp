#include "commons/platform/terminal.h"

#include <QMetaObject>
#include <atomic>

#include <cstdio>
#include <iostream>
#include <string>

#include <windows.h>

namespace {

// The watcher Ctrl-C goes to; the console calls the handler on a thread of its own.
std::atomic<InterruptWatcher *> watcher = nullptr;

BOOL WINAPI onControl(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    if (InterruptWatcher *target = watcher.load())
        QMetaObject::invokeMethod(target, &InterruptWatcher::interrupted, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

bool Terminal::isTerminal(Stream stream)
{
    const DWORD handles[]{STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(handles[int(stream)]), &mode) != 0;
}

std::optional<QString> Terminal::readHiddenLine()
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved = 0;
    const bool console = GetConsoleMode(input, &saved) != 0;
    if (console)
        SetConsoleMode(input, saved & ~DWORD(ENABLE_ECHO_INPUT));
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    if (console) {
        SetConsoleMode(input, saved);
        std::fputc('\n', stderr);
    }
    if (!read)
        return std::nullopt;
    return QString::fromStdString(line);
}

struct InterruptWatcher::State { };

InterruptWatcher::InterruptWatcher(QObject *parent)
    : QObject(parent)
    , m_state(nullptr)
{
    watcher = this;
    SetConsoleCtrlHandler(onControl, TRUE);
}

InterruptWatcher::~InterruptWatcher()
{
    SetConsoleCtrlHandler(onControl, FALSE);
    watcher = nullptr;
}
