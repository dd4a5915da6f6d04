/*
 * Keeps the tags of a list's cards in an attribute of a file and puts them back when the same
 * cards are read again. Writing stores the tags as run lengths or as a bitmap, whichever is
 * shorter, behind a header with the card count and a fingerprint of all texts. Reading compares
 * count and fingerprint, decodes into a buffer of its own and touches the list last, so a refused
 * attribute leaves the tags as they were. A tag belongs to a card by position alone, so both sides
 * must walk the chain in the same order.
 */
#include "store/TagAttribute.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/storage/Node.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/TypeConstants.h"
#include "store/ListOps.h"
#include "store/ParallelWork.h"

const char kTagAttributeName[] = "dv_tags";

namespace {

const uint8 kVersion = 1;
// The form numbers are stored in files, so they must keep their values.
const uint8 kRuns = 0;
const uint8 kBitmap = 1;
// Byte 0 is the version, 1 the form, 2 and 3 are zero, 4 to 7 hold the card count and 8 to 15 the
// fingerprint; the body follows.
const size_t kHeaderSize = 16;

// bits must lie between 1 and 63: with 0 the right shift would be by 64, which is undefined.
uint64 Rotate(uint64 value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

// The result goes into saved fingerprints, so a change to this arithmetic makes existing
// attributes stale. Words are taken in the machine's own byte order.
uint64 TextHash(const char* text, size_t length)
{
    const uint64 kMultiplier = 0x9e3779b97f4a7c15ull;
    uint64 h = 0x243f6a8885a308d3ull ^ (length * kMultiplier);
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64 word;
        memcpy(&word, text + i, 8);
        h = Rotate((h ^ word) * kMultiplier, 29);
    }
    if (i < length) {
        // The rest is padded with zeros: 11 bytes give one full word and one holding the last 3.
        uint64 word = 0;
        memcpy(&word, text + i, length - i);
        h = Rotate((h ^ word) * kMultiplier, 29);
    }
    return h;
}

void PutLittle(std::vector<uint8>* out, uint64 value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out->push_back(uint8(value >> (8 * i)));
}

uint64 GetLittle(const uint8* in, int bytes)
{
    uint64 value = 0;
    for (int i = 0; i < bytes; i++)
        value |= uint64(in[i]) << (8 * i);
    return value;
}

// Seven bits a byte, lowest first, the top bit set when more follow: 300 becomes 0xAC 0x02. A
// 32-bit value takes at most 5 bytes.
void PutNumber(std::vector<uint8>* out, uint32 value)
{
    while (value >= 0x80) {
        out->push_back(uint8(value | 0x80));
        value >>= 7;
    }
    out->push_back(uint8(value));
}

// False at the end or on a number too long for 32 bits.
bool GetNumber(const uint8*& in, const uint8* end, uint32* value)
{
    // Five bytes carry up to 35 bits, so the sum is kept in 64 bits and checked before it is
    // narrowed.
    uint64 number = 0;
    for (int shift = 0; in < end && shift < 35; shift += 7) {
        const uint8 byte = *in++;
        number |= uint64(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) {
            if (number > 0xffffffffull)
                return false;
            *value = uint32(number);
            return true;
        }
    }
    return false;
}

// The tags of the attribute's body, one byte a card; false when it does not
// describe count cards.
bool Decode(const uint8* body, const uint8* end, uint8 form, uint32 count, std::vector<uint8>* tags)
{
    tags->assign(count, 0);
    if (form == kBitmap) {
        if (size_t(end - body) != (size_t(count) + 7) / 8)
            return false;
        for (uint32 i = 0; i < count; i++)
            (*tags)[i] = (body[i / 8] >> (i % 8)) & 1;
        return true;
    }
    if (form != kRuns)
        return false;
    uint32 at = 0;
    // Runs alternate, starting with untagged cards. A list that begins with a tag has 0 as its
    // first run.
    for (uint8 tagged = 0; body < end; tagged ^= 1) {
        uint32 run = 0;
        // at stays within count, so the subtraction cannot wrap, while at + run could.
        if (!GetNumber(body, end, &run) || run > count - at)
            return false;
        if (tagged)
            memset(tags->data() + at, 1, run);
        at += run;
    }
    // The runs may end before count: the cards after them keep the 0 set at the start.
    return true;
}

} // namespace

// The threaded way reads the index and the other the chain, so both must give the cards in the
// same order for the values to agree.
uint64 CardsFingerprint(const ListHead* list)
{
    // Blocks of cards hashed on their own and folded in order, so that a long
    // list is hashed on all cores; the same value either way.
    const size_t kBlock = 16384;
    const size_t count = list->anzahl;
    const size_t blocks = (count + kBlock - 1) / kBlock;
    auto cardStep = [](uint64 h, const char* text) {
        return Rotate(h ^ TextHash(text, strlen(text)), 17) * 0xbf58476d1ce4e5b9ull;
    };
    std::vector<uint64> hashes;
    try {
        hashes.assign(blocks, 0);
    } catch (const std::bad_alloc&) {
        return 0; // matches no saved value: tags are not taken for the wrong cards
    }
    const uint32 threads = list->index != nullptr ? WorkThreads(count, 4 * kBlock) : 1;
    if (threads > 1) {
        WorkGroup group(threads);
        auto work = [&](size_t begin, size_t end) {
            for (size_t b = begin; b < end; b++) {
                // Each block starts from its own number, as in the plain loop below, where card
                // 16384 opens block 1. Pieces write different entries of hashes, so no lock is
                // needed.
                uint64 h = b;
                for (size_t i = b * kBlock; i < count && i < (b + 1) * kBlock; i++)
                    h = cardStep(h, list->index[i]->card->text);
                hashes[b] = h;
            }
        };
        group.Run(0, blocks, 1, work);
    } else {
        size_t i = 0;
        for (const Knot* node = list->first; node != nullptr && i < count; node = node->next, i++) {
            uint64& h = hashes[i / kBlock];
            if (i % kBlock == 0)
                h = i / kBlock;
            h = cardStep(h, node->card->text);
        }
    }
    uint64 h = 0x13198a2e03707344ull ^ count;
    for (uint64 block : hashes)
        h = Rotate(h ^ block, 23) * 0x94d049bb133111ebull;
    return h;
}

