// The variable area of a report store: records packed from offset 0,
// replaced by erase-and-append, found through a name index beside the area.

#include "report/VarStore.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/storage/FindDirectory.h"
#include "platform/storage/SafeFile.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/Locker.h"
#include "platform/support/StringUtil.h"
#include "report/CopyShort.h"
#include "store/Fields.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include <sys/stat.h>

namespace {

// Length of the valid record at offset off of an area whose first used bytes
// are records, or 0 when there is none.
int32 RecordLengthAt(const char* area, int32 fUsed, int32 off)
{
    // The smallest record, a one-byte name with a one-byte value, takes 10 bytes; less than that
    // left means the end of the records.
    if (area == nullptr || off < 0 || off + 10 > fUsed)
        return 0;
    const unsigned char* r = reinterpret_cast<const unsigned char*>(area) + off;
    int n = r[1];
    // A record is 0x01, name length n, '[', name, ']', value length v, '[', value, ']', 0. The
    // last test makes sure that the value's length byte at 4 + n lies within the used bytes before
    // it is read.
    if (r[0] != 0x01 || r[2] != '[' || n < 1 || n > kVarNameMax || off + 6 + n > fUsed)
        return 0;
    int v = r[4 + n];
    if (v < 1 || v > kVarValueMax)
        return 0;
    // The frame around name and value takes 8 bytes: "A$" with "hi" is 2 + 2 + 8 = 12, so the next
    // record starts 12 bytes on.
    int32 length = n + v + 8;
    return off + length <= fUsed ? length : 0;
}

// Adds one to the decimal number of length digits at text; answers its new
// length (one more when it was all nines).
size_t CountUp(char* text, size_t length)
{
    size_t i = length;
    // Trailing nines become zeros and the digit before them goes up: "199" gives "200" with the
    // same length.
    while (i > 0 && text[i - 1] == '9')
        text[--i] = '0';
    if (i > 0) {
        text[i - 1]++;
        return length;
    }
    // All were nines: "99" is "00" by now and becomes "100". The buffer needs room for the extra
    // digit, and whatever followed the number is overwritten, so the callers write their '$' or
    // zero byte again.
    memmove(text + 1, text, length);
    text[0] = '1';
    return length + 1;
}

// Writes the decimal digits of value at out; answers the end.
char* PutDecimal(char* out, unsigned long value)
{
    char digits[24];
    int n = 0;
    // The loop runs at least once, so that 0 gives "0". The digits come out lowest first and are
    // turned round below; no zero byte is added.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

// The index is made for the records the area can hold (each at least 10
// bytes), up to this many names; a store with more is walked.
const int32 kIndexNamesMax = 4096;
// Kept apart from -1, which stands for a store without records: the last record exists but has to
// be looked for (see LastRecord).
const int32 kLastUnknown = -2;

} // namespace

VarStore::VarStore()
    : fCapacity(0), fData(nullptr), fOk(false), fCurValueLength(0), fUsed(0), fLastPos(0),
      fRecCount(0), fLock(nullptr), fKeys(nullptr), fFirsts(nullptr), fCounts(nullptr),
      fEntryCount(0), fEntryMax(0), fSlots(nullptr), fSlotMask(0), fSlotShift(64), fIndexed(false),
      fLastRecord(-1)
{
    fName[0] = '\0';
    fCurName[0] = '\0';
    fCurValue[0] = '\0';
    fRecBuf[0] = '\0';
    fNumBuf[0] = '\0';
    fDumpFolder[0] = '\0';
}

VarStore::~VarStore()
{
    delete fLock;
    free(fData);
    // fFirsts and fCounts point into the block of fKeys and go with it.
    free(fKeys);
    free(fSlots);
    free(fCardVars);
    free(fOldTail);
}

// May be called again for a new size; the old records are dropped. False only when the area itself
// cannot be had. Without memory for the index or the card buffers the store still works, by
// walking the records and setting card variables one by one.
bool VarStore::Init(const char* storeName, unsigned long size)
{
    BoundedCopy(fName, storeName ? storeName : "", sizeof(fName));
    // A lookup may still be pending as an offset into the old area, so it is settled before that
    // area is freed.
    Settle();
    fCurName[0] = '\0';
    free(fData);
    fData = nullptr;
    delete fLock;
    fLock = nullptr;
    fUsed = 0;
    fRecCount = 0;
    fLastPos = 0;
    fCapacity = 0;
    // Must be off before the area is requested: after a failure the old index blocks are still
    // there but describe nothing.
    fIndexed = false;
    fEntryCount = 0;
    fLastRecord = -1;
    if (size <= INT32_MAX)
        fData = static_cast<char*>(calloc(size ? size : 1, 1));
    if (fData == nullptr) {
        DiagPrintf("VVR: Error Speicheranfordern..");
        fOk = false;
        return false;
    }
    fOk = true;
    fCapacity = static_cast<uint32>(size);
    fLock = new BLocker("lop");
    // The index is made here, once: lookups and changes allocate nothing.
    free(fKeys);
    free(fSlots);
    fKeys = nullptr;
    fFirsts = fCounts = nullptr;
    fSlots = nullptr;
    unsigned long names = size / 10 + 1;
    fEntryMax = names < static_cast<unsigned long>(kIndexNamesMax) ? static_cast<int32>(names)
                                                                   : kIndexNamesMax;
    // The slots are a power of two and at least twice the names, so a probe always meets an empty
    // one. Each doubling takes one off the shift: 1000 bytes give 101 names, 256 slots and a shift
    // of 56, which leaves the 8 top bits of a hash.
    uint32 slots = 2;
    fSlotShift = 63;
    while (slots < 2u * static_cast<uint32>(fEntryMax)) {
        slots *= 2;
        fSlotShift--;
    }
    fSlotMask = slots - 1;
    // One block for three arrays, the 64-bit keys first so that the 32-bit ones behind them are
    // aligned too.
    fKeys = static_cast<uint64*>(malloc((sizeof(uint64) + 2 * sizeof(int32)) * fEntryMax));
    if (fKeys != nullptr) {
        fFirsts = reinterpret_cast<int32*>(fKeys + fEntryMax);
        fCounts = fFirsts + fEntryMax;
    }
    fSlots = static_cast<int32*>(malloc(sizeof(int32) * slots));
    free(fCardVars);
    free(fOldTail);
    fCardVars = static_cast<CardVar*>(malloc(sizeof(CardVar) * fEntryMax));
    fOldTail = static_cast<char*>(malloc(size ? size : 1));
    // The new card table holds no names yet; a count of 0 makes SetCardTail fill it before its
    // first use.
    fCardVarCount = 0;
    ClearIndex();
    return true;
}

void VarStore::ClearIndex()
{
    fEntryCount = 0;
    fLastRecord = -1;
    // Also the place where a failed allocation in Init turns the index off.
    fIndexed = fKeys != nullptr && fSlots != nullptr;
    if (fIndexed)
        memset(fSlots, 0xff, sizeof(int32) * (fSlotMask + 1));
}

// Packs up to eight name bytes into a number, the first byte lowest, with zeros above a shorter
// name: "A$" (0x41, 0x24) gives 0x2441. NameKeyOf8 must give the same number, since both are used
// on one index.
uint64 VarStore::NameKey(const char* name, size_t length)
{
    // Built in a register: a short copy read back whole would stall.
    uint64 key = 0;
    for (size_t i = length < 8 ? length : 8; i-- > 0;)
        key = key << 8 | static_cast<unsigned char>(name[i]);
    return key;
}

uint64 VarStore::NameKeyOf8(const char* name, size_t length)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // One load: the name's buffer holds eight bytes.
    uint64 word;
    memcpy(&word, name, sizeof(word));
    // A shift by 64 would be undefined, so eight bytes and more take the word whole. For two bytes
    // the mask is 0xFFFF, which drops whatever follows the name in its buffer.
    return length >= 8 ? word : word & ((uint64(1) << (8 * length)) - 1);
#else
    return NameKey(name, length);
#endif
}

