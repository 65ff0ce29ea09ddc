/*
 * Keeps the process-wide catalogues and the current locale name, and turns a message key into
 * text. message() takes the catalogue resolved for the current locale, looks up the key and fills
 * the placeholders, or falls back to the built-in text. The resolved catalogue is reused until the
 * locale name changes or a catalogue is added. This state has no locking, so callers must not use
 * it from several threads at once.
 */
#include "l10n/intl.h"

#include "l10n/message_lookup.h"

#include <QHash>

namespace {

// The registered catalogues, by locale name, with the verification of the
// current locale remembered until the locale changes.
struct CompositeLookup {
    // The pointers are not owned: a catalogue must outlive its registration.
    QHash<QString, const MessageLookup *> catalogues;
    // The locale name that `resolved` belongs to. A null result is remembered too, so a locale
    // without a catalogue is not searched again at each message.
    QString resolvedFor;
    const MessageLookup *resolved = nullptr;
};

CompositeLookup &composite()
{
    static CompositeLookup instance;
    return instance;
}

QString &current()
{
    static QString name = QStringLiteral("en_US");
    return name;
}

// The position of the first '-' or '_', or -1 when the name has neither.
qsizetype separatorIndex(const QString &name)
{
    const qsizetype dash = name.indexOf(u'-');
    const qsizetype underscore = name.indexOf(u'_');
    if (dash < 0)
        return underscore;
    if (underscore < 0)
        return dash;
    return std::min(dash, underscore);
}

const MessageLookup *catalogueForCurrentLocale()
{
    CompositeLookup &lookup = composite();
    if (lookup.resolvedFor != current()) {
        const auto verified = Intl::verifiedLocale(
            current(), [&lookup](const QString &name) { return lookup.catalogues.contains(name); });
        lookup.resolvedFor = current();
        lookup.resolved = verified ? lookup.catalogues.value(*verified) : nullptr;
    }
    return lookup.resolved;
}

} // namespace

namespace Intl {

QString canonicalizedLocale(const QString &name)
{
    if (name == u"C")
        return QStringLiteral("en_ISO");
    if (name.size() <= 4)
        return name;
    const qsizetype separator = separatorIndex(name);
    if (separator < 0)
        return name;
    QString rest = name.mid(separator + 1);
    // A short rest is taken as a region and upper-cased, a longer one keeps its case: "en-us"
    // gives "en_US", "zh-Hant" gives "zh_Hant".
    if (rest.size() < 4)
        rest = rest.toUpper();
    return name.left(separator) + u'_' + rest;
}

QString shortLocale(const QString &name)
{
    if (name.size() < 2)
        return name;
    const qsizetype separator = separatorIndex(name);
    if (separator >= 0)
        return name.left(separator).toLower();
    // Without a separator, three letters stay whole ("fil") and longer names are cut to two.
    return (name.size() > 3 ? name.left(2) : name).toLower();
}

std::optional<QString> verifiedLocale(const QString &name, const std::function<bool(const QString &)> &exists)
{
    // From most to least specific: "en-gb" tries "en-gb", "en_GB", "en", then "fallback".
    for (const QString &candidate : {name, canonicalizedLocale(name), shortLocale(name), QStringLiteral("fallback")}) {
        if (exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

QString currentLocale()
{
    return current();
}

void setCurrentLocale(const QString &name)
{
    current() = name;
}

bool hasCatalogue(const QString &name)
{
    return composite().catalogues.contains(name);
}

void addCatalogue(const QString &name, const MessageLookup *catalogue)
{
    composite().catalogues.insert(name, catalogue);
    // Makes the next lookup resolve again, since the new catalogue may fit the current locale
    // better than the remembered result.
    composite().resolvedFor.clear();
}

QString message(const QString &builtIn, const QString &key, const QStringList &arguments)
{
    const MessageLookup *catalogue = catalogueForCurrentLocale();
    if (!catalogue || key.isEmpty())
        return builtIn;
    const std::optional<QString> pattern = catalogue->lookup(key);
    return pattern ? fill(*pattern, arguments) : builtIn;
}

QString fill(const QString &pattern, const QStringList &arguments)
{
    // One pass, so that an argument that looks like a placeholder stays as it is.
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    QString result;
    // The end of the pattern text already dealt with. For "Hi {0}!" and "Al", open is 3 and close
    // 5, so "Hi " and "Al" are appended, copied becomes 6 and the "!" follows after the loop.
    qsizetype copied = 0;
    for (qsizetype open = pattern.indexOf(u'{'); open >= 0; open = pattern.indexOf(u'{', open + 1)) {
        qsizetype close = open + 1;
        while (close < pattern.size() && isDigit(pattern.at(close)))
            ++close;
        if (close == open + 1 || close == pattern.size() || pattern.at(close) != u'}')
            continue;
        bool valid = false;
        const qsizetype index = QStringView(pattern).sliced(open + 1, close - open - 1).toLongLong(&valid);
        // A number too large to parse or beyond the arguments leaves the placeholder as text: "{0}
        // of {2}" with two arguments keeps "{2}".
        if (!valid || index >= arguments.size())
            continue;
        result += QStringView(pattern).sliced(copied, open - copied);
        result += arguments.at(index);
        copied = close + 1;
    }
    result += QStringView(pattern).sliced(copied);
    return result;
}

} // namespace Intl
