#pragma once
// Reader of dBase tables (the dBase III family): each record becomes a card,
// each field a field of the card. Tables come from outside, so the header is
// checked before anything is read or any buffer is sized from it.

#include <cstdio>
#include <sys/types.h>

#include "platform/support/SupportDefs.h"

struct ListHead;

class xBase
{
  public:
    explicit xBase(const char* path);
    ~xBase();

    xBase(const xBase&) = delete;
    xBase& operator=(const xBase&) = delete;

    uint8 Version() const { return fHeader[0]; }
    uint32 zaehleSaetze() const;

    // True for a sound table whose size fits its header; Problem() tells why not.
    bool CheckDBF();
    // "Version: %d |Saetze: %ld |Felder: %ld ", in a static buffer.
    const char* InfoText();

    // Converts one raw record (RecordLength() bytes) into a card text in the
    // card buffer: the deletion flag, then each field followed by 0x02.
    char* SatzDaten(const char* record, const int32* lengths);

    // Appends records first to last (counted from 1) to the list as cards.
    // 0 when they could not all be read (Problem() tells why).
    int32 Daten4DV(ListHead* list, unsigned long first, unsigned long last);

    // Writes the cell layout of the data file name in the data folder.
    bool SetNodeSettings(const char* name);
    // The same for a data file given by its full path.
    bool SetNodeSettingsAt(const char* dataPath);

    // Structure of the table (zero for an unsound one).
    uint16 HeaderLength() const;
    uint16 RecordLength() const;
    int32 FieldCount() const { return fFieldCount; }
    const int32* FieldLengths() const { return fFieldLengths; }
    const char* FieldName(int32 index) const;
    off_t FileSize() const { return fSize; }

    // Why the table was refused, or "" when it is sound so far.
    const char* Problem() const { return fProblem; }
    // Records cut to the size of a card in the last Daten4DV.
    uint32 CutRecords() const { return fCutRecords; }

  private:
    bool CheckStructure();
    void Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));

    FILE* fFile = nullptr;
    uint8 fHeader[32] = {};
    off_t fSize = 0;
    bool fSound = false; // header, descriptors and record length checked

    char* fRecord = nullptr; // record length + 2 bytes
    char* fCard = nullptr;   // one card and its NUL
    int32* fFieldLengths = nullptr;
    char (*fFieldNames)[12] = nullptr;
    int32 fFieldCount = 0;

    uint32 fCutRecords = 0;
    char fPath[B_PATH_NAME_LENGTH] = {};
    char fProblem[160] = {};
};
