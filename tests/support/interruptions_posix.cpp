#include "interruptions.h"

#include <csignal>

namespace Interruptions {

QList<Kind> all()
{
    return {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
}

Kind keyboard()
{
    return {"SIGINT", SIGINT};
}

void send(const QProcess &process, const Kind &kind)
{
    // Process id 0 would signal this whole process group.
    if (const qint64 pid = process.processId(); pid > 0)
        ::kill(pid_t(pid), kind.code);
}

} // namespace Interruptions
