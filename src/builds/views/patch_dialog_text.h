#pragma once

#include <QString>

class QWidget;

// The text of a patch dialog (the changes to confirm, or why the patch was
// refused) in a box of bounded height that scrolls, so that a long list of
// files leaves the buttons on screen.
QWidget *patchDialogText(const QString &text);
