/*
 * Compares languages only and returns the system locale itself, so de_AT keeps its Austrian
 * formats when the list has just de.
 */
#include "app/locale_resolution.h"

QLocale resolveLocale(const QLocale &system, const QList<QLocale> &supported)
{
    const QString language = QLocale::languageToCode(system.language());
    for (const QLocale &candidate : supported) {
        if (QLocale::languageToCode(candidate.language()) == language)
            return system;
    }
    return QLocale(QLocale::English);
}
