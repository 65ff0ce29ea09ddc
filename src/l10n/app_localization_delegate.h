#pragma once

#include "l10n/l10n.h"

#include <QList>
#include <QLocale>

// The loader the application root lists first among its localisations.
class AppLocalizationDelegate {
public:
    static QList<QLocale> supportedLocales();

    // Compares language codes, with deprecated codes ("iw", "in", ...) replaced first.
    bool isSupported(const QString &languageCode) const;
    L10n load(const QLocale &locale) const { return L10n::load(locale); }
    // Texts are loaded once per locale.
    bool shouldReload() const { return false; }
};
