/*
 * Answers whether a language is supported by passing both the asked code and each supported
 * locale's code through one replacement table before comparing them.
 */
#include "l10n/app_localization_delegate.h"

#include <QHash>

namespace {

// Matching is case-sensitive: "iw" gives "he", while "IW" or a code outside the table comes back
// unchanged.
QString currentLanguageCode(const QString &code)
{
    static const QHash<QString, QString> replaced{
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")}, {QStringLiteral("tl"), QStringLiteral("fil")},
        {QStringLiteral("sh"), QStringLiteral("sr")}, {QStringLiteral("no"), QStringLiteral("nb")},
    };
    return replaced.value(code, code);
}

} // namespace

QList<QLocale> AppLocalizationDelegate::supportedLocales()
{
    return {QLocale(QLocale::English)};
}

bool AppLocalizationDelegate::isSupported(const QString &languageCode) const
{
    const QString wanted = currentLanguageCode(languageCode);
    for (const QLocale &supported : supportedLocales()) {
        // Whole codes are compared, so with English listed "en" matches and "en_US" does not.
        if (currentLanguageCode(QLocale::languageToCode(supported.language())) == wanted)
            return true;
    }
    return false;
}
