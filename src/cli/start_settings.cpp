/*
 * Reads single keys of a project's .tarnix, checks the chosen build type, mode and Flutter
 * version, and renders the resolved settings as JSON or as lines on standard error. check()
 * prefers an option to the project's key and stops at the first wrong value. print() takes its
 * values from json(), so the two cannot disagree. Nothing is kept between calls.
 */
#include "cli/start_settings.h"

#include "builds/label_map.h"
#include "cli/console.h"
#include "commons/locator.h"
#include "l10n/l10n.h"

#include <QFile>

namespace {

// Bounds what is read of a settings file of a few lines.
constexpr qint64 projectFileLimit = 64 * 1024;

// Where the Flutter version came from, as a code.
QString flutterSource(const StartFormValues &values)
{
    if (!values.flutterVersionSource)
        return QStringLiteral("option");
    switch (*values.flutterVersionSource) {
    case FlutterVersionSource::tarnixFile:
        return QStringLiteral("tarnix-file");
    case FlutterVersionSource::fvm:
        return QStringLiteral("fvm");
    case FlutterVersionSource::regularFlutter:
        return QStringLiteral("installed-flutter");
    case FlutterVersionSource::lastAvailableVersion:
        return QStringLiteral("default");
    }
    // The switch has no default: a new source needs its own case above, since reaching this line
    // is undefined behaviour.
    Q_UNREACHABLE();
}

// Whether `value`, chosen by `origin`, is one of `valid`; says which are when not.
bool named(const QString &origin, const QString &value, const QStringList &valid)
{
    // The match is exact, case included. check() lowercases an option's value beforehand and
    // passes a project's value as written.
    if (valid.contains(value))
        return true;
    Console::error(locator().get<L10n>().cliUnknownValue(origin, valid.join(QStringLiteral(", "))));
    return false;
}

} // namespace

namespace StartSettings {

QStringList valuesOf(const LabelMap &map)
{
    QStringList values;
    for (const LabelMap::Entry &entry : map.entries())
        values.append(entry.value);
    return values;
}

std::optional<QString> projectValue(const QString &folder, const QString &key)
{
    QFile file(folder + QStringLiteral("/.tarnix"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A key that stands beyond the limit is not found.
    QString text = QString::fromUtf8(file.read(projectFileLimit));
    // The pairs go first: replacing single carriage returns first would make two line feeds of
    // each pair.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    std::optional<QString> found;
    for (const QString &line : text.split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        // Only the first equals sign splits: "flutter = a=b" gives the key "flutter" and the value
        // "a=b". A line without one, or with nothing before it, is skipped. "mode=" yields an
        // empty value, which is not the same as none.
        if (equals > 0 && line.left(equals).trimmed() == key)
            found = line.mid(equals + 1).trimmed(); // the last line wins, as when the file is applied
    }
    return found;
}

bool check(const QString &folder, const StartFormValues &values, const QCommandLineParser &parser)
{
    // Each pair holds what an error message quotes, then the value to compare.
    const auto fromProject = [&folder](const QString &key) {
        const std::optional<QString> value = projectValue(folder, key);
        return value ? std::optional(QPair(QStringLiteral(".tarnix %1=%2").arg(key, *value), *value)) : std::nullopt;
    };
    // "--mode Release" is quoted as typed but compared as "release".
    const auto fromOption = [&parser](const QString &name) {
        return parser.isSet(name) ? std::optional(
                   QPair(QStringLiteral("--%1 %2").arg(name, parser.value(name)), parser.value(name).toLower()))
                                  : std::nullopt;
    };
    // An option that is set hides the project's key entirely, so a wrong value in the file does
    // not matter then.
    const auto chosen = [&](const QString &option, const QString &key) {
        const auto given = fromOption(option);
        return given ? given : fromProject(key);
    };
    // A type chosen in neither place passes unchecked, and so does the mode below.
    if (const auto type = chosen(QStringLiteral("type"), QStringLiteral("build-type"));
        type && !named(type->first, type->second, valuesOf(buildTypeMap())))
        return false;
    if (const auto mode = chosen(QStringLiteral("mode"), QStringLiteral("mode"));
        mode && !named(mode->first, mode->second, valuesOf(modeMap())))
        return false;
    const std::optional<QStringList> &offered = values.flutterVersions();
    if (!offered)
        return true; // not known here: the service checks it at the start
    if (const auto flutter = chosen(QStringLiteral("flutter"), QStringLiteral("flutter")))
        return named(flutter->first, flutter->second, *offered);
    // Neither an option nor the project chose the version, so the message names its source
    // instead, as in "3.0.0 (default)".
    const std::optional<QString> &version = values.selectedFlutterVersion();
    if (version && !offered->contains(*version)) {
        // The lookup has already failed here, so named() prints the valid versions and yields
        // false.
        return named(QStringLiteral("%1 (%2)").arg(*version, flutterSource(values)), *version, *offered);
    }
    return true;
}

QJsonObject json(const StartFormValues &values)
{
    QJsonObject object{{"build_type", values.selectedBuildType()},
                       {"mode", values.selectedMode()},
                       {"flutter_version_source", flutterSource(values)}};
    // A version or application that is not set is left out of the object, not written as null.
    if (values.selectedFlutterVersion())
        object.insert(QStringLiteral("flutter_version"), *values.selectedFlutterVersion());
    if (values.selectedApplication())
        object.insert(QStringLiteral("application"), values.selectedApplication()->key);
    // The list points into `values` and copies no text, so it must not outlive them.
    const QList<std::pair<const char *, const QString *>> texts{{"app_version", &values.appVersion},
                                                                {"build_number", &values.buildNumber},
                                                                {"flavor", &values.flavor},
                                                                {"target", &values.target},
                                                                {"minimal_ios_version", &values.minimalIosVersion}};
    for (const auto &[name, text] : texts) {
        if (!text->isEmpty())
            object.insert(QLatin1String(name), *text);
    }
    return object;
}

void print(const StartFormValues &values)
{
    const QJsonObject settings = json(values);
    const L10n &l10n = locator().get<L10n>();
    // The question mark stands for a version that json() left out.
    Console::error(l10n.cliResolvedFlutter(settings.value(u"flutter_version").toString(QStringLiteral("?")),
                                           settings.value(u"flutter_version_source").toString()));
    Console::error(
        l10n.cliResolvedSettings(settings.value(u"build_type").toString(), settings.value(u"mode").toString()));
}

} // namespace StartSettings
