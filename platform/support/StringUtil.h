#pragma once
// Bounded string copies: the only way text goes into a fixed buffer.

#include <cstddef>

// Copies at most size - 1 bytes of src into dst and always terminates it
// (unless size is 0). Returns the length of src, so a result >= size means cut.
size_t BoundedCopy(char* dst, const char* src, size_t size);

// Appends src to the text in dst within size bytes; always terminates.
// Returns the length the whole text would have had.
size_t BoundedAppend(char* dst, const char* src, size_t size);

// Copies at most count bytes of src (stopping at a NUL) into dst of size bytes.
size_t BoundedCopyN(char* dst, const char* src, size_t count, size_t size);

template <size_t N> inline size_t BoundedCopy(char (&dst)[N], const char* src)
{
    return BoundedCopy(dst, src, N);
}

template <size_t N> inline size_t BoundedAppend(char (&dst)[N], const char* src)
{
    return BoundedAppend(dst, src, N);
}
