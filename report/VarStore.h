#pragma once
// The variables of a report run: records packed from offset 0 of one fixed
// area ("\x01" length "[" name "]" length value ...), replaced by
// erase-and-append, the first record of a name found first. A lookup
// (FindeID, IsVaria) leaves the variable's name and value in CurName and
// CurValue. Nothing reads or writes outside the area; a record that does not
// fit is refused. Beside the area a name index (name -> its first record)
// answers lookups without walking the records; it is kept in step by every
// append and erase and is never part of the area or its dump. The area is
// written only through these operations.

#include "platform/support/SupportDefs.h"

class BLocker;
struct ListHead;

// Fixed limits of a store.
enum {
    kVarNameMax = 8,
    kVarValueMax = 240,
    kVarRecordMax = kVarNameMax + kVarValueMax + 8,
    kTokenMax = 255,
    kPartCount = 20,
    kPartMax = 255,
    kStreamPathSize = 1024,
};

class VarStore
{
  public:
    VarStore();
    ~VarStore();
    VarStore(const VarStore&) = delete;
    VarStore& operator=(const VarStore&) = delete;

    // A new empty area of size bytes named storeName; false without memory.
    bool Init(const char* storeName, unsigned long size);
    bool AddVar(const char* varName, const char* value);
    bool FindeID(const char* varName);
    bool IsVaria(const char* token);
    // IsVaria of a token of length bytes.
    bool IsVaria(const char* token, size_t length);
    // IsVaria of a token of length bytes that leaves the value where it
    // lies: *value holds *valueLength bytes until the store next changes.
    bool FindValue(const char* token, size_t length, const char** value, size_t* valueLength);
    // A record at record (in the area or the record buffer): its name or
    // value into CurName or CurValue, the offset of the record after it.
    bool GetVarNamFrom(const char* record);
    bool GetVarInhFrom(const char* record);
    int GetNextVarPos(const char* record);
    bool PutVarToEnd(const char* varName, const char* value);
    bool EraseVarFrom(char* record);
    void AddDefVars();
    void SetJobVars(ListHead* list);
    // REC_NR$ and ID0$ ... of the card at index.
    void SetIdVarsB(ListHead* list, unsigned long index);
    // Writes the whole area as "<name>.vvr" into the dump folder.
    void SaveVar();
    void ZeigeVar();
    void ListeVonVars(unsigned start = 0);
    void VarInfo();
    void LastIn();

    // Where SaveVar writes its dump (with a trailing "/"); null or "" (the
    // default) is the program folder's _RESULTS, or the user's cache folder
    // ("dravo" in it) when there is none.
    void SetDumpFolder(const char* folder);
    // The default folder of the dump, with a trailing "/"; false when none.
    static bool DefaultDumpFolder(char* folder, size_t size);

    uint32 Capacity() const { return fCapacity; }
    // The area; the records fill its first Used() bytes.
    char* Data() { return fData; }
    const char* Data() const { return fData; }
    int32 Used() const { return fUsed; }
    int32 RecCount() const { return fRecCount; }
    bool IsOk() const { return fOk; }
    const char* Name() const { return fName; }
    const char* CurName() const
    {
        Settle();
        return fCurName;
    }
    const char* CurValue() const
    {
        Settle();
        return fCurValue;
    }
    size_t CurValueLength() const
    {
        Settle();
        return fCurValueLength;
    }
    // Offset of the record a lookup found last.
    uint32 LastPos() const { return fLastPos; }

