/*
 * Makes a locale current for message lookups and defines the L10n accessors by expanding the
 * message list with the macros below. An accessor hands its English text and its own name, as the
 * key, to Intl::message, so an L10n object holds no texts and its answers follow the current
 * locale.
 */
#include "l10n/l10n.h"

#include "app_version.h"
#include "l10n/intl.h"
#include "l10n/messages_all.h"

L10n L10n::load(const QLocale &locale)
{
    const QString canonical = Intl::canonicalizedLocale(localeNameOf(locale));
    // The result is not needed: without a catalogue the locale still becomes current and the
    // accessors answer in English.
    MessagesAll::initializeMessages(canonical);
    Intl::setCurrentLocale(canonical);
    return L10n();
}

QString L10n::localeNameOf(const QLocale &locale)
{
    const QString language = QLocale::languageToCode(locale.language());
    if (locale.territory() == QLocale::AnyTerritory)
        return language;
    return language + u'_' + QLocale::territoryToCode(locale.territory());
}

#define TARNIX_MESSAGE(key, text) \
    QString L10n::key() const \
    { \
        return Intl::message(QStringLiteral(text), QStringLiteral(#key)); \
    }
// The English text is filled first because Intl::message returns it untouched; the arguments go
// along again for the catalogue's own pattern.
#define TARNIX_MESSAGE_1(key, text) \
    QString L10n::key(const QString &argument0) const \
    { \
        const QStringList arguments{argument0}; \
        return Intl::message(Intl::fill(QStringLiteral(text), arguments), QStringLiteral(#key), arguments); \
    }
#define TARNIX_MESSAGE_2(key, text) \
    QString L10n::key(const QString &argument0, const QString &argument1) const \
    { \
        const QStringList arguments{argument0, argument1}; \
        return Intl::message(Intl::fill(QStringLiteral(text), arguments), QStringLiteral(#key), arguments); \
    }
#include "l10n/messages_en.inc"
