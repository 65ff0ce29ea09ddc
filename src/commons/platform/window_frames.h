#pragma once

class QApplication;

// Draws the frame and title bar of every window of `application` to match the
// client's dark theme where the client draws them through the system: on
// Windows, which draws them light unless told otherwise. Elsewhere the desktop's
// own theme draws them, and nothing changes. Each system has its own source,
// chosen at build time.
void matchWindowFramesToTheme(QApplication &application);
