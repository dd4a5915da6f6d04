#pragma once
// What the dBase reader's sources share (import's own sources only): the
// size of a card and the byte orders of the table and memo files.

#include <cstddef>

#include "platform/support/SupportDefs.h"
#include "store/FileToRam.h"

namespace xbase_private {

// A card holds at most this many bytes, as the card scanner reads them back.
constexpr size_t kCardLimit = size_t(kMaxCardScan);

// Bytes a copy may read and write beyond its end, sixteen at a time.
constexpr size_t kCopySlack = 16;

// The numbers of the table and the memo files, in either byte order.
inline uint16 Le16(const uint8* p)
{
    return uint16(p[0] | (p[1] << 8));
}

inline uint32 Le32(const uint8* p)
{
    return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
}

inline uint32 Be32(const uint8* p)
{
    return (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | uint32(p[3]);
}

} // namespace xbase_private
