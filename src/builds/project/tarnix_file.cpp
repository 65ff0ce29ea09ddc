/*
 * Converts between the form's values and the KEY=VALUE lines of a .tarnix file. Reading decodes
 * the whole file, splits it into lines and hands each value to the function its key has in one
 * table, which decides whether to accept it. Writing first checks the ports, then builds the text
 * anew from the values and replaces the file. Menu choices are checked against what the form
 * offers, so the lists of applications and Flutter versions should be loaded before a file is
 * read.
 */
#include "builds/project/tarnix_file.h"

#include "commons/locator.h"
#include "builds/label_map.h"
#include "builds/project/form_texts.h"
#include "commons/dev_log.h"
#include "commons/utils/small_files.h"
#include "l10n/l10n.h"

#include <QHash>
#include <QStringDecoder>

namespace {

using Setting = void (*)(StartFormValues &values, const QString &value);

void applyApplicationKey(StartFormValues &values, const QString &key)
{
    // Without a loaded list the key cannot be checked, so the present choice stays and the line
    // has no effect.
    if (!values.applications())
        return;
    for (const Application &application : *values.applications()) {
        if (application.key == key)
            return values.selectApplication(application);
    }
    devWarning(QStringLiteral("Applications with key ") + key + QStringLiteral(" not found"));
    // Unlike the missing list above, an unknown key empties the field rather than leave another
    // application selected.
    values.selectApplication(std::nullopt);
}

void applyFlutterVersion(StartFormValues &values, const QString &version)
{
    if (!values.flutterVersions())
        return;
    if (values.flutterVersions()->contains(version)) {
        values.selectFlutterVersion(version);
        // Marks the file as the source only when its version was accepted.
        values.flutterVersionSource = FlutterVersionSource::tarnixFile;
        return;
    }
    devWarning(QStringLiteral("Flutter verion ") + version
               + QStringLiteral(" not found in available Flutter Versions"));
    // The empty selection also makes ProjectForm::takeFolder() look for an installed version next.
    values.selectFlutterVersion(std::nullopt);
}

const QHash<QString, Setting> &settings()
{
    // Built once, on the first call. A key must stand here even if it does nothing, or apply()
    // logs it as unknown.
    static const QHash<QString, Setting> table{
        {QStringLiteral("app-key"), applyApplicationKey},
        {QStringLiteral("build-type"),
         [](StartFormValues &values, const QString &value) {
             // Checked first because selectBuildType() stores whatever it is given; a value
             // outside the map leaves the field as it was.
             if (buildTypeMap().containsValue(value))
                 values.selectBuildType(value);
         }},
        {QStringLiteral("flutter"), applyFlutterVersion},
        {QStringLiteral("minimal-ios-version"),
         [](StartFormValues &values, const QString &value) { values.minimalIosVersion = value; }},
        {QStringLiteral("app-version"),
         [](StartFormValues &values, const QString &value) {
             // A value of the wrong shape is passed over without a log entry, and the field keeps
             // its earlier text.
             if (isAppVersion(value))
                 values.appVersion = value;
         }},
        {QStringLiteral("build-number"),
         [](StartFormValues &values, const QString &value) {
             if (parseInteger(value))
                 values.buildNumber = value;
         }},
        {QStringLiteral("mode"),
         [](StartFormValues &values, const QString &value) {
             if (modeMap().containsValue(value))
                 values.selectMode(value);
         }},
        {QStringLiteral("target"), [](StartFormValues &values, const QString &value) { values.target = value; }},
        {QStringLiteral("flavor"), [](StartFormValues &values, const QString &value) { values.flavor = value; }},
        {QStringLiteral("tunnel-port"),
         [](StartFormValues &values, const QString &value) { values.tunnelPort = value; }},
        {QStringLiteral("tunnel-host"),
         [](StartFormValues &values, const QString &value) { values.tunnelHost = value; }},
        {QStringLiteral("tunnel-remote-port"),
         [](StartFormValues &values, const QString &value) { values.tunnelRemotePort = value; }},
        // Options of the command-line client; nothing here for them.
        {QStringLiteral("no-progress"), [](StartFormValues &, const QString &) {}},
        {QStringLiteral("no-flutter-warning"), [](StartFormValues &, const QString &) {}},
    };
    return table;
}

// The file's lines, whichever of LF, CR LF and CR ends them.
QStringList linesOf(QString text)
{
    // CR LF has to go first: replacing CR alone beforehand would turn "a\r\nb" into "a\n\nb", with
    // an empty line that apply() reports.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Splitting gives at least one element, even for an empty text, so last() is valid; an empty
    // file ends up with no lines.
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast(); // the end of the last line, not a line of its own
    return lines;
}

// The decimal form of an integer text, if it holds one.
std::optional<QString> decimal(const QString &text)
{
    // Rebuilt from the number, so the file gets plain digits however they were typed. A text that
    // is no integer gives none, and textOf() then leaves its line out.
    const auto number = parseInteger(text);
    return number ? std::optional(QString::number(*number)) : std::nullopt;
}

// The line end of the file at `path` as it is: that of its first line, LF when
// it has none or there is no file.
QString lineEndOf(const QString &path)
{
    // write() needs this before it replaces the file, while the old line ends can still be read.
    const QByteArray bytes = readSmallFile(path).bytes;
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        if (bytes.at(index) == '\n')
            break;
        // Two bytes from here tell CR LF from a lone CR; at the very end of the file mid() returns
        // just the CR.
        if (bytes.at(index) == '\r')
            return bytes.mid(index, 2) == "\r\n" ? QStringLiteral("\r\n") : QStringLiteral("\r");
    }
    return QStringLiteral("\n");
}

