#pragma once

#include "styles/primary_shade.h"

#include <QColor>
#include <QString>

// The client's colours; every screen takes its colours from here.
namespace Colors {

inline constexpr QColor white{0xFF, 0xFF, 0xFF};
inline constexpr QColor accent{0x01, 0x78, 0xFF};
inline constexpr QColor windowBackground{0x0E, 0x0E, 0x0E};
inline constexpr QColor text{0xEC, 0xEC, 0xEC};
inline constexpr QColor secondaryText{0xEC, 0xEC, 0xEC, 0x80};
inline constexpr QColor formError{0xCF, 0x57, 0x58};
inline constexpr QColor schemeError{0xE3, 0x26, 0x36};
inline constexpr QColor panel{0xFF, 0xFF, 0xFF, 0x14};
inline constexpr QColor pinnedHeader{0x14, 0x14, 0x19};
inline constexpr QColor bottomStrip{0x00, 0x00, 0x05};
inline constexpr QColor backdropCentre{0x02, 0x00, 0x36};
inline constexpr QColor icon{0x7F, 0x7F, 0x7F};
inline constexpr QColor inputBorder{0xFF, 0xFF, 0xFF, 0x99};
inline constexpr QColor hint{0xC6, 0xC3, 0xC3};
inline constexpr QColor selection{0xFF, 0xFF, 0xFF, 0x4D};
inline constexpr QColor linkIcon{0xFF, 0xFF, 0xFF, 0x80};

// Colour scheme roles.
inline constexpr QColor onBackground{0xE2, 0xE2, 0xE6};
inline constexpr QColor surface{0x1A, 0x1C, 0x1E};
inline constexpr QColor onSurface{0xE2, 0xE2, 0xE6};

// "rgba(r, g, b, a)", the form style sheets read.
QString css(const QColor &color);

// The accent with its HSL lightness raised by 0.1.
QColor disabledPrimary();

// The palette's standard primary shade (status badges).
QColor primary(PrimaryShade shade);

} // namespace Colors
