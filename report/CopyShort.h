#pragma once
// Copies of a few bytes (a variable's name or value, a text of a report line)
// without a library call: the report copies several of them for every card.
// Reads and writes exactly length bytes; the two ranges must not overlap.

#include <cstddef>
#include <cstring>

inline void CopyShort(void* to, const void* from, size_t length)
{
    char* d = static_cast<char*>(to);
    const char* s = static_cast<const char*>(from);
    if (length >= 8 && length <= 16) {
        memcpy(d, s, 8);
        memcpy(d + length - 8, s + length - 8, 8);
    } else if (length >= 4 && length < 8) {
        memcpy(d, s, 4);
        memcpy(d + length - 4, s + length - 4, 4);
    } else if (length < 4) {
        for (size_t i = 0; i < length; i++)
            d[i] = s[i];
    } else {
        memcpy(d, s, length);
    }
}
