#include "commons/platform/memory_hints.h"

// Windows has no advice that fills pages in ahead of writing; the pages come
// as they are first written.
void prepareForWriting(char *, qsizetype) { }
