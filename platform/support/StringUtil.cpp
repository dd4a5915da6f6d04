/*
 * Copies and appends text within a fixed buffer, returning the untruncated length so that callers
 * can detect a cut. A null source counts as empty text.
 */
#include "StringUtil.h"

#include <cstring>

size_t BoundedCopy(char* dst, const char* src, size_t size)
{
    if (src == nullptr)
        src = "";
    size_t length = strlen(src);
    if (size == 0)
        return length;
    // One byte is kept for the terminator: with size 8 and a source of 10, 7 bytes are copied and
    // 10 is returned.
    size_t n = length < size - 1 ? length : size - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
    return length;
}

size_t BoundedAppend(char* dst, const char* src, size_t size)
{
    size_t used = strnlen(dst, size);
    if (used == size)
        return size + strlen(src ? src : "");
    return used + BoundedCopy(dst + used, src, size - used);
}

size_t BoundedCopyN(char* dst, const char* src, size_t count, size_t size)
{
    if (src == nullptr)
        src = "";
    size_t length = strnlen(src, count);
    if (size == 0)
        return length;
    size_t n = length < size - 1 ? length : size - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
    return length;
}
