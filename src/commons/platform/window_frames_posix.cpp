/*
 * Does nothing, so callers need no system check of their own.
 */
#include "commons/platform/window_frames.h"

void matchWindowFramesToTheme(QApplication &) { }
