/*
 * Folds case in UTF-8 text, one code point to one code point, and works out how the byte forms of
 * a folded character differ. FoldUtf8 takes each well-formed non-ASCII character through Decode, a
 * look-up and, if it changes, PutUtf8; the look-up is an array below 0x800 and a binary search of
 * the pairs above. FoldFormsMask goes through the same pairs backwards, from a folded character to
 * those that fold to it. HoldsHighByte stands apart and uses no table.
 */
#include "store/CaseFold.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct FoldPair
{
    uint32 from;
    uint32 to;
};

// Must stay in ascending order of from: SimpleFold searches it by halves and could miss a pair
// that is out of place.
const FoldPair kFoldPairs[] = {
#include "store/CaseFoldTable.inc"
};

// The code points below 0x800 (one and two bytes) by direct look-up: the
// letters of most European and Middle Eastern scripts.
struct SmallTable
{
    uint16 to[0x800];
    SmallTable()
    {
        for (uint32 i = 0; i < 0x800; i++)
            to[i] = uint16(i);
        // A target of 0x10000 or more would be cut by uint16, so that entry keeps its own code
        // point.
        for (const FoldPair& pair : kFoldPairs)
            if (pair.from < 0x800 && pair.to < 0x10000)
                to[pair.from] = uint16(pair.to);
    }
};

const SmallTable& Small()
{
    static const SmallTable table;
    return table;
}

size_t PutUtf8(uint32 cp, char* out)
{
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

bool Continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The well-formed character at s (its length in *length), or false: no
// overlong form, no surrogate, nothing beyond U+10FFFF.
bool Decode(const unsigned char* s, uint32* cp, size_t* length)
{
    // A NUL is no continuation byte, so each && chain stops there and reads nothing beyond it.
    // Leads C0 and C1 could only encode values below 0x80 (C1 BF is 0x7F), hence the start at C2.
    const unsigned char c = s[0];
    if (c >= 0xC2 && c <= 0xDF && Continuation(s[1])) {
        *cp = uint32(c & 0x1F) << 6 | (s[1] & 0x3F);
        *length = 2;
        return true;
    }
    if (c >= 0xE0 && c <= 0xEF && Continuation(s[1]) && Continuation(s[2])) {
        uint32 v = uint32(c & 0x0F) << 12 | uint32(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
        if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))
            return false;
        *cp = v;
        *length = 3;
        return true;
    }
    if (c >= 0xF0 && c <= 0xF4 && Continuation(s[1]) && Continuation(s[2]) && Continuation(s[3])) {
        uint32 v = uint32(c & 0x07) << 18 | uint32(s[1] & 0x3F) << 12 | uint32(s[2] & 0x3F) << 6 |
                   (s[3] & 0x3F);
        // The lead byte alone does not keep the limit: F4 90 80 80 comes to 0x110000.
        if (v < 0x10000 || v > 0x10FFFF)
            return false;
        *cp = v;
        *length = 4;
        return true;
    }
    return false;
}

} // namespace

uint32 SimpleFold(uint32 codePoint)
{
    if (codePoint < 0x800)
        return Small().to[codePoint];
    const FoldPair* end = kFoldPairs + sizeof(kFoldPairs) / sizeof(kFoldPairs[0]);
    const FoldPair* found = std::lower_bound(
        kFoldPairs, end, codePoint, [](const FoldPair& pair, uint32 cp) { return pair.from < cp; });
    // The search stops at the first pair not below codePoint, which may belong to a later one, so
    // equality is checked.
    return found != end && found->from == codePoint ? found->to : codePoint;
}

// The room suffices because single bytes stay single, and a decoded character of at least 2 bytes
// becomes at most 4. out must not overlap text, since output can run ahead of input.
size_t FoldUtf8(const char* text, char* out, bool foldAscii)
{
    const SmallTable& small = Small();
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    char* o = out;
    while (*s != 0) {
        const unsigned char c = *s;
        if (c < 0x80) {
            *o++ = foldAscii && c >= 'A' && c <= 'Z' ? char(c + 32) : char(c);
            s++;
            continue;
        }
        uint32 cp;
        size_t length;
        // Just one byte is passed over, so a good character right after a broken one is still
        // folded.
        if (!Decode(s, &cp, &length)) {
            *o++ = char(c);
            s++;
            continue;
        }
        const uint32 folded = cp < 0x800 ? small.to[cp] : SimpleFold(cp);
        if (folded == cp) {
            memcpy(o, s, length);
            o += length;
        } else {
            o += PutUtf8(folded, o);
        }
        s += length;
    }
    *o = '\0';
    return size_t(o - out);
}

size_t FoldFormsMask(const char* text, unsigned char mask[4])
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    uint32 cp;
    size_t length;
    if (s[0] == 0 || (s[0] >= 'A' && s[0] <= 'Z'))
        return 0;
    if (s[0] < 0x80) {
        cp = s[0];
        length = 1;
    } else if (!Decode(s, &cp, &length)) {
        return 0;
    }
    memset(mask, 0, 4);
    if (cp >= 'a' && cp <= 'z')
        mask[0] = 0x20; // the capital
    char form[4];
    for (const FoldPair& pair : kFoldPairs) {
        if (pair.to != cp)
            continue;
        // One mask cannot cover forms of different lengths; mask may already be partly filled
        // here.
        if (PutUtf8(pair.from, form) != length)
            return 0;
        // Σ (CE A3) and ς (CF 82) against σ (CF 83) give the mask 01 21. The bits are pooled, so
        // CE 82 passes too: a match under the mask still needs a real comparison.
        for (size_t i = 0; i < length; i++)
            mask[i] |= static_cast<unsigned char>(form[i] ^ static_cast<char>(s[i]));
    }
    return length;
}

// Reads whole aligned blocks, past the NUL within the last one.
__attribute__((no_sanitize("address", "thread"))) bool HoldsHighByte(const char* text)
{
#if defined(__SSE2__)
    // Aligned blocks never cross into a page of their own: reading past
    // the NUL within the block is safe.
    const uintptr_t address = reinterpret_cast<uintptr_t>(text);
    const char* block = reinterpret_cast<const char*>(address & ~uintptr_t(15));
    unsigned skip = unsigned(address & 15);
    const __m128i zero = _mm_setzero_si128();
    for (;;) {
        __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
        // Shifting down and up clears the bits of bytes before the text: at address & 15 == 5,
        // bits 0 to 4.
        unsigned high = unsigned(_mm_movemask_epi8(bytes)) >> skip << skip;
        unsigned nul = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero))) >> skip << skip;
        if ((high | nul) != 0) {
            // the first of them decides
            unsigned first = unsigned(__builtin_ctz(high | nul));
            // A high byte behind the NUL must not count: with the NUL at bit 3 and a high byte at
            // bit 6, first is 3 and the answer is false.
            return (high >> first & 1) != 0;
        }
        block += 16;
        skip = 0;
    }
#else
    for (const unsigned char* s = reinterpret_cast<const unsigned char*>(text); *s != 0; s++)
        if (*s >= 0x80)
            return true;
    return false;
#endif
}
