// The update feed, and the decision the splash screen takes from its items.
#include "fuzz_input.h"

#include "app/update_check.h"

#include <QDir>
#include <QSettings>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QSettings preferences(QDir::temp().filePath(QStringLiteral("tarnix-fuzz-appcast.ini")),
                                 QSettings::IniFormat);
    static const UpdateCheck check(preferences, {QStringLiteral("linux"), QStringLiteral("12")},
                                   QStringLiteral("1.0.4"), false);
    const QList<AppcastItem> items = parseAppcast(textOf(data, size));
    check.decide(items);
    return 0;
}
