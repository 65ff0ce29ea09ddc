#pragma once

#include <QByteArray>
#include <QString>

// Small scripts standing in for installed programs, in the system's own script
// language: shell scripts on POSIX, batch files on Windows. Each system has its
// own source, chosen at build time.
namespace FakePrograms {

// The one of two script bodies that this system runs.
QByteArray pick(const QByteArray &posix, const QByteArray &windows);
// Writes `body` as program `name` into `folder` (`name`.bat on Windows).
void install(const QString &folder, const QString &name, const QByteArray &body);
// The folders the system's own programs are in, as a PATH lists them.
QString systemPath();
// Script lines that print "Flutter 3.24.5", then start a child that runs until
// it is ended and wait for it; `marker` (a file next to nothing else) tells
// whether it still runs.
QByteArray hangingWithChild(const QString &marker);
// Whether the child that hangingWithChild(`marker`) started still runs.
bool childRuns(const QString &marker);

} // namespace FakePrograms
