#pragma once

// Names the program to the toolkit: where the preferences live, what --version and
// the update check read as the installed version, and which desktop entry and icon
// the window belongs to.
void setApplicationIdentity();
