#pragma once

#include <QString>

class QWidget;

// The text of the patch's confirmation dialog in a box of bounded height that
// scrolls, so that a long list of files leaves the buttons on screen.
QWidget *patchSummaryView(const QString &text);