// Multiplicative hashing: the product's top bits depend on all bytes of the key, so names that
// differ in one digit spread over the slots.
uint32 VarStore::HomeSlot(uint64 key) const
{
    return static_cast<uint32>((key * 0x9E3779B97F4A7C15ull) >> fSlotShift) & fSlotMask;
}

// Linear probing from the home slot. Answers the entry's number, or the -1 of the first empty
// slot. No gap may lie between a name's home and its slot, which RemoveEntry takes care of.
int32 VarStore::FindEntry(uint64 key) const
{
    for (uint32 s = HomeSlot(key);; s = (s + 1) & fSlotMask) {
        int32 entry = fSlots[s];
        if (entry < 0 || fKeys[entry] == key)
            return entry;
    }
}

// The entry must be in the table with its key still in fKeys; otherwise the loop has no end.
uint32 VarStore::SlotOf(int32 entry) const
{
    uint32 s = HomeSlot(fKeys[entry]);
    while (fSlots[s] != entry)
        s = (s + 1) & fSlotMask;
    return s;
}

// Tells the index of a record at off, which must lie behind all the others: a name already known
// only gets a higher count, because its first record stays the first.
void VarStore::IndexAppend(uint64 key, int32 off)
{
    int32 entry = FindEntry(key);
    if (entry >= 0) {
        fCounts[entry]++;
        return;
    }
    // No room for another name: the index is given up as a whole, and FindRecord walks the records
    // instead. A partial index would report stored names as missing.
    if (fEntryCount == fEntryMax) {
        fIndexed = false;
        return;
    }
    uint32 s = HomeSlot(key);
    while (fSlots[s] >= 0)
        s = (s + 1) & fSlotMask;
    fSlots[s] = fEntryCount;
    fKeys[fEntryCount] = key;
    fFirsts[fEntryCount] = off;
    fCounts[fEntryCount++] = 1;
}

