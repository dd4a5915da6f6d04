#pragma once
// One whole file in memory with a read position, a line reader and a card
// scanner driven by class-wide delimiter settings.

#include "platform/storage/SafeFile.h"
#include "platform/support/Locker.h"
#include "platform/support/SupportDefs.h"

struct ReadWatcher;

// Longest card text the scanner returns; longer cards are split.
static const int32 kMaxCardScan = 5119;

// The first mark byte in [from, limit), or limit when there is none; every
// fieldEnd byte before it becomes 2, and those after it up to limit may
// (they would in the cards that follow: the mark is no fieldEnd). Bytes up
// to readable may be read. The scanner's one pass over a text import's card.
const char* MarkAndFieldEnds(char* from, const char* limit, const char* readable, char mark,
                             char fieldEnd);

class FileToRam
{
  public:
    explicit FileToRam(const char* path);
    // The same, with watcher seeing the file's bytes as they are read.
    FileToRam(const char* path, const ReadWatcher* watcher);
    ~FileToRam();

    FileToRam(const FileToRam&) = delete;
    FileToRam& operator=(const FileToRam&) = delete;

    void load(const char* path);
    void setname();
    // Reads the next line into line.
    void getblock();
    // The next card, or null when there is none. A card longer than
    // kMaxCardScan bytes is cut there and its rest begins the next card. The
    // text lives in the buffer (the scan rewrites the bytes it has passed)
    // and stays valid until the object is deleted or gives its buffer away,
    // except a cut card that had no room in place (LastCardInPlace() false):
    // that one is valid until the next call. The settings stay as they are
    // while one buffer is scanned: the scan may rewrite field ends ahead.
    char* ScanDaten();
    bool LastCardInPlace() const { return fInPlace; }
    // True when the last card returned is a piece of a longer card: its
    // first piece, or one of those that follow.
    bool LastCardWasCut() const { return fLastCut; }

    static void SetStaticImpDefs(unsigned char send, unsigned char fend, unsigned char dnicht,
                                 bool use);
    static void ViewStaticImpDefs();
    void getinfo();

    // Hands the buffer to the caller, who frees it with free(); the object
    // keeps no data afterwards (flag 0, size 0).
    char* ReleaseData();

    // True when a setting (0..255) equals a data byte taken as signed: a
    // setting of 128 or more never matches.
    static bool Matches(unsigned char setting, char byte)
    {
        return static_cast<int>(static_cast<signed char>(byte)) == static_cast<int>(setting);
    }

    int32 flag;
    char name[100];
    char path[B_PATH_NAME_LENGTH];
    // Why the file was not loaded (flag 0): an errno value (ENAMETOOLONG,
    // ENOENT, EACCES, EISDIR, EINVAL for a FIFO or device, EFBIG for 2 GB or
    // more, ENOMEM, EAGAIN when it changed while it was read, EIO...), 0
    // when it was loaded.
    int loadError = 0;
    // The file as it was read (exists false when it was not).
    file_identity identity;
    char* data; // size bytes of the file, then one NUL
    int32 size;
    int32 pos;
    int32 lastLen;
    BLocker lock;
    char line[1024];
    char info[1024];

    static int32 anzahl;

  private:
    // ScanDaten's whole way, from offset p on.
    char* ScanCard(int32 p, bool wasCut);
    // Whether the settings let a scan turn field ends into 2 before it
    // knows the card they belong to: the 2 must stay a plain field end.
    static bool TurnsFieldEndsAhead();

    const ReadWatcher* fWatcher = nullptr;
    bool fCutAtPos = false; // the last card was cut: the rest begins at pos
    bool fInPlace = true;
    bool fLastCut = false;
    // Where the next card mark and the next byte to drop were found (offsets,
    // size for none), so that the pieces of a long card do not search the
    // rest of the file again: the scan stays linear in the card's length.
    int32 fMarkAt = -1;
    int32 fDropAt = -1;
    char fCutCard[kMaxCardScan + 1];

  public:
    static unsigned char send;
    static unsigned char fend;
    static unsigned char dnicht;
};

// The class-wide scan settings for the lifetime of the guard; when it goes
// (on every path) the native ones (1, 2, 0) are back. The default form only
// restores, for a function that scans with the settings its caller set.
class ScanSettingsScope
{
  public:
    ScanSettingsScope() = default;
    ScanSettingsScope(unsigned char send, unsigned char fend, unsigned char dnicht)
    {
        FileToRam::SetStaticImpDefs(send, fend, dnicht, true);
    }
    ~ScanSettingsScope() { FileToRam::SetStaticImpDefs(1, 2, 0, false); }
    ScanSettingsScope(const ScanSettingsScope&) = delete;
    ScanSettingsScope& operator=(const ScanSettingsScope&) = delete;
};
