#pragma once

#include <QStringList>

#include <QCoroTask>

// Runs `tarnix` with its arguments (the program's name first); yields the exit code.
QCoro::Task<int> runTarnix(QStringList arguments);
