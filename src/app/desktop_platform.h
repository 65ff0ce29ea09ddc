#pragma once

class QWidget;

// Registers the desktop implementations of the platform layer, once, at start-up.
// Tests register their fakes instead and nothing replaces them.
void registerDesktopPlatform(QWidget *window);