  private:
    // Offset of the record that starts at record, or -1 when record is no
    // record boundary of the used area.
    int32 RecordOffset(const char* record) const;
    // Offset of the first record named varName (length bytes), or -1; sets
    // curName, curValue and lastPos as a walk from offset 0 leaves them.
    int32 FindRecord(const char* varName, size_t length);
    int32 FindRecordByWalk(const char* varName, size_t length);
    void EraseRecordAt(int32 off);
    // AddVar of a name of n bytes (1 to 8, in a buffer of at least 8) and a
    // value of v bytes (1 to 240), both terminated there and neither inside
    // this store's buffers.
    bool SetVariable(const char* newName, size_t n, const char* newValue, size_t v);
    // The record found at off into curName, curValue and lastPos.
    void LoadFound(int32 off) const;
    // A lookup leaves the found record's offset; its name and value are
    // copied out only when read or before the area changes.
    void Settle() const
    {
        if (fCurPending >= 0)
            LoadFound(fCurPending);
    }
    // The card variables (REC_NR$, ID0$ ...) set in one pass when they are
    // the area's last records in that order, each its name's only record,
    // and every step fits: area (unused bytes too), index, current name and
    // value end as setting them one by one leaves them. False, nothing
    // changed, otherwise.
    bool SetCardTail(ListHead* list, unsigned long index);
    void MakeCardNames(int32 count);
    static void FormatRecord(char* r, const char* varName, size_t n, const char* value, size_t v);
    // The only record of entry's name replaced by one at the end; false
    // (nothing done) when the new record would not fit.
    bool ReplaceRecord(int32 entry, const char* varName, size_t n, const char* value, size_t v);
    // The last record of the area, or -1 when it is empty.
    int32 LastRecord();

    // The index: a name of at most 8 bytes without NULs is its own key.
    static uint64 NameKey(const char* name, size_t length);
    // The same for a name whose buffer holds at least eight bytes.
    static uint64 NameKeyOf8(const char* name, size_t length);
    uint32 HomeSlot(uint64 key) const;
    int32 FindEntry(uint64 key) const;
    uint32 SlotOf(int32 entry) const;
    void IndexAppend(uint64 key, int32 off);
    void IndexErase(uint64 key, int32 off, int32 length);
    void RemoveEntry(int32 entry);
    // The records behind off moved forward by length.
    void ShiftEntriesBehind(int32 off, int32 length);
    void ClearIndex();
    // False when length bytes from record would leave this store's buffers.
    bool Fits(const char* record, size_t length) const;

    uint32 fCapacity;
    char* fData;
    bool fOk;
    char fName[kVarNameMax + 1];
    mutable char fCurName[kVarNameMax + 1];
    mutable char fCurValue[kVarValueMax + 2];
    mutable size_t fCurValueLength;
    mutable int32 fCurPending = -1;
    char fRecBuf[kVarRecordMax];
    int32 fUsed;
    uint32 fLastPos;
    int32 fRecCount;
    char fNumBuf[32];
    // The card number whose text (fRecNrLength digits) fNumBuf holds.
    unsigned long fRecNrIndex = 0;
    size_t fRecNrLength = 0;
    BLocker* fLock;
    char fDumpFolder[kStreamPathSize];

    // Dense entries (a name's key, its first record, how many records it
    // has), and open-addressed slots (entry numbers, -1 empty) at most half
    // full. A store with more names than the index was made for is walked
    // instead, until the next Init.
    uint64* fKeys;
    int32* fFirsts;
    int32* fCounts;
    int32 fEntryCount;
    int32 fEntryMax;
    int32* fSlots;
    uint32 fSlotMask;
    int fSlotShift;
    bool fIndexed;
    // Offset of the last record; -1 none, kLastUnknown after its erase.
    int32 fLastRecord;

    // One card's variables in the order they are set; names and keys stay
    // from card to card, the entry is checked before it is used.
    struct CardVar
    {
        uint64 key;
        const char* value;
        int32 entry;
        int32 oldLength;
        // The used bytes after this variable's step, and the old records'
        // bytes up to its end.
        int32 usedAfter;
        int32 oldEnd;
        uint8 n;
        uint8 v;
        char name[kVarNameMax];
    };
    CardVar* fCardVars = nullptr;
    int32 fCardVarCount = 0;
    // The old card records while their new ones are written.
    char* fOldTail = nullptr;
};