void VarStore::RemoveEntry(int32 entry)
{
    // Slots behind the freed one move up where their probe allows, so that
    // every name stays reachable from its home slot.
    uint32 hole = SlotOf(entry);
    for (uint32 s = (hole + 1) & fSlotMask; fSlots[s] >= 0; s = (s + 1) & fSlotMask) {
        uint32 home = HomeSlot(fKeys[fSlots[s]]);
        // The name at s may move to the hole only if the hole is not before its home. With hole 5
        // and s 6, a name at home in 5 moves (1 >= 1), one at home in 6 stays (0 >= 1 fails).
        if (((s - home) & fSlotMask) >= ((s - hole) & fSlotMask)) {
            fSlots[hole] = fSlots[s];
            hole = s;
        }
    }
    fSlots[hole] = -1;
    int32 last = --fEntryCount;
    // Entries are kept without gaps, so the last one takes the freed number. Its slot is found
    // through fKeys[last] before anything is copied. Entry numbers kept elsewhere may go stale by
    // this; SetCardTail checks its own against the key.
    if (entry != last) {
        fSlots[SlotOf(last)] = entry;
        fKeys[entry] = fKeys[last];
        fFirsts[entry] = fFirsts[last];
        fCounts[entry] = fCounts[last];
    }
}

// Follows a move of the area's bytes: offsets greater than off go down by length, off itself
// stays. With off 20 and length 12, the offsets 0, 20, 32, 50 become 0, 20, 20, 38.
void VarStore::ShiftEntriesBehind(int32 off, int32 length)
{
    int32* firsts = fFirsts;
    int32 i = 0;
    const int32 count = fEntryCount;
#if defined(__SSE2__)
    // Every card moves its variables: four offsets at a time.
    const __m128i at = _mm_set1_epi32(off);
    const __m128i by = _mm_set1_epi32(length);
    for (; i + 4 <= count; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(firsts + i));
        // The comparison gives all ones or all zeros in each lane, so the AND leaves either length
        // or 0 to subtract.
        v = _mm_sub_epi32(v, _mm_and_si128(_mm_cmpgt_epi32(v, at), by));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(firsts + i), v);
    }
#endif
    for (; i < count; i++)
        firsts[i] -= firsts[i] > off ? length : 0;
}

void VarStore::IndexErase(uint64 key, int32 off, int32 length)
{
    // Called after the records behind off have moved forward by length.
    int32 erased = FindEntry(key);
    ShiftEntriesBehind(off, length);
    if (erased < 0)
        return;
    if (--fCounts[erased] == 0) {
        RemoveEntry(erased);
    } else if (fFirsts[erased] == off) {
        // The next record of the name is behind the erased one.
        int32 next = off;
        for (int32 recLen; (recLen = RecordLengthAt(fData, fUsed, next)) != 0; next += recLen) {
            if (NameKey(fData + next + 3, static_cast<unsigned char>(fData[next + 1])) == key)
                break;
        }
        // Searching from off is enough: the erased record was the name's first, and what followed
        // it now starts at off. When a later duplicate was erased, the first offset is left as it
        // is.
        fFirsts[erased] = next;
    }
}

// Offset of the last record, or -1 when there is none. Records can only be read forwards, so after
// the last one was erased its predecessor is found by one walk, and the answer is kept.
int32 VarStore::LastRecord()
{
    if (fUsed == 0)
        return -1;
    if (fLastRecord == kLastUnknown) {
        int32 off = 0;
        for (int32 recLen; (recLen = RecordLengthAt(fData, fUsed, off)) != 0; off += recLen)
            fLastRecord = off;
    }
    return fLastRecord;
}

// Whether length bytes can be read at record without leaving the area or the record buffer it
// points into. For a pointer elsewhere only null is refused: its record has to be complete.
bool VarStore::Fits(const char* record, size_t length) const
{
    if (fData != nullptr && record >= fData && record < fData + fCapacity)
        return length <= static_cast<size_t>(fData + fCapacity - record);
    if (record >= fRecBuf && record < fRecBuf + sizeof(fRecBuf))
        return length <= static_cast<size_t>(fRecBuf + sizeof(fRecBuf) - record);
    return record != nullptr;
}

// Checks in two steps, as the name's length must be readable before the name can be. On false the
// current name keeps its settled value.
bool VarStore::GetVarNamFrom(const char* record)
{
    // Settled first: a pending lookup loaded later would overwrite the name taken here.
    Settle();
    if (!Fits(record, 3) || record[2] != '[')
        return false;
    int n = static_cast<unsigned char>(record[1]);
    if (!Fits(record, 3 + n))
        return false;
    if (n > kVarNameMax)
        n = kVarNameMax;
    memcpy(fCurName, record + 3, n);
    fCurName[n] = '\0';
    return true;
}

