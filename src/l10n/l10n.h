#pragma once

#include <QLocale>
#include <QString>

// Every text the screens show, by message key. Each accessor carries its English
// text as the default, so it answers even before a catalogue is loaded.
class L10n {
public:
    // Registers the catalogue for `locale` (or finds none) and makes it current.
    static L10n load(const QLocale &locale);
    // "en", or "en_GB" when the locale has a region.
    static QString localeNameOf(const QLocale &locale);

#define TARNIX_MESSAGE(key, text) QString key() const;
#define TARNIX_MESSAGE_1(key, text) QString key(const QString &argument0) const;
#define TARNIX_MESSAGE_2(key, text) QString key(const QString &argument0, const QString &argument1) const;
#include "l10n/messages_en.inc"
#undef TARNIX_MESSAGE
#undef TARNIX_MESSAGE_1
#undef TARNIX_MESSAGE_2
};
