#pragma once

#include <QByteArray>
#include <QString>

// A process of this test program that sees an empty mount table, as in a chroot
// or some containers, where nothing tells which disk holds a folder. Each system
// has its own source, chosen at build time.
namespace HiddenMountTable {

// Why such a process cannot be made here, or empty when it can.
QString unavailable();

struct Run {
    int exitCode = -1;
    QByteArray output;
};

// Runs the test function `function` of this program (with its data rows) in such a process.
Run runTestFunction(const QString &function);

} // namespace HiddenMountTable