bool WriteTagAttribute(const ListHead* list, const char* path)
{
    BNode node(path);
    if (node.InitCheck() != B_OK)
        return false;
    std::vector<uint8> value;
    try {
        // the runs, while looking for a tag
        std::vector<uint8> runs;
        uint8 current = 0;
        uint32 run = 0;
        bool any = false;
        // A run is written when the tag changes: 3 untagged, 2 tagged and 5 untagged cards give 3,
        // 2. The final untagged run is left out.
        for (const Knot* k = list != nullptr ? list->first : nullptr; k != nullptr; k = k->next) {
            const uint8 tag = k->tag != 0;
            if (tag != current) {
                PutNumber(&runs, run);
                current = tag;
                run = 0;
                any = true;
            }
            run++;
        }
        if (!any) {
            // Without tags an older attribute must go, or its tags would return at the next read;
            // having none to remove is success too.
            const status_t removed = node.RemoveAttr(kTagAttributeName);
            return removed == B_OK || removed == B_ENTRY_NOT_FOUND;
        }
        if (current != 0)
            PutNumber(&runs, run);
        const size_t bitmapSize = (size_t(list->anzahl) + 7) / 8;
        // For 800 cards the bitmap takes 100 bytes: one tagged first card needs 2 bytes as runs,
        // while alternating tags need about 800 and choose the bitmap.
        const uint8 form = runs.size() <= bitmapSize ? kRuns : kBitmap;
        value.reserve(kHeaderSize + (form == kRuns ? runs.size() : bitmapSize));
        value.push_back(kVersion);
        value.push_back(form);
        PutLittle(&value, 0, 2);
        PutLittle(&value, list->anzahl, 4);
        PutLittle(&value, CardsFingerprint(list), 8);
        if (form == kRuns) {
            value.insert(value.end(), runs.begin(), runs.end());
        } else {
            value.resize(kHeaderSize + bitmapSize, 0);
            uint32 i = 0;
            // The chain must not hold more cards than anzahl, which sized the bitmap. Card 10 is
            // bit 2 of byte 1, as Decode reads it.
            for (const Knot* k = list->first; k != nullptr; k = k->next, i++) {
                if (k->tag != 0)
                    value[kHeaderSize + i / 8] |= uint8(1 << (i % 8));
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return node.WriteAttr(kTagAttributeName, B_RAW_TYPE, 0, value.data(), value.size()) ==
           ssize_t(value.size());
}

tag_attribute_state ReadTagAttribute(ListHead* list, const char* path)
{
    if (list == nullptr || path == nullptr)
        return kTagsNone;
    BNode node(path);
    attr_info info;
    if (node.InitCheck() != B_OK || node.GetAttrInfo(kTagAttributeName, &info) != B_OK)
        return kTagsNone;
    // A file without cards has nothing to tag, whatever an older save left.
    if (list->anzahl == 0)
        return kTagsNone;
    // Bounds the size before memory is taken for it: a run takes at most 5 bytes, so 10 cards
    // allow 16 + 55 = 71 bytes.
    if (info.size < off_t(kHeaderSize) ||
        info.size > off_t(kHeaderSize + (list->anzahl + 1ull) * 5)) {
        DiagPrintf("tags of '%s': damaged (%lld bytes): not used\n", path,
                   static_cast<long long>(info.size));
        return kTagsStale;
    }
    std::vector<uint8> value, tags;
    try {
        value.resize(size_t(info.size));
        if (node.ReadAttr(kTagAttributeName, B_RAW_TYPE, 0, value.data(), value.size()) !=
            ssize_t(value.size()))
            return kTagsStale;
        const uint32 count = uint32(GetLittle(value.data() + 4, 4));
        // The fingerprint reads every text, so it comes last, after the cheap checks.
        if (value[0] != kVersion || count != list->anzahl ||
            GetLittle(value.data() + 8, 8) != CardsFingerprint(list)) {
            DiagPrintf("tags of '%s': set on other cards (%lu then, %lu now): not used\n", path,
                       static_cast<unsigned long>(count), static_cast<unsigned long>(list->anzahl));
            return kTagsStale;
        }
        if (!Decode(value.data() + kHeaderSize, value.data() + value.size(), value[1], count,
                    &tags)) {
            DiagPrintf("tags of '%s': damaged: not used\n", path);
            return kTagsStale;
        }
    } catch (const std::bad_alloc&) {
        DiagPrintf("tags of '%s': no memory to read them\n", path);
        return kTagsStale;
    }
    // Untagged cards are written too, so tags set before the read are replaced, not merged.
    size_t i = 0;
    for (Knot* k = list->first; k != nullptr && i < tags.size(); k = k->next, i++)
        k->tag = tags[i];
    return kTagsRead;
}
