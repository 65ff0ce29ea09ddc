#pragma once

class QWidget;

// The window's size, position and maximised state, kept in the preferences between runs.
namespace WindowGeometry {

// The remembered geometry; on a first run (or when the remembered value is
// unreadable) 1280×800, or the screen when it is smaller, centred on it. Also
// sets the minimum size below which the screens' layouts do not fit.
void restore(QWidget &window);
void save(const QWidget &window);

} // namespace WindowGeometry
