/*
 * Defines the text looks as compile-time constants, with two ways to turn one into style-sheet
 * text. The theme uses them in three ways: whole, as rules that a label picks by name; the font
 * part only, for buttons and inputs, whose colours it sets separately; and the pixel size of
 * `tableCell` for the application's default font.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "styles/colors.h"

// A named text look: size in logical pixels, weight, colour and line height.
struct TextStyle {
    int pixelSize;
    // Written to the style sheet as its number, for example 300 for `Light` and 600 for
    // `DemiBold`.
    QFont::Weight weight;
    QColor color;
    double lineHeight = 0; // a multiple of the size; 0 keeps the font's own
    bool underline = false;

    // The same look as style-sheet declarations, for the theme.
    QString fontStyleSheet() const;
    // The font part followed by the colour and, if set, the underline.
    QString styleSheet() const;
};

namespace TextStyles {

inline constexpr TextStyle screenTitle{50, QFont::Medium, Colors::text, 1.1};
inline constexpr TextStyle textLoginSubTitle{20, QFont::Light, Colors::secondaryText, 1.6};
inline constexpr TextStyle sectionTitle{35, QFont::DemiBold, Colors::white, 1.44};
inline constexpr TextStyle sectionSubtitle{18, QFont::Light, Colors::white};
// The line height of 0 is spelled out so that `true` lands on `underline`.
inline constexpr TextStyle subTitleTextStyleClickable{18, QFont::Light, Colors::accent, 0, true};
inline constexpr TextStyle textMessageClickable{14, QFont::Light, Colors::accent, 0, true};
inline constexpr TextStyle textEmptyListMessageClickable{30, QFont::Light, Colors::accent};
inline constexpr TextStyle textPlaceholderStyle{17, QFont::Light, Colors::secondaryText};
inline constexpr TextStyle formLabel{15, QFont::Light, Colors::text};
inline constexpr TextStyle navigationItem{17, QFont::DemiBold, Colors::white};
inline constexpr TextStyle bottomStrip{13, QFont::Normal, Colors::white};

// Theme text roles.
inline constexpr TextStyle displayLarge{40, QFont::DemiBold, Colors::white, 1.44};
// The uneven ratios come to whole pixels: 18 x 1.1667 and 16 x 1.3125 both give about 21.
inline constexpr TextStyle displayMedium{18, QFont::Bold, Colors::white, 1.1667};
inline constexpr TextStyle displaySmall{16, QFont::Bold, Colors::white, 1.3125};
inline constexpr TextStyle titleMedium{15, QFont::Light, Colors::text, 1.4667};
inline constexpr TextStyle bodyLarge{13, QFont::Bold, Colors::text, 1.6154};
inline constexpr TextStyle bodyMedium{12, QFont::Light, Colors::text, 1.75};
inline constexpr TextStyle labelLarge{15, QFont::DemiBold, Colors::windowBackground, 1.2};
inline constexpr TextStyle tableCell{14, QFont::Normal, Colors::white};
inline constexpr TextStyle tableHeading{16, QFont::Normal, Colors::white};
inline constexpr TextStyle primaryButton{15, QFont::Bold, Colors::white};
inline constexpr TextStyle textButton{13, QFont::Light, Colors::white};
inline constexpr TextStyle inputLabel{13, QFont::Light, Colors::text};
// The theme gives inputs this size and weight, but not this colour.
inline constexpr TextStyle inputHint{14, QFont::Light, Colors::hint};
inline constexpr TextStyle inputError{13, QFont::Normal, Colors::formError};

} // namespace TextStyles

// The typeface of every text of the client.
inline const QString fontFamily = QStringLiteral("Inter Tight");
