#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MessageLookup;

// Locale names and message lookup for the current locale.
namespace Intl {

// "C" becomes "en_ISO"; "en-us" becomes "en_US"; short names stay as they are.
QString canonicalizedLocale(const QString &name);
// The language part in lower case: "en_GB" and "en-us" give "en", "invalid" gives "in".
QString shortLocale(const QString &name);
// The first of the name, its canonical form, its short form and "fallback" that
// passes `exists`; none when nothing passes.
std::optional<QString> verifiedLocale(const QString &name, const std::function<bool(const QString &)> &exists);

// The locale that lookups use; "en_US" until a catalogue is loaded.
QString currentLocale();
void setCurrentLocale(const QString &name);

// Registers `catalogue` under `name` in the process-wide lookup.
bool hasCatalogue(const QString &name);
void addCatalogue(const QString &name, const MessageLookup *catalogue);

// The current locale's text for `key` with `arguments` filled in, or `builtIn`
// (already filled) when there is no catalogue or no entry.
QString message(const QString &builtIn, const QString &key, const QStringList &arguments = {});

// `pattern` with {0}, {1}, ... replaced by `arguments` in order.
QString fill(const QString &pattern, const QStringList &arguments);

} // namespace Intl