// The value is found through the name's stored length, so the record is checked three times: up to
// that byte, up to the value's length byte, and up to the value's end.
bool VarStore::GetVarInhFrom(const char* record)
{
    Settle();
    if (!Fits(record, 2))
        return false;
    int n = static_cast<unsigned char>(record[1]);
    if (!Fits(record, 5 + n))
        return false;
    int v = static_cast<unsigned char>(record[4 + n]);
    if (!Fits(record, 6 + n + v))
        return false;
    if (v > kVarValueMax)
        v = kVarValueMax;
    memcpy(fCurValue, record + 6 + n, v);
    fCurValue[v] = '\0';
    fCurValueLength = v;
    return true;
}

// Distance from the record's start to its closing zero byte: 11 for "A$" with "hi". An unreadable
// record gives 1, so that a caller adding the result still moves on.
int VarStore::GetNextVarPos(const char* record)
{
    int n = Fits(record, 3) && record[2] == '[' ? static_cast<unsigned char>(record[1]) : -1;
    if (n < 0 || !Fits(record, 5 + n)) {
        DiagPrintf("##GetNextVarPos:OOPSS##\n");
        return 1;
    }
    return n + static_cast<unsigned char>(record[4 + n]) + 7;
}

// Walks from the start, because only that proves that the pointer is the start of a record: a
// value may hold bytes that look like one. Answers -1 for a pointer into the middle of a record or
// outside the used bytes.
int32 VarStore::RecordOffset(const char* record) const
{
    if (fData == nullptr || record < fData || record >= fData + fUsed)
        return -1;
    int32 want = static_cast<int32>(record - fData);
    int32 off = 0;
    while (off < want) {
        int32 length = RecordLengthAt(fData, fUsed, off);
        if (length == 0)
            return -1;
        off += length;
    }
    return off == want && RecordLengthAt(fData, fUsed, off) ? off : -1;
}

// Finds the first record of the name, by index or by walk, with the same effect on fLastPos and
// the current name and value. SetVariable relies on fLastPos after a hit.
int32 VarStore::FindRecord(const char* varName, size_t length)
{
    if (!fIndexed)
        return FindRecordByWalk(varName, length);
    int32 entry = length >= 1 && length <= kVarNameMax ? FindEntry(NameKey(varName, length)) : -1;
    if (entry < 0) {
        // A walk over every record leaves the last one's name.
        int32 last = LastRecord();
        if (last >= 0) {
            fLastPos = 0;
            GetVarNamFrom(fData + last);
        }
        return -1;
    }
    int32 off = fFirsts[entry];
    // Only the offset is noted; name and value are copied when somebody needs them. Whatever moves
    // or overwrites records must settle this first or load it with LoadFound.
    fCurPending = off;
    fLastPos = static_cast<uint32>(off);
    return off;
}

// Copies name and value of the record at off into the current ones and ends the pending state. The
// offset must be that of a valid record, as nothing is checked here.
void VarStore::LoadFound(int32 off) const
{
    const unsigned char* r = reinterpret_cast<const unsigned char*>(fData) + off;
    int n = r[1];
    int v = r[4 + n];
    CopyShort(fCurName, r + 3, static_cast<size_t>(n));
    fCurName[n] = '\0';
    CopyShort(fCurValue, r + 6 + n, static_cast<size_t>(v));
    fCurValue[v] = '\0';
    fCurValueLength = v;
    fCurPending = -1;
}

// The lookup without an index. It settles first, so that an older pending lookup cannot replace
// what the walk leaves behind.
int32 VarStore::FindRecordByWalk(const char* varName, size_t length)
{
    Settle();
    int32 off = 0;
    int32 last = -1;
    for (int32 recLen; (recLen = RecordLengthAt(fData, fUsed, off)) != 0; off += recLen) {
        const char* r = fData + off;
        if (static_cast<unsigned char>(r[1]) == length && memcmp(r + 3, varName, length) == 0) {
            GetVarNamFrom(r);
            GetVarInhFrom(r);
            fLastPos = static_cast<uint32>(off);
            return off;
        }
        fLastPos = 0;
        last = off;
    }
    // The name of the record read last, as a step-by-step walk leaves it.
    if (last >= 0)
        GetVarNamFrom(fData + last);
    return -1;
}

// Finds names with or without a closing '$', unlike IsVaria. A null name counts as empty and is
// not found.
bool VarStore::FindeID(const char* varName)
{
    if (varName == nullptr)
        varName = "";
    size_t length = strlen(varName);
    if (length <= kVarNameMax && FindRecord(varName, length) >= 0)
        return true;
    DiagPrintf("NOT FOUND IN VARS:'%s'\n", varName);
    return false;
}

bool VarStore::IsVaria(const char* token)
{
    if (token == nullptr)
        return false;
    // One byte more than the longest name is enough to tell that a token is too long, without
    // reading all of it.
    return IsVaria(token, strnlen(token, kVarNameMax + 1));
}

// Not a mere test: a token that passes the checks is looked up, which changes the current variable
// and fLastPos.
bool VarStore::IsVaria(const char* token, size_t length)
{
    if (length == 0 || length > kVarNameMax || token[length - 1] != '$')
        return false;
    return FindRecord(token, length) >= 0;
}

