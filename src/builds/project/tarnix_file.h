#pragma once

#include "builds/project/start_form_values.h"

#include <QString>

#include <optional>

// The project's own settings file `.tarnix`: one KEY=VALUE line per setting.
namespace TarnixFile {

// Applies every line of the file's text to `values`, in file order; malformed
// lines, unknown keys and values the form cannot take go to the developer log.
void apply(const QString &text, StartFormValues &values);

// The whole file for `values`: the settings the form holds, in a fixed order.
QString textOf(const StartFormValues &values);

// Why `values` cannot be saved (a tunnel port that is not a port), if they cannot.
std::optional<QString> saveProblem(const StartFormValues &values);

// Read and write the file at `path`; each returns the reason of a failure.
std::optional<QString> read(const QString &path, StartFormValues &values);
std::optional<QString> write(const QString &path, const StartFormValues &values);

} // namespace TarnixFile
