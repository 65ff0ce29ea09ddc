#include "commons/platform/memory_hints.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void prepareForWriting([[maybe_unused]] char *data, [[maybe_unused]] qsizetype size)
{
    // Linux only, and only since 5.14; elsewhere the advice is not known.
#ifdef MADV_POPULATE_WRITE
    // The advice applies to whole pages: those that lie entirely within the range.
    static const auto pageSize = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(data) + pageSize - 1) & ~(pageSize - 1);
    const uintptr_t end = (uintptr_t(data) + uintptr_t(size)) & ~(pageSize - 1);
    if (end > begin) {
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
    }
#endif
}
