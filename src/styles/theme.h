#pragma once

class QApplication;
class QString;

// The client's single dark look: typeface, palette and one style sheet, all
// generated from the colour and text-style constants.
namespace Theme {

// Loads the bundled typeface and applies palette, default font and style sheet.
void apply(QApplication &application);

QString styleSheet();

} // namespace Theme