// Gives the value without copying it where possible. It then points into the area, is followed by
// ']' instead of a zero byte, and holds only until the store is changed; use valueLength.
bool VarStore::FindValue(const char* token, size_t length, const char** value, size_t* valueLength)
{
    if (!IsVaria(token, length))
        return false;
    if (fCurPending >= 0) {
        const unsigned char* r = reinterpret_cast<const unsigned char*>(fData) + fCurPending;
        *value = reinterpret_cast<const char*>(r) + 6 + r[1];
        *valueLength = r[4 + r[1]];
    } else {
        *value = fCurValue;
        *valueLength = fCurValueLength;
    }
    return true;
}

// Appends without looking for the name, so duplicates can arise; lookups then find the oldest.
// Name and value are cut to their limits. False when either is empty or the area is full.
bool VarStore::PutVarToEnd(const char* varName, const char* value)
{
    size_t n = strnlen(varName ? varName : "", kVarNameMax);
    size_t v = strnlen(value ? value : "", kVarValueMax);
    // A length byte of 0 would make the record unreadable.
    if (n == 0 || v == 0 || fData == nullptr)
        return false;
    Settle();
    size_t length = n + v + 8;
    // The area is never filled to its last byte: with 20 bytes and 10 used, a record of 10 is
    // refused.
    if (static_cast<size_t>(fUsed) + length >= fCapacity) {
        DiagPrintf("No Var-Memory!\n");
        return false;
    }
    // Formatted in place behind the used bytes, unless name or value lie in
    // the area themselves (then the record buffer takes it first).
    auto inArea = [&](const char* text, size_t size) {
        uintptr_t from = reinterpret_cast<uintptr_t>(text);
        uintptr_t area = reinterpret_cast<uintptr_t>(fData);
        return from < area + fCapacity && from + size > area;
    };
    bool viaBuffer = inArea(varName, n) || inArea(value, v);
    FormatRecord(viaBuffer ? fRecBuf : fData + fUsed, varName, n, value, v);
    if (viaBuffer)
        memcpy(fData + fUsed, fRecBuf, length);
    if (fIndexed)
        IndexAppend(NameKey(varName, n), fUsed);
    fLastRecord = fUsed;
    fUsed += static_cast<int32>(length);
    // Counts records written: a variable set twice adds two, and erasing takes nothing off.
    fRecCount++;
    return true;
}

void VarStore::FormatRecord(char* r, const char* varName, size_t n, const char* value, size_t v)
{
    r[0] = 0x01;
    r[1] = static_cast<char>(n);
    r[2] = '[';
    CopyShort(r + 3, varName, n);
    r[3 + n] = ']';
    r[4 + n] = static_cast<char>(v);
    r[5 + n] = '[';
    CopyShort(r + 6 + n, value, v);
    r[6 + n + v] = ']';
    r[7 + n + v] = '\0';
}

// Accepts only the start of a record in the area; one in the record buffer is refused by
// RecordOffset.
bool VarStore::EraseVarFrom(char* record)
{
    int32 off = Fits(record, 3) && record[2] == '[' ? RecordOffset(record) : -1;
    if (off < 0) {
        DiagPrintf("OOps\n");
        return false;
    }
    EraseRecordAt(off);
    return true;
}

// Closes the gap by moving the later records forward. The bytes behind the new end are not
// cleared.
void VarStore::EraseRecordAt(int32 off)
{
    int32 length = RecordLengthAt(fData, fUsed, off);
    if (length == 0)
        return;
    // Must come before the move: the pending record may be this one or one behind it, and its
    // offset would then point at other bytes.
    Settle();
    // Taken now, since the move overwrites the name. IndexErase in turn needs the moved area and
    // the lowered fUsed.
    uint64 key = NameKey(fData + off + 3, static_cast<unsigned char>(fData[off + 1]));
    memmove(fData + off, fData + off + length, fUsed - off - length);
    fUsed -= length;
    if (fIndexed)
        IndexErase(key, off, length);
    if (fLastRecord == off)
        fLastRecord = fUsed > 0 ? kLastUnknown : -1;
    else if (fLastRecord > off)
        fLastRecord -= length;
}

// An empty or null value is stored as "[*] ", because a record cannot hold a value of length 0.
bool VarStore::AddVar(const char* varName, const char* value)
{
    // Copies first: the arguments may point into this store's own buffers.
    char newName[kVarNameMax + 1];
    char newValue[kVarValueMax + 1];
    size_t n = BoundedCopyN(newName, varName ? varName : "", kVarNameMax, sizeof(newName));
    bool empty = value == nullptr || value[0] == '\0';
    size_t v = BoundedCopyN(newValue, empty ? "[*] " : value, kVarValueMax, sizeof(newValue));
    return SetVariable(newName, n, newValue, v);
}

