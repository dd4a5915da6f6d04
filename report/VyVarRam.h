#pragma once
// The report store: variables packed as records into one fixed area, plus the
// buffers of the line evaluator and the result stream of one report run.

#include <cstdio>

#include "platform/storage/SafeFile.h"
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

// What went wrong with the result of a store; several may be set.
enum {
    kResultNotCreated = 1 << 0,
    kResultWriteFailed = 1 << 1,
    kResultNotRenamed = 1 << 2,
    kResultNotTyped = 1 << 3,
    kResultNotOpened = 1 << 4,
    kResultNotPrinted = 1 << 5,
};

class VyVarRam
{
  public:
    VyVarRam();
    ~VyVarRam();
    VyVarRam(const VyVarRam&) = delete;
    VyVarRam& operator=(const VyVarRam&) = delete;

    // The store.
    bool Init(const char* storeName, unsigned long size);
    bool AddVar(const char* varName, const char* value);
    bool FindeID(const char* varName);
    bool IsVaria(const char* token);
    bool GetVarNamFrom(const char* record);
    bool GetVarInhFrom(const char* record);
    int GetNextVarPos(const char* record);
    bool PutVarToEnd(const char* varName, const char* value);
    bool EraseVarFrom(char* record);
    void AddDefVars();
    void SetJobVars(ListHead* list);
    void SetIdVarsB(ListHead* list, unsigned long index);
    void SaveVar();
    void ZeigeVar();
    void ListeVonVars(unsigned start = 0);
    void VarInfo();
    void LastIn();

    // The line evaluator.
    void ZerlegeLine(const char* line);
    bool IsText(const char* token);
    bool IsLToken(const char* token);
    void func_arr(const char* token);
    void CleanTokVar(int last);
    char* DoToken(char* part, int k);
    int DoMatchS(const char* text, const char* pattern);
    const char* DoWordsS(const char* text, int unused);
    char* DoFTimeS(const char* format, int unused);
    char* DoSTRS(const char* count, const char* code, int unused);
    int WoIsEinesDavon(const char* text, const char* set, int from);
    void ListTokVar(int last);

    // The result stream.
    FILE* SetStreamTo(int type, const char* folder);
    // The same with the result folder given whole (ending in "/").
    FILE* SetStreamToFolder(int type, const char* resultsFolder);
    // Writes into a stream the caller owns (standard output); never finished.
    void SetStreamToHandle(int type, FILE* handle);
    void OUT(const char* text);
    // Finishes the result; false when any step failed (see ResultErrors).
    bool CloseStream(int target, bool show);
    int ResultErrors() const { return fResultErrors; }
    // A short text for the first failure, empty when none.
    const char* ResultErrorText() const { return fResultErrorText; }

    // Where SaveVar writes its dump; null (the default) is the current folder.
    void SetDumpFolder(const char* folder);

    uint32 capacity;
    char* data;
    bool ok;
    char name[kVarNameMax + 1];
    char curName[kVarNameMax + 1];
    char curValue[kVarValueMax + 2];
    char recBuf[kVarRecordMax];
    int32 used;
    uint32 lastPos;
    int32 recCount;
    char parts[kPartCount][kPartMax + 1];
    char numBuf[256];
    int32 streamType;
    char streamPath[kStreamPathSize];
    FILE* stream;
    BLocker* lock;

  private:
    // Offset of the record that starts at record, or -1 when record is no
    // record boundary of the used area.
    int32 RecordOffset(const char* record) const;
    // Offset of the first record named varName (length bytes), or -1; sets
    // curName, curValue and lastPos as a lookup does.
    int32 FindRecord(const char* varName, size_t length);
    void EraseRecordAt(int32 off);
    // False when length bytes from record would leave this store's buffers.
    bool Fits(const char* record, size_t length) const;
    bool MatchFrom(const char* text, int textLen, const char* pattern, int patternLen, int p,
                   int s);
    void NoteResultError(int error, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void CloseHandle();
    // Renames the temporary result over streamPath when good, else removes it.
    bool FinishResultFile(bool good);

    // Result buffers of WORDS$, STRING$ and F_TIME$.
    char fWordsBuf[256];
    char fStringBuf[256];
    char fTimeBuf[256];
    // Failed (pattern, text) positions of the current IF match, one bit each.
    unsigned char fMatchSeen[(kPartMax + 1) * (kPartMax + 1) / 8 + 1];
    bool fStreamOpened;
    bool fStreamOwned;
    int fResultErrors;
    char fResultErrorText[256];
    char fDumpFolder[kStreamPathSize];
    // The result is written beside streamPath and renamed over it when whole.
    SafeFileWriter fResultFile;
};

// The stores of the main window; only index 1 is used.
extern VyVarRam* vvr[5];
