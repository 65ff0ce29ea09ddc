#include "commons/platform/cmd_rules.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// cmd reads no more of a command line than this.
constexpr qsizetype cmdLineLimit = 8191;

// One word for cmd: plain words as they are, others in quotes, which keep spaces
// and & | < > ^ ( ) from cmd once cmdWordRefusal has let the word through.
QString quotedForCmd(const QString &word)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9_.:\\/=+-]+$)"));
    return plain.match(word).hasMatch() ? word : u'"' + word + u'"';
}

} // namespace

std::optional<QString> cmdWordRefusal(const QString &word)
{
    for (const QChar character : word) {
        if (character == u'%' || character == u'!' || character == u'"')
            return QStringLiteral("%1 holds %2, which cmd would not pass on as written").arg(word, character);
        if (character == u'\r' || character == u'\n' || character == u'\0')
            return QStringLiteral("%1 holds a line break or a null character, which would end cmd's command")
                .arg(QString(word).replace(u'\r', u' ').replace(u'\n', u' ').remove(u'\0'));
    }
    if (word.endsWith(u'\\'))
        return QStringLiteral("%1 ends in a backslash, which would join it to the next word").arg(word);
    return std::nullopt;
}

CmdCommandLine cmdCommandLine(const QString &script, const QStringList &arguments)
{
    for (const QString &word : QStringList{script} + arguments) {
        if (const std::optional<QString> refusal = cmdWordRefusal(word))
            return {.arguments = {}, .refusal = QStringLiteral("Cannot run %1 through cmd: %2").arg(script, *refusal)};
    }
    QStringList words{u'"' + script + u'"'};
    for (const QString &argument : arguments)
        words.append(quotedForCmd(argument));
    // /d: no AutoRun commands; /v:off: no !VARIABLE! expansion whatever the
    // registry says; /s: cmd drops the outer quotes and runs the rest as written.
    const QString line = QStringLiteral("/d /v:off /s /c \"%1\"").arg(words.join(u' '));
    if (line.size() > cmdLineLimit)
        return {.arguments = {},
                .refusal =
                    QStringLiteral("Cannot run %1 through cmd: its command line is longer than cmd's %2 characters")
                        .arg(script)
                        .arg(cmdLineLimit)};
    return {.arguments = line, .refusal = {}};
}

bool isBatchFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"bat" || suffix == u"cmd";
}

ProgramOnPath directProgram(const QString &name, const QString &found)
{
    if (found.isEmpty())
        return {.program = name, .refusal = {}};
    if (QFileInfo(found).suffix().toLower() == u"exe")
        return {.program = found, .refusal = {}};
    return {.program = {},
            .refusal = QStringLiteral("Only %1.exe is run; the %1 found on the PATH is %2").arg(name, found)};
}
