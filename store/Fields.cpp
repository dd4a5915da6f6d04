#include "store/Fields.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/support/Diagnostics.h"
#include "store/ParallelWork.h"

namespace {
const char kFieldEnd = 0x02;
char sField[5120];
char sMissing[32];

// Empty and missing fields read as one blank, in the field buffer.
char* Blank()
{
    sField[0] = ' ';
    sField[1] = '\0';
    return sField;
}

#if defined(__SSE2__)
// Sixteen zeros, then sixteen ones: loaded from byte n on, a mask of the
// last n bytes of a block.
alignas(16) const unsigned char kLastBytes[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
#endif

// Many bytes at a time: a loaded list has a million cards to go through.
int32 CountSeparators(const char* text)
{
    const size_t length = strlen(text);
    int32 count = 0;
    size_t i = 0;
#if defined(__SSE2__)
    if (length >= 16) {
        // Each block adds one to a byte counter per separator; the counters
        // are summed before they can pass 255. The bytes after the last
        // whole block are the end of one more block, read from the back.
        const __m128i separator = _mm_set1_epi8(kFieldEnd);
        const __m128i zero = _mm_setzero_si128();
        while (i < length) {
            __m128i counters = zero;
            for (int blocks = 0; blocks < 255 && i + 16 <= length; blocks++, i += 16) {
                __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
                counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(block, separator));
            }
            if (i + 16 > length && i < length) {
                __m128i block =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + length - 16));
                __m128i last =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLastBytes + (length - i)));
                counters =
                    _mm_sub_epi8(counters, _mm_and_si128(_mm_cmpeq_epi8(block, separator), last));
                i = length;
            }
            __m128i sums = _mm_sad_epu8(counters, zero);
            count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
        }
        return count;
    }
#endif
    const uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        memcpy(&word, text + i, 8);
        uint64_t x = word ^ (kOnes * static_cast<unsigned char>(kFieldEnd));
        // High bit set exactly in the bytes of x that are zero.
        uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
        count += static_cast<int32>(((zero >> 7) * kOnes) >> 56);
    }
    for (; i < length; i++)
        count += text[i] == kFieldEnd;
    return count;
}
} // namespace

int32 CountFelder(ListHead* list)
{
    if (list->anzahl == 0) {
        DiagPrintf("CF:Empty!\n");
        return 0;
    }
    list->progress = 1;
    // A long list is counted on several threads, along its index when that
    // stands for the chain; otherwise along the chain.
    const uint32 threads = list->index != nullptr ? WorkThreads(list->anzahl, 32768) : 1;
    if (threads > 1) {
        WorkGroup group(threads);
        std::atomic<int32> found{0};
        std::atomic<bool> broken{false};
        auto count = [&](size_t begin, size_t end) {
            if (!IndexListsChain(list, begin, end)) {
                broken.store(true, std::memory_order_relaxed);
                return;
            }
            int32 most = 0;
            for (size_t i = begin; i < end; i++) {
                int32 n = CountSeparators(list->index[i]->card->text);
                if (n > most)
                    most = n;
            }
            int32 seen = found.load(std::memory_order_relaxed);
            while (most > seen &&
                   !found.compare_exchange_weak(seen, most, std::memory_order_relaxed)) {
            }
        };
        group.Run(0, list->anzahl, 4096, count);
        if (!broken.load(std::memory_order_relaxed)) {
            list->progress = 0;
            return found.load(std::memory_order_relaxed);
        }
    }
    int32 most = 0;
    for (Knot* node = list->first; node != nullptr; node = node->next) {
        int32 count = CountSeparators(node->card->text);
        if (count > most)
            most = count;
    }
    list->progress = 0;
    return most;
}

char* GetFieldFromIndex(ListHead* list, uint32 card, uint32 id)
{
    if (list->AnzCells < 0 || id >= static_cast<uint32>(list->AnzCells)) {
        snprintf(sMissing, sizeof(sMissing), "<no ID%u$>", id);
        return sMissing;
    }
    if (card >= list->anzahl || list->index == nullptr) {
        DiagPrintf("GetFieldFromIndex:out of index! %lu|%lu\n",
                   static_cast<unsigned long>(list->anzahl), static_cast<unsigned long>(card));
        return Blank();
    }
    const char* start = list->index[card]->card->text;
    for (uint32 n = 0; n < id; n++) {
        start = strchr(start, kFieldEnd);
        if (start == nullptr)
            return Blank();
        start++;
    }
    const char* end = strchr(start, kFieldEnd);
    if (end == nullptr)
        return Blank(); // text after the last separator is no field
    size_t length = static_cast<size_t>(end - start);
    if (length == 0)
        return Blank();
    if (length > kMaxFieldLength) {
        memcpy(sField, start, kMaxFieldLength);
        sField[kMaxFieldLength] = '\0';
        DiagPrintf("Fieldsize: '%d' cutted to 180!\n", static_cast<int>(kMaxFieldLength));
        DiagPrintf("##### '%d' '%s'\n", static_cast<int>(id), sField);
        return sField;
    }
    memcpy(sField, start, length);
    sField[length] = '\0';
    return sField;
}

FieldCursor::FieldCursor(ListHead* list, uint32 card) : fList(list), fCard(card)
{
    if (card < list->anzahl && list->index != nullptr)
        fPos = list->index[card]->card->text;
}

size_t FieldCursor::Next(char* out)
{
    const uint32 id = fId++;
    const bool inCard = fCard < fList->anzahl && fList->index != nullptr;
    const char* start = fPos;
    const char* end = start != nullptr ? strchr(start, kFieldEnd) : nullptr;
    fPos = end != nullptr ? end + 1 : nullptr;
    size_t length = end != nullptr ? static_cast<size_t>(end - start) : 0;
    // The rare kinds (no such field number, no card, a field to cut) take
    // the one-field read, with its diagnostics.
    if (!inCard || fList->AnzCells < 0 || id >= static_cast<uint32>(fList->AnzCells) ||
        length > kMaxFieldLength) {
        const char* field = GetFieldFromIndex(fList, fCard, id);
        length = strlen(field);
        memcpy(out, field, length + 1);
        return length;
    }
    if (length == 0) {
        out[0] = ' ';
        out[1] = '\0';
        return 1;
    }
    memcpy(out, start, length);
    out[length] = '\0';
    return length;
}

bool FieldCursor::NextInPlace(const char** field, size_t* length)
{
    if (fCard >= fList->anzahl || fList->index == nullptr || fList->AnzCells < 0 ||
        fId >= static_cast<uint32>(fList->AnzCells))
        return false;
    const char* end = fPos != nullptr ? strchr(fPos, kFieldEnd) : nullptr;
    size_t found = end != nullptr ? static_cast<size_t>(end - fPos) : 0;
    if (found > kMaxFieldLength)
        return false;
    fId++;
    if (found == 0) {
        *field = " ";
        *length = 1;
    } else {
        *field = fPos;
        *length = found;
    }
    fPos = end != nullptr ? end + 1 : nullptr;
    return true;
}