std::optional<QString> unlessEmpty(const QString &text)
{
    // None drops the line from the file, so that reading it back leaves the field alone instead of
    // emptying it.
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

namespace TarnixFile {

void apply(const QString &text, StartFormValues &values)
{
    // Lines take effect in file order, so of two accepted lines with one key the later wins.
    for (const QString &line : linesOf(text)) {
        const QStringList parts = line.split(u'=');
        // Exactly one "=" is allowed: "flavor=a=b" splits into three parts and is skipped, while
        // "flavor=" has two and sets an empty flavor.
        if (parts.size() != 2) {
            devWarning(QStringLiteral("Error: \"%1\" should be KEY=VALUE").arg(line));
            continue;
        }
        const QString key = parts.first().trimmed();
        // Catches a commented-out setting: "# mode=debug" has two parts, with "# mode" as its key.
        if (key.isEmpty() || key.startsWith(u'#'))
            continue;
        // An unknown key gives a null function pointer, hence the check before the call.
        const Setting setting = settings().value(key);
        if (setting)
            setting(values, parts.last().trimmed());
        else
            devWarning(QStringLiteral("Warning: unknown option '") + key + QStringLiteral("' in .tarnix"));
    }
}

QString textOf(const StartFormValues &values)
{
    // The order here is the order in the file. Build type and mode have no emptiness check and are
    // written each time. The Flutter line takes the field's text, so a typed version that is not
    // offered is kept too. Comments and unknown keys of an earlier file are not carried over.
    const std::pair<const char *, std::optional<QString>> lines[]{
        {"app-key", values.selectedApplication() ? std::optional(values.selectedApplication()->key) : std::nullopt},
        {"build-type", values.selectedBuildType()},
        {"flutter", unlessEmpty(values.flutterVersionText())},
        {"minimal-ios-version", unlessEmpty(values.minimalIosVersion)},
        {"app-version", unlessEmpty(values.appVersion)},
        {"build-number", decimal(values.buildNumber)},
        {"mode", values.selectedMode()},
        {"target", unlessEmpty(values.target)},
        {"flavor", unlessEmpty(values.flavor)},
        {"tunnel-port", decimal(values.tunnelPort)},
        {"tunnel-host", unlessEmpty(values.tunnelHost)},
        {"tunnel-remote-port", decimal(values.tunnelRemotePort)},
    };
    QString text;
    for (const auto &[key, value] : lines) {
        if (value)
            text += QString::fromLatin1(key) + u'=' + *value + u'\n';
    }
    return text;
}

std::optional<QString> saveProblem(const StartFormValues &values)
{
    const L10n &l10n = locator().get<L10n>();
    const std::pair<QString, QString> ports[]{
        {l10n.buildsStartFormTunnelPortLabel(), values.tunnelPort},
        {l10n.buildsStartFormTunnelRemotePortLabel(), values.tunnelRemotePort},
    };
    for (const auto &[label, text] : ports) {
        // An empty port is fine and gets no line. Without this check "70000" would be written as
        // it is, since decimal() knows no port range, and "abc" would vanish without a message.
        if (!text.trimmed().isEmpty() && !parsePort(text))
            return label + QStringLiteral(": ") + l10n.buildsStartFormPortValidator();
    }
    return std::nullopt;
}

std::optional<QString> read(const QString &path, StartFormValues &values)
{
    const SmallFileContent content = readSmallFile(path);
    if (!content.error.isEmpty())
        return content.error;
    // Stateless treats the bytes as the complete text, so a character cut off at the end counts as
    // an error instead of waiting for more input.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in this conversion to QString, so hasError() has to be asked
    // afterwards.
    const QString text = decoder(content.bytes);
    if (decoder.hasError())
        return QStringLiteral("%1 is not UTF-8 text").arg(path);
    // Reached only with a fully decoded text; a file that fails earlier changes none of the
    // values.
    apply(text, values);
    return std::nullopt;
}

std::optional<QString> write(const QString &path, const StartFormValues &values)
{
    // Refused before the disk is touched, so the existing file stays as it was.
    if (const auto problem = saveProblem(values))
        return problem;
    // Written back in the line ends it had, so that an editor or git on Windows sees no change.
    const QString error = replaceFile(path, textOf(values).replace(u'\n', lineEndOf(path)).toUtf8());
    return error.isEmpty() ? std::nullopt : std::optional(error);
}

} // namespace TarnixFile
