#pragma once

#include "builds/project/start_form_values.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The app version and build number that `pubspec.yaml` gives ("1.2.3+45").
namespace PubspecFile {

// Takes the version of a pubspec's text into `values`; a version of another
// shape goes to the developer log and changes nothing. Returns why the text
// could not be read (not YAML, or no map at its root).
std::optional<QString> apply(const QByteArray &yaml, StartFormValues &values);

// The same for the `pubspec.yaml` of `folder`; nothing without one.
std::optional<QString> read(const QString &folder, StartFormValues &values);

} // namespace PubspecFile