// Replaces the first record of a name ending in '$'; other names are appended each time. Name and
// value must lie outside the store, and eight bytes must be readable at newName, as NameKeyOf8
// loads them at once.
bool VarStore::SetVariable(const char* newName, size_t n, const char* newValue, size_t v)
{
    // A record cannot hold an empty name: such a variable is not set.
    if (n == 0)
        return false;
    // A variable set again and again (every card's): one lookup, and its
    // record moves to the end in one step.
    if (fIndexed && newName[n - 1] == '$') {
        int32 entry = FindEntry(NameKeyOf8(newName, n));
        if (entry >= 0 && fCounts[entry] == 1 && ReplaceRecord(entry, newName, n, newValue, v))
            return true;
    }
    // The lookup of IsVaria finds the same first record FindeID would.
    if (IsVaria(newName, n))
        EraseRecordAt(static_cast<int32>(fLastPos));
    // The old record is gone by now, so if the new one does not fit the variable is no longer in
    // the store.
    return PutVarToEnd(newName, newValue);
}

// Erase and append in one, for a name with exactly one record. Its index entry stays and only gets
// a new offset, which saves removing and adding it. On false nothing has been changed.
bool VarStore::ReplaceRecord(int32 entry, const char* varName, size_t n, const char* value,
                             size_t v)
{
    int32 off = fFirsts[entry];
    const unsigned char* r = reinterpret_cast<const unsigned char*>(fData) + off;
    int32 oldLength = r[1] + r[4 + r[1]] + 8;
    size_t newLength = n + v + 8;
    // When the new record does not fit, erase and refusal take their course.
    if (static_cast<size_t>(fUsed - oldLength) + newLength >= fCapacity)
        return false;
    // Loaded before the move overwrites the record: the old value stays the current one, as after
    // a lookup followed by an erase.
    LoadFound(off);
    fLastPos = static_cast<uint32>(off);
    memmove(fData + off, fData + off + oldLength, fUsed - off - oldLength);
    fUsed -= oldLength;
    ShiftEntriesBehind(off, oldLength);
    FormatRecord(fData + fUsed, varName, n, value, v);
    fFirsts[entry] = fUsed;
    fLastRecord = fUsed;
    fUsed += static_cast<int32>(newLength);
    fRecCount++;
    return true;
}

// "_v__" has no closing '$', so a second call appends another record of it, while the others are
// replaced.
void VarStore::AddDefVars()
{
    AddVar("_v__", "0.46");
    AddVar("CR$", "\n\r");
    AddVar("ID1$", "-Sample Author--");
    AddVar("ID2$", "-Sample Street--");
}

// Sets time and date of the run. If the clock cannot be read or formatted, the text is empty and
// AddVar stores "[*] ".
void VarStore::SetJobVars(ListHead* /*list*/)
{
    time_t now = time(nullptr);
    struct tm local;
    char text[256];
    bool haveTime = localtime_r(&now, &local) != nullptr;
    if (!haveTime || strftime(text, sizeof(text), "%H:%M:%S", &local) == 0)
        text[0] = '\0';
    AddVar("SYSTIME$", text);
    if (!haveTime || strftime(text, sizeof(text), "%d.%m.%Y", &local) == 0)
        text[0] = '\0';
    AddVar("SYSDATE$", text);
}

// Sets REC_NR$ to index + 1 and ID0$, ID1$ and so on to the card's fields. A null list or an index
// past its end changes nothing.
void VarStore::SetIdVarsB(ListHead* list, unsigned long index)
{
    if (list == nullptr || index >= list->anzahl)
        return;
    // Runs once for every card of a job: the names are made without printf.
    // Names and values lie outside the store and are not cut (a field holds
    // at most 180 bytes): they are set without copying them first.
    // A job counts its cards up: the number of the next card is the last
    // one's counted up by one.
    if (fRecNrLength > 0 && index == fRecNrIndex + 1) {
        // The text for index 8 is "9"; for index 9 it is counted up to "10" without a division.
        fRecNrLength = CountUp(fNumBuf, fRecNrLength);
    } else {
        fRecNrLength = static_cast<size_t>(PutDecimal(fNumBuf, index + 1) - fNumBuf);
    }
    fNumBuf[fRecNrLength] = '\0';
    fRecNrIndex = index;
    // The quick way works once an earlier card has left its variables at the end of the area.
    // Otherwise it answers false with the records untouched, and they are set one by one below.
    if (SetCardTail(list, index))
        return;
    SetVariable("REC_NR$", 7, fNumBuf, fRecNrLength);
    char varName[32] = "ID0";
    size_t digits = 1;
    // The card is read once, field after field.
    FieldCursor fields(list, static_cast<uint32>(index));
    char value[kMaxFieldLength + 1];
    for (int32 n = 0; n < list->AnzCells; n++) {
        if (n > 0)
            digits = CountUp(varName + 2, digits);
        // Written anew for each name, as a number that grows takes the place of the '$': "ID9$"
        // becomes "ID10" and then "ID10$".
        varName[2 + digits] = '$';
        varName[3 + digits] = '\0';
        size_t v = std::min(fields.Next(value), size_t(kVarValueMax));
        size_t nameLength = 3 + digits;
        // SetVariable does not cut names, so one that is too long goes through AddVar.
        if (nameLength > kVarNameMax) {
            AddVar(varName, value);
            continue;
        }
        if (v == 0)
            SetVariable(varName, nameLength, "[*] ", 4);
        else
            SetVariable(varName, nameLength, value, v);
    }
}

