/*
 * Turns the lines of an ignore file into substring patterns and looks up which of them a top-level
 * name contains. Reading hands the text to the parser, which sorts the lines into directory and
 * file patterns and keeps their order. The fixed patterns are appended to a copy, so when both
 * match, the project's own line is the one returned.
 */
#include "builds/archive/ignore_rules.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Points into `patterns`, so the result holds only while that list lives unchanged.
const IgnorePattern *firstContainedIn(const QString &name, const QList<IgnorePattern> &patterns)
{
    for (const IgnorePattern &pattern : patterns) {
        if (name.contains(pattern.pattern))
            return &pattern;
    }
    return nullptr;
}

QList<IgnorePattern> fixedPatterns(std::initializer_list<const char *> texts)
{
    QList<IgnorePattern> patterns;
    for (const char *text : texts)
        patterns.append({QString::fromLatin1(text), 0, {}});
    return patterns;
}

} // namespace

IgnoreRules IgnoreRules::parse(const QString &content)
{
    // CR LF comes first in the alternation: split as CR and then LF, it would give an extra empty
    // line and shift the numbers after it.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    IgnoreRules rules;
    const QStringList lines = content.split(lineEnd);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString &line = lines.at(index);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const int lineNumber = int(index) + 1;
        // A folder written the Windows way, "assets\", is the same pattern.
        if (line.endsWith(u'/') || line.endsWith(u'\\'))
            rules.directoryPatterns.append({line.chopped(1), lineNumber, line});
        // Not an "else": "assets/" also reaches this test and becomes the file pattern "assets/".
        // The min keeps a lone "*" from being chopped by more than its length.
        if (line.endsWith(u'*'))
            rules.directoryPatterns.append({line.chopped(std::min<qsizetype>(2, line.size())), lineNumber, line});
        else
            rules.filePatterns.append({line, lineNumber, line});
    }
    return rules;
}

IgnoreRules IgnoreRules::read(const QString &folder)
{
    QFile file(QDir(folder).filePath(fileName()));
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        // The failure travels in `error`, with no patterns beside it.
        IgnoreRules unreadable;
        unreadable.error = QStringLiteral("Could not read %1: %2").arg(fileName(), file.errorString());
        return unreadable;
    }
    return parse(QString::fromUtf8(file.readAll()));
}

IgnoreRules IgnoreRules::withFixedPatterns() const
{
    IgnoreRules rules = *this;
    rules.directoryPatterns +=
        fixedPatterns({"build", "windows", "linux", ".dart_tool", ".pub-cache", ".pub", ".git", ".gradle"});
    rules.filePatterns += fixedPatterns({"source.zip", ".app.zip", "tarnix.patch"});
    return rules;
}

const IgnorePattern *IgnoreRules::directoryRuleFor(const QString &name) const
{
    return firstContainedIn(name, directoryPatterns);
}

const IgnorePattern *IgnoreRules::fileRuleFor(const QString &name) const
{
    return firstContainedIn(name, filePatterns);
}
