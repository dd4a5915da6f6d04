#include "store/Fields.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/support/Diagnostics.h"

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

// Eight bytes at a time: a loaded list has a million cards to go through.
int32 CountSeparators(const char* text)
{
    const size_t length = strlen(text);
    const uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
    int32 count = 0;
    size_t i = 0;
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
