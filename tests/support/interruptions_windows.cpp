#include "interruptions.h"

#include <windows.h>

namespace Interruptions {

QList<Kind> all()
{
    // Ctrl-Break is handled as Ctrl-C is, but Wine 8 does not deliver one sent this
    // way: the program went on, started its build and ended with 0.
    return {{"Ctrl-C", CTRL_C_EVENT}};
}

Kind keyboard()
{
    return {"Ctrl-C", CTRL_C_EVENT};
}

void send(const QProcess &process, const Kind &kind)
{
    // A control event goes to every process of a console: this one joins the
    // program's console for the moment it takes, and ignores the event itself.
    FreeConsole();
    if (AttachConsole(DWORD(process.processId()))) {
        SetConsoleCtrlHandler(nullptr, TRUE);
        GenerateConsoleCtrlEvent(DWORD(kind.code), 0);
        FreeConsole();
        // The event reaches this process's handlers on a thread of its own, after the call.
        Sleep(100);
        SetConsoleCtrlHandler(nullptr, FALSE);
    }
    AttachConsole(ATTACH_PARENT_PROCESS);
}

} // namespace Interruptions
