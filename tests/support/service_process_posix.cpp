#include "service_process.h"

#include <csignal>

namespace {

void signal(const QProcess &process, int number)
{
    // Process id 0 would signal this whole process group.
    if (const qint64 pid = process.processId(); pid > 0)
        ::kill(pid_t(pid), number);
}

} // namespace

namespace ServiceProcess {

void suspend(QProcess &process)
{
    signal(process, SIGSTOP);
}

void resume(QProcess &process)
{
    signal(process, SIGCONT);
}

void askToStop(QProcess &process)
{
    resume(process); // a stopped process would not see the SIGTERM
    signal(process, SIGTERM);
}

} // namespace ServiceProcess
