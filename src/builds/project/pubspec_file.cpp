/*
 * Finds the version entry in a pubspec's YAML and splits it at "+" into app version and build
 * number. An error is returned only when the text cannot be read as a YAML map; a missing or
 * misshapen version leaves the caller without one.
 */
#include "builds/project/pubspec_file.h"

#include "builds/project/form_texts.h"
#include "commons/dev_log.h"
#include "commons/utils/small_files.h"

#include <yaml-cpp/yaml.h>

#include <utility>

namespace {

// A scalar that YAML reads as text: quoted, tagged as a string, or plain and
// not a number.
std::optional<QString> textOf(const YAML::Node &node)
{
    if (!node.IsScalar())
        return std::nullopt;
    // yaml-cpp tags a plain scalar "?" and a quoted one "!". So an unquoted 1.2 is a number and
    // gives none, while "1.2" in quotes and a plain 1.0.0+1 are text.
    const bool plain = node.Tag() == "?";
    double number = 0;
    if (node.Tag() == "tag:yaml.org,2002:str" || node.Tag() == "!"
        || (plain && !YAML::convert<double>::decode(node, number)))
        return QString::fromStdString(node.Scalar());
    return std::nullopt;
}

void applyVersion(const QString &version, StartFormValues &values)
{
    const QStringList parts = version.split(u'+');
    if (parts.size() != 2) {
        devWarning(QStringLiteral("Error: version \"%1\" in pubspec.yaml should be of the shape 1.0.0+1").arg(version));
        return;
    }
    // The halves are judged apart: "1.2+45" keeps the old app version but still sets build number
    // 45.
    if (isAppVersion(parts.first()))
        values.appVersion = parts.first();
    if (parseInteger(parts.last()))
        values.buildNumber = parts.last();
}

} // namespace

namespace PubspecFile {

std::optional<QString> apply(const QByteArray &yaml, StartFormValues &values)
{
    YAML::Node root;
    try {
        // yaml-cpp reports malformed text by throwing; caught here, it becomes the returned
        // message.
        root = YAML::Load(yaml.toStdString());
    } catch (const YAML::Exception &exception) {
        return QString::fromStdString(exception.what());
    }
    if (!root.IsMap())
        return QStringLiteral("its root is not a map");
    // The const lookup gives a node that tests false for a missing key and leaves the map as it
    // is.
    const YAML::Node version = std::as_const(root)["version"];
    if (!version || version.IsNull()) {
        devWarning(QStringLiteral("Error: No version found in pubspec.yaml"));
        return std::nullopt;
    }
    if (const auto text = textOf(version))
        applyVersion(*text, values);
    return std::nullopt;
}

std::optional<QString> read(const QString &folder, StartFormValues &values)
{
    const QString path = folder + QStringLiteral("/pubspec.yaml");
    if (!fileEntryExists(path))
        return std::nullopt;
    const SmallFileContent content = readSmallFile(path);
    if (!content.error.isEmpty())
        return content.error;
    return apply(content.bytes, values);
}

} // namespace PubspecFile