// Prepares names and keys for REC_NR$ and the fields, where variable i is field i - 1. They depend
// only on the count, so SetCardTail makes them again only when that changes.
void VarStore::MakeCardNames(int32 count)
{
    fCardVarCount = count;
    char name[16] = "ID0$";
    size_t digits = 1;
    for (int32 i = 0; i < count; i++) {
        CardVar& c = fCardVars[i];
        size_t n = 7;
        if (i == 0) {
            memcpy(c.name, "REC_NR$", n);
        } else {
            if (i > 1)
                digits = CountUp(name + 2, digits);
            name[2 + digits] = '$';
            n = 3 + digits;
            memcpy(c.name, name, n);
        }
        c.n = static_cast<uint8>(n);
        c.key = NameKey(c.name, n);
        // No entry known yet; SetCardTail looks it up by the key and keeps it for the next card.
        c.entry = -1;
    }
}

// Writes all variables of a card in one pass instead of moving the tail once for each. The result
// is byte for byte that of ReplaceRecord called for each in turn. All checks come first, so a
// false leaves the area as it was for the caller's slow way.
bool VarStore::SetCardTail(ListHead* list, unsigned long index)
{
    const int32 count = list->AnzCells + 1;
    if (!fIndexed || fCardVars == nullptr || fOldTail == nullptr || count < 1 || count > fEntryMax)
        return false;
    if (fCardVarCount != count)
        MakeCardNames(count);
    CardVar* vars = fCardVars;
    vars[0].value = fNumBuf;
    vars[0].v = static_cast<uint8>(fRecNrLength);
    FieldCursor fields(list, static_cast<uint32>(index));
    for (int32 i = 1; i < count; i++) {
        size_t length;
        if (!fields.NextInPlace(&vars[i].value, &length))
            return false;
        vars[i].v = static_cast<uint8>(length);
    }
    // The records must be the tail, in order, and every step must fit.
    int32 off = 0;
    int32 used = fUsed;
    for (int32 i = 0; i < count; i++) {
        CardVar& c = vars[i];
        int32 e = c.entry;
        // A remembered entry is used only if it still belongs to the name, since RemoveEntry may
        // have given its number to another.
        if (e < 0 || e >= fEntryCount || fKeys[e] != c.key) {
            e = FindEntry(c.key);
            if (e < 0)
                return false;
            c.entry = e;
        }
        if (i == 0)
            off = fFirsts[e];
        // A second record of the name, or one out of order, would make the single steps end
        // differently.
        if (fCounts[e] != 1 || fFirsts[e] != off)
            return false;
        const unsigned char* r = reinterpret_cast<const unsigned char*>(fData) + off;
        c.oldLength = r[1] + r[4 + r[1]] + 8;
        off += c.oldLength;
        used += c.n + c.v + 8 - c.oldLength;
        // The same limit as in ReplaceRecord, tested after each step: a long value early in the
        // card can exceed it even if the final size would fit.
        if (static_cast<uint32>(used) >= fCapacity)
            return false;
        c.usedAfter = used;
        c.oldEnd = off;
    }
    // Other records follow the card's variables, so these are not the tail.
    if (off != fUsed)
        return false;

    const int32 start = fFirsts[vars[0].entry];
    const int32 oldBytes = fUsed - start;
    // The new records are written over the old ones, whose bytes are needed again for the part
    // behind the new end.
    memcpy(fOldTail, fData + start, oldBytes);
    // The last step's lookup found the old record of the last variable.
    LoadFound(vars[count - 1].oldEnd - vars[count - 1].oldLength);
    int32 write = start;
    for (int32 i = 0; i < count; i++) {
        CardVar& c = vars[i];
        FormatRecord(fData + write, c.name, c.n, c.value, c.v);
        // Only these offsets change: the names in front of start keep their places.
        fFirsts[c.entry] = write;
        fLastRecord = write;
        write += c.n + c.v + 8;
    }
    // Behind the new end each step left the bytes it moved and wrote: the
    // old records after its own, then the new ones up to its own. A byte
    // keeps what the last step that reached it left there.
    int32 reached = write;
    // From the last step but one backwards, so the latest step to reach a byte decides it. The
    // bytes matter because SaveVar and ZeigeVar put out the whole area, not just the used part.
    // Example: start 100, old lengths 12 and 20, new ones 18 and 12. The records end at 130, but
    // the first step had reached 138, so 130 to 137 are filled as it left them.
    for (int32 i = count - 2; i >= 0; i--) {
        const int32 upTo = vars[i].usedAfter;
        if (upTo <= reached)
            continue;
        const int32 oldRest = start + oldBytes - vars[i].oldEnd; // old bytes after step i
        const int32 split = start + oldRest;
        if (reached < split) {
            int32 to = upTo < split ? upTo : split;
            memcpy(fData + reached, fOldTail + (vars[i].oldEnd - start) + (reached - start),
                   to - reached);
            reached = to;
        }
        // After step i the new records began at split; now they begin at start, oldRest lower. In
        // the example oldRest is 20, so 130 to 137 are copied from 110 to 117. The source ends at
        // or before the new end, so the ranges do not overlap.
        if (reached < upTo)
            memcpy(fData + reached, fData + reached - oldRest, upTo - reached);
        reached = upTo;
    }
    // Each single step would have found its record at start, the ones before it having moved to
    // the end.
    fLastPos = static_cast<uint32>(start);
    fUsed = write;
    fRecCount += count;
    return true;
}

