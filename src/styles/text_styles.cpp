/*
 * Writes a text style as style-sheet declarations; `lineHeight` goes into neither form.
 */
#include "styles/text_styles.h"

QString TextStyle::fontStyleSheet() const
{
    // `formLabel`, for example, gives "font-size: 15px; font-weight: 300;".
    return QStringLiteral("font-size: %1px; font-weight: %2;").arg(pixelSize).arg(int(weight));
}

QString TextStyle::styleSheet() const
{
    return fontStyleSheet() + QStringLiteral(" color: %1;").arg(Colors::css(color))
           + (underline ? QStringLiteral(" text-decoration: underline;") : QString());
}
