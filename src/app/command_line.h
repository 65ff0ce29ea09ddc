#pragma once

class QCoreApplication;

// tarnix-desktop's command line. --help and --version print and end the program, as
// does an unknown option; --service URL gives the service's address as
// TARNIX_BASE_URL does, and the variable wins when both are given. False when the
// arguments are unusable (the reason is printed) and the program is to end.
bool applyCommandLine(const QCoreApplication &application);
