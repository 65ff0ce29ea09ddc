#pragma once

#include <QString>

// Text from the service or a project made harmless for a terminal or a text file:
// control characters other than line feed and tab (C0, DEL and C1) are shown
// escaped, as \x1b, so that no escape sequence reaches the terminal; a carriage
// return inside a line is shown as \r, one that only ends a line is dropped.
QString safeText(const QString &text);
