#include "styles/colors.h"

#include <algorithm>

namespace Colors {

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
    const QColor hsl = accent.toHsl();
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), std::clamp(hsl.lightnessF() + 0.1f, 0.0f, 1.0f),
                            hsl.alphaF());
}

} // namespace Colors
