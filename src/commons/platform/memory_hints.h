#pragma once

#include <QtGlobal>

// Asks the system to back the `size` bytes at `data` with memory now, in one
// call, rather than one page fault at a time as they are first written: for a
// large buffer that is about to be filled, this is several times faster, and
// faster again where the system can back it with huge pages, which it is asked
// to. Only a hint; where the system lacks it, nothing changes. Each system has
// its own source, chosen at build time.
void prepareForWriting(char *data, qsizetype size);
