/*
 * Rewrites control characters as visible escapes, so that printed text cannot steer the terminal:
 * newline and tab pass through, while an escape character (0x1b) comes out as the four characters
 * \x1b.
 */
#include "cli/safe_text.h"

namespace {

bool isControl(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7f && unit <= 0x9f);
}

} // namespace

QString safeText(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t unit = text.at(index).unicode();
        if (!isControl(unit) || unit == u'\n' || unit == u'\t') {
            safe += QChar(unit);
        } else if (unit == u'\r') {
            // Dropped before a newline or at the very end; elsewhere, as in "ab\rc", it would let
            // later text overwrite the line, so it is spelled out.
            const bool endsLine = index + 1 == text.size() || text.at(index + 1) == u'\n';
            if (!endsLine)
                safe += QStringLiteral("\\r");
        } else {
            safe += QStringLiteral("\\x%1").arg(unsigned(unit), 2, 16, QChar(u'0'));
        }
    }
    return safe;
}
