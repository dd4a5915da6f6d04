#pragma once
// Large buffers in huge pages where the system offers them: filling a big
// buffer then takes a few page faults instead of one per 4 KiB. Freed with
// free().

#include <cstddef>

void* AllocateLarge(size_t size);
