#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoroTask>

// Lists what a build of `folder` would upload, as packing takes it, and sends
// nothing: every entry of the archive, each top-level entry left out with the rule
// that left it out, links leading out of the project with their targets, files that
// look like secrets, and the total size; the JSON carries the resolved `settings`
// too. Yields the exit code.
QCoro::Task<int> printDryRun(QString folder, bool json, QJsonObject settings);
