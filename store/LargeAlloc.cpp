/*
 * Serves requests below 4 MiB from plain malloc and larger ones 2 MiB aligned with huge pages
 * advised.
 */
#include "store/LargeAlloc.h"

#include <cstdlib>
#include <sys/mman.h>

void* AllocateLarge(size_t size)
{
    const size_t kHuge = 2 << 20;
    const size_t kPage = 4096;
    if (size < 2 * kHuge)
        return malloc(size);
    void* memory = nullptr;
    if (posix_memalign(&memory, kHuge, size) != 0)
        return nullptr;
    madvise(memory, size / kPage * kPage, MADV_HUGEPAGE);
    return memory;
}
