/*
 * Finds the catalogue that fits a locale name and registers it with Intl. initializeMessages first
 * settles on a listed name, runs its loader, then adds the catalogue unless that name is already
 * registered, so repeated calls are harmless.
 */
#include "l10n/messages_all.h"

#include "l10n/intl.h"
#include "l10n/message_lookup.h"

namespace MessagesAll {

const QHash<QString, std::function<bool()>> &deferredLibraries()
{
    static const QHash<QString, std::function<bool()>> libraries{
        {QStringLiteral("en"), [] { return true; }},
    };
    return libraries;
}

const MessageLookup *findExact(const QString &localeName)
{
    return localeName == u"en" ? &MessageLookup::english() : nullptr;
}

bool messagesExistFor(const QString &localeName)
{
    return findExact(localeName) != nullptr;
}

const MessageLookup *findGeneratedMessagesFor(const QString &localeName)
{
    const auto actual = Intl::verifiedLocale(localeName, messagesExistFor);
    // The name has passed messagesExistFor, so findExact gives a catalogue here.
    return actual ? findExact(*actual) : nullptr;
}

bool initializeMessages(const QString &localeName)
{
    // "en_GB" is not listed itself, so its short form "en" is chosen.
    const auto available =
        Intl::verifiedLocale(localeName, [](const QString &name) { return deferredLibraries().contains(name); });
    if (!available)
        return false;
    deferredLibraries().value (*available)();

    if (!Intl::hasCatalogue(*available)) {
        const QString canonical = Intl::canonicalizedLocale(*available);
        if (const MessageLookup *catalogue = findGeneratedMessagesFor(canonical)) {
            // Added under both names so that either finds it; for "en" they are equal and the
            // second call just stores the same pointer again.
            Intl::addCatalogue(*available, catalogue);
            Intl::addCatalogue(canonical, catalogue);
        }
    }
    return true;
}

} // namespace MessagesAll
