#pragma once

#include <QProcess>

// How a test holds and ends the local service's process, which each system does
// its own way.
namespace ServiceProcess {

// Freezes every thread of it, so that requests wait unanswered, and lets it go on.
void suspend(QProcess &process);
void resume(QProcess &process);
// Asks it to end the way its user would (it ends with status 0 when it could).
void askToStop(QProcess &process);

} // namespace ServiceProcess
