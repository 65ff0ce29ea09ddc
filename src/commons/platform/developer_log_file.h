#pragma once

#include <QString>

// The file the developer log is also written to, where the standard error may
// go nowhere: a program started from the Windows Start menu has none, so there
// it is %LOCALAPPDATA%/Tarnix/developer.log. Empty where the standard error is
// the log's place. Each system has its own source, chosen at build time.
QString developerLogFile();
