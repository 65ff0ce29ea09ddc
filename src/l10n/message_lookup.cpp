/*
 * Holds one locale's texts in a hash and builds the English catalogue by expanding the message
 * list into key and text pairs.
 */
#include "l10n/message_lookup.h"

#include "app_version.h"

MessageLookup::MessageLookup(QString localeName, QHash<QString, QString> messages)
    : m_localeName(std::move(localeName))
    , m_messages(std::move(messages))
{
}

std::optional<QString> MessageLookup::lookup(const QString &key) const
{
    // A missing key gives no value, which differs from a key whose text is empty.
    const auto found = m_messages.constFind(key);
    if (found == m_messages.constEnd())
        return std::nullopt;
    return *found;
}

const MessageLookup &MessageLookup::english()
{
#define TARNIX_MESSAGE(key, text) {QStringLiteral(#key), QStringLiteral(text)},
#define TARNIX_MESSAGE_1 TARNIX_MESSAGE
#define TARNIX_MESSAGE_2 TARNIX_MESSAGE
    // Static, so references to it stay valid after registration.
    static const MessageLookup catalogue(QStringLiteral("en"), {
#include "l10n/messages_en.inc"
                                                               });
#undef TARNIX_MESSAGE
#undef TARNIX_MESSAGE_1
#undef TARNIX_MESSAGE_2
    return catalogue;
}
