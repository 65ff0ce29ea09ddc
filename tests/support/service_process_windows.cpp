#include "service_process.h"

#include <windows.h>

namespace {

using ProcessCall = LONG(NTAPI *)(HANDLE);

// NtSuspendProcess and NtResumeProcess have no import library: they are looked up.
void callOnProcess(const QProcess &process, const char *name)
{
    const auto call =
        reinterpret_cast<ProcessCall>(reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
    const HANDLE handle = OpenProcess(PROCESS_SUSPEND_RESUME, FALSE, DWORD(process.processId()));
    if (call && handle)
        call(handle);
    if (handle)
        CloseHandle(handle);
}

} // namespace

namespace ServiceProcess {

void suspend(QProcess &process)
{
    callOnProcess(process, "NtSuspendProcess");
}

void resume(QProcess &process)
{
    callOnProcess(process, "NtResumeProcess");
}

void askToStop(QProcess &process)
{
    // The service shares no console with the test: the end of its standard input
    // asks it to stop.
    resume(process);
    process.closeWriteChannel();
}

} // namespace ServiceProcess
