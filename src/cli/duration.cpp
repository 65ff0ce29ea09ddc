/*
 * Checks the whole text against one pattern, then adds up its parts: "1h30m" gives 3600 + 1800 =
 * 5400 seconds.
 */
#include "cli/duration.h"

#include <QRegularExpression>

namespace {

constexpr std::chrono::seconds longest = std::chrono::hours(24 * 7);

} // namespace

std::optional<std::chrono::seconds> parseDuration(const QString &text)
{
    // At most seven digits a part, so even 9999999 hours in seconds fits in 64 bits.
    static const QRegularExpression whole(QStringLiteral("^(\\d{1,7}[hms]?)+$"));
    static const QRegularExpression part(QStringLiteral("(\\d{1,7})([hms]?)"));
    const QString trimmed = text.trimmed().toLower();
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    std::chrono::seconds total{0};
    bool bare = false;
    for (const QRegularExpressionMatch &match : part.globalMatch(trimmed)) {
        // A number without a unit is seconds, and only alone.
        if (bare)
            return std::nullopt;
        const qint64 amount = match.captured(1).toLongLong();
        const QString unit = match.captured(2);
        bare = unit.isEmpty();
        total += std::chrono::seconds(amount * (unit == u"h" ? 3600 : unit == u"m" ? 60 : 1));
        // Tested after each part, so the sum never grows far past the limit. Exactly a week,
        // 604800 seconds, is accepted.
        if (total > longest)
            return std::nullopt;
    }
    if (total.count() == 0)
        return std::nullopt;
    return total;
}