// The folder must end in "/", as SaveVar puts the file name straight behind it. Null or empty
// brings back the default folder.
void VarStore::SetDumpFolder(const char* folder)
{
    BoundedCopy(fDumpFolder, folder ? folder : "", sizeof(fDumpFolder));
}

// Gives the results folder beside the program if it exists, else a folder in the user's cache,
// made when needed and open to its owner only. False when neither can be had or a path is too
// long.
bool VarStore::DefaultDumpFolder(char* folder, size_t size)
{
    // Never the current folder: the dump holds card values and would replace
    // a file of the user's there.
    struct stat st;
    int n = snprintf(folder, size, "%s_RESULTS/", ProgramFolder());
    if (n > 0 && size_t(n) < size && stat(folder, &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    char cache[kStreamPathSize];
    if (find_directory(B_USER_CACHE_DIRECTORY, 0, true, cache, sizeof(cache)) != B_OK)
        return false;
    n = snprintf(folder, size, "%s/dravo", cache);
    if (n < 0 || size_t(n) >= size || (mkdir(folder, 0700) != 0 && errno != EEXIST))
        return false;
    return snprintf(folder, size, "%s/dravo/", cache) < int(size);
}

// Writes the whole capacity, including what erased records left behind the used bytes. Without an
// area nothing is written.
void VarStore::SaveVar()
{
    if (fData == nullptr)
        return;
    char folder[kStreamPathSize];
    if (fDumpFolder[0] != '\0') {
        BoundedCopy(folder, fDumpFolder, sizeof(folder));
    } else if (!DefaultDumpFolder(folder, sizeof(folder))) {
        DiagPrintf("VVR: no folder for the dump\n");
        return;
    }
    char path[kStreamPathSize + 16];
    // A path that was cut would name another file, so no dump is written then.
    if (snprintf(path, sizeof(path), "%s%s.vvr", folder, fName) >= (int)sizeof(path))
        return;
    // A snapshot rewritten often: replaced atomically, not synced.
    if (WriteFileSafely(path, fData, fCapacity,
                        {.attributes = B_SAFE_FRESH_ATTRIBUTES,
                         .keepMode = false,
                         .newMode = 0644,
                         .durable = false,
                         .followLink = false}) != B_OK)
        DiagPrintf("VVR: dump '%s' not written\n", path);
}

// Prints the raw area to its full capacity, with a line break after each 0x01 byte, which starts a
// record.
void VarStore::ZeigeVar()
{
    DiagPrintf("--VyVarRam : '%s' --\n", fName);
    for (uint32 i = 0; fData != nullptr && i < fCapacity; i++) {
        DiagWrite(fData + i, 1);
        if (fData[i] == 0x01)
            DiagWrite("\n", 1);
    }
    DiagPrintf("\n--size: %d -- used: %d --", static_cast<int>(fCapacity), static_cast<int>(fUsed));
}

// start is a record number, not an offset. Listing goes through the current name and value, so the
// last record listed becomes the current variable.
void VarStore::ListeVonVars(unsigned start)
{
    int32 off = 0;
    int count = 0;
    for (int32 length; (length = RecordLengthAt(fData, fUsed, off)) != 0; off += length, count++) {
        if (static_cast<unsigned>(count) < start)
            continue;
        GetVarNamFrom(fData + off);
        GetVarInhFrom(fData + off);
        DiagPrintf("[%d] @%d '%s' = '%s'\n", count, static_cast<int>(off), fCurName, fCurValue);
    }
}

void VarStore::VarInfo()
{
    DiagPrintf("VVR '%s': size %u used %d records %d ok %d\n", fName,
               static_cast<unsigned>(fCapacity), static_cast<int>(fUsed),
               static_cast<int>(fRecCount), fOk ? 1 : 0);
}

// Shows the last record, found by a walk of its own, and leaves it as the current variable.
void VarStore::LastIn()
{
    int32 off = 0;
    int32 last = -1;
    for (int32 length; (length = RecordLengthAt(fData, fUsed, off)) != 0; off += length)
        last = off;
    if (last < 0) {
        DiagPrintf("VVR '%s': empty\n", fName);
        return;
    }
    GetVarNamFrom(fData + last);
    GetVarInhFrom(fData + last);
    DiagPrintf("VVR last: '%s' = '%s'\n", fCurName, fCurValue);
}
