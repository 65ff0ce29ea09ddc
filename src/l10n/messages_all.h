#pragma once

#include <QHash>
#include <QString>

#include <functional>

class MessageLookup;

// Which locales have a catalogue, and their registration with the message lookup.
namespace MessagesAll {

// Locale names with a catalogue, each with its loader (all compiled in, so each
// loader is ready at once).
const QHash<QString, std::function<bool()>> &deferredLibraries();

// The catalogue for exactly `localeName`, or null.
const MessageLookup *findExact(const QString &localeName);
bool messagesExistFor(const QString &localeName);
// The catalogue for `localeName` after falling back through its canonical and short forms.
const MessageLookup *findGeneratedMessagesFor(const QString &localeName);

// Registers the catalogue for `localeName` or one of its fallbacks; false when none has one.
bool initializeMessages(const QString &localeName);

} // namespace MessagesAll
