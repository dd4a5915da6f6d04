#pragma once
// Reader of dBase tables (the dBase III family, with the descriptors of
// Visual FoxPro and dBase 7): each record becomes a card, each field a field
// of the card. Tables come from outside, so the header is checked before
// anything is read or any buffer is sized from it.
//
// Field text is converted to UTF-8 from the code page of the header's
// language-driver byte (unknown drivers keep the bytes); numeric, date and
// logical fields keep their stored text, binary numbers and times are shown
// as text, and memo fields take their text from the .dbt or .fpt file beside
// the table (its extension in any case); without it they are empty and
// Warning() says so. A record whose deletion flag is neither blank nor "*"
// means the records are shifted: the table is refused as damaged.

#include <cstdio>
#include <string>
#include <sys/types.h>

#include "import/CodePage.h"
#include "platform/support/SupportDefs.h"

struct ListHead;
class WorkGroup;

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
    // The same for a data file given by its full path; the cells of an
    // older layout beyond the new ones are removed. writeFailed, when given,
    // tells a failed attribute write from a layout left alone on purpose.
    bool SetNodeSettingsAt(const char* dataPath, bool* writeFailed = nullptr);

    // Structure of the table (zero for an unsound one).
    uint16 HeaderLength() const;
    uint16 RecordLength() const;
    int32 FieldCount() const { return fFieldCount; }
    // The fields a card shows (system columns are left out).
    int32 VisibleFieldCount() const;
    const int32* FieldLengths() const { return fFieldLengths; }
    const char* FieldName(int32 index) const;
    char FieldType(int32 index) const;
    off_t FileSize() const { return fSize; }
    // The code page the text is converted from, or null when it stays.
    const char* CodePage() const { return fConverter.IsOpen() ? fConverter.Name() : nullptr; }
    // Whether memo fields are read from a memo file.
    bool HasMemoFile() const { return fMemo != nullptr; }

    // Why the table was refused, or "" when it is sound so far.
    const char* Problem() const { return fProblem; }
    // Records cut to the size of a card in the last Daten4DV.
    uint32 CutRecords() const { return fCutRecords; }
    // What the import should tell although the table is read (a memo file
    // that is missing), or "".
    const char* Warning() const { return fWarning; }

  private:
    struct FieldInfo
    {
        char name[32];
        char type;
        uint8 decimals;
        bool hidden;   // a system column (Visual FoxPro's null flags)
        bool asStored; // its text is its bytes (through the code page)
    };

    // SatzDaten; with slack, 15 bytes after the record may be read (the
    // card buffer always has as many to spare).
    // The card's length is then in fCardLength.
    char* RecordToCard(const char* record, const int32* lengths, bool slack);
    // Makes the card of one record in card (kCardLimit + 1 + kCopySlack
    // bytes), converting fields in scratch with converter; returns its
    // length without the NUL and sets *cut when it had to be cut. Changes
    // nothing of the table's: several threads may make cards at once, each
    // with a converter of its own unless the table's may be shared, and
    // with notes, where the diagnostics of its cards wait to be written in
    // record order (null: written at once).
    size_t MakeCard(const char* record, const int32* lengths, bool slack, char* card,
                    std::string* scratch, bool* cut, CodePageConverter& converter,
                    std::string* notes);
    // Reads count records from record number first on and appends their
    // cards, making them on the threads of group in pieces that hold the
    // memory for it; false (Problem() tells why) when not all could be
    // appended.
    struct CardPieces;
    bool AppendRecordsInParallel(ListHead* list, uint64 first, uint64 count, WorkGroup& group,
                                 CardPieces& pieces);
    bool CheckStructure();
    void OpenMemoFile();
    // Whether a field of this type and length keeps its text in the memo file.
    static bool InMemoFile(char type, size_t length);
    // Refuses the table when record number n (its bytes at record) is not
    // a live or deleted record.
    bool CheckFlag(const char* record, uint64 n);
    // Whether FieldText gives a field of this type and length as its bytes.
    bool TextAsStored(char type, size_t length) const;
    // The field's text as a card shows it, appended to out.
    void FieldText(int32 index, const char* bytes, size_t length, std::string* out,
                   CodePageConverter& converter, std::string* notes);
    bool MemoText(const char* bytes, size_t length, std::string* out, CodePageConverter& converter,
                  std::string* notes);
    void Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));

    FILE* fFile = nullptr;
    uint8 fHeader[32] = {};
    off_t fSize = 0;
    bool fSound = false; // header, descriptors and record length checked

    char* fRecord = nullptr; // fChunk records, then kCopySlack zeros
    uint64 fChunk = 0;       // records read at once
    char* fCard = nullptr;   // one card and its NUL, and kCopySlack bytes
    size_t fCardLength = 0;  // of the last card made, without its NUL
    int32* fFieldLengths = nullptr;
    FieldInfo* fFields = nullptr;
    int32 fFieldCount = 0;
    bool fFoxPro = false; // Visual FoxPro: binary memo numbers and numbers
    bool fLevel7 = false; // dBase 7: 48-byte descriptors

    CodePageConverter fConverter;
    std::string fScratch;
    FILE* fMemo = nullptr;
    bool fMemoFox = false; // .fpt blocks (big-endian type and length)
    uint32 fMemoBlock = 512;
    off_t fMemoSize = 0;
    bool fMemoMissing = false; // memo fields without their file: empty

    uint32 fCutRecords = 0;
    char fPath[B_PATH_NAME_LENGTH] = {};
    char fProblem[160] = {};
    char fWarning[B_PATH_NAME_LENGTH + 64] = {};
};
