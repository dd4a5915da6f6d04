#pragma once
// Finding bytes 64 at a time, for the scans over whole files.

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>

// One bit per byte of the four vectors at v that equals the byte in every
// lane of want, the first vector's in the low bits.
inline uint64_t Equal64(const __m128i* v, __m128i want)
{
    const uint64_t a = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v[0], want)));
    const uint64_t b = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v[1], want)));
    const uint64_t c = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v[2], want)));
    const uint64_t d = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v[3], want)));
    return a | (b << 16) | (c << 32) | (d << 48);
}
#endif
