/*
 * Turns colours into style-sheet text and supplies those that are computed or chosen by name.
 */
#include "styles/colors.h"

#include <algorithm>

namespace Colors {

// Alpha is written as 0 to 255, like the other parts: `accent` gives "rgba(1, 120, 255, 255)".
QString css(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QColor disabledPrimary()
{
    // The accent's lightness is about 0.50, so the result has about 0.60; the clamp would keep a
    // very light accent within the range `fromHslF` takes.
    const QColor hsl = accent.toHsl();
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), std::clamp(hsl.lightnessF() + 0.1f, 0.0f, 1.0f),
                            hsl.alphaF());
}

QColor primary(PrimaryShade shade)
{
    switch (shade) {
    case PrimaryShade::green:
        return QColor(0x4C, 0xAF, 0x50);
    case PrimaryShade::red:
        return QColor(0xF4, 0x43, 0x36);
    case PrimaryShade::orange:
        return QColor(0xFF, 0x98, 0x00);
    case PrimaryShade::blue:
        return QColor(0x21, 0x96, 0xF3);
    case PrimaryShade::pink:
        return QColor(0xE9, 0x1E, 0x63);
    case PrimaryShade::purple:
        return QColor(0x9C, 0x27, 0xB0);
    }
    // A new shade needs its own case, as reaching this line is undefined behaviour.
    Q_UNREACHABLE();
}

} // namespace Colors
