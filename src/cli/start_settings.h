#pragma once

#include "builds/project/start_form_values.h"

#include <QCommandLineParser>
#include <QJsonObject>

// The settings a build starts with, and where each came from: an option, the
// project's .tarnix, the installed Flutter, or the default.
class LabelMap;

namespace StartSettings {

// The values a choice takes (build types, modes), in the form's order.
QStringList valuesOf(const LabelMap &map);

// The value a key of the project's .tarnix holds, as written; none without one.
std::optional<QString> projectValue(const QString &folder, const QString &key);

// Checks what the project's .tarnix and the options chose against what exists (and,
// when `values` hold the service's lists, what the service offers): a value that
// names nothing fails with the valid ones listed. Yields whether all are valid.
bool check(const QString &folder, const StartFormValues &values, const QCommandLineParser &parser);

// The resolved settings, as --json carries them under "settings".
QJsonObject json(const StartFormValues &values);
// The same, one line a setting on standard error.
void print(const StartFormValues &values);

} // namespace StartSettings
