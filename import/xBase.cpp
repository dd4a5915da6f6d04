#include "import/xBase.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/ProgramFolder.h"
#include "import/CellFields.h"
#include "platform/storage/Node.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/NoticeReceiver.h"

namespace {

// A card holds at most this many bytes, as the card scanner reads them back.
constexpr size_t kCardLimit = size_t(kMaxCardScan);

uint16 Le16(const uint8* p)
{
    return uint16(p[0] | (p[1] << 8));
}

uint32 Le32(const uint8* p)
{
    return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
}

// The bytes a field cannot hold in a card (end of text, card mark, field
// separator) would cut, split or re-field the card when the list is read back.
inline char CardSafe(char c)
{
    return (unsigned char)c <= 0x02 ? ' ' : c;
}

} // namespace

xBase::xBase(const char* path)
{
    BoundedCopy(fPath, path != nullptr ? path : "");
    DiagPrintf("Path:'%s'\n", fPath);

    // non-blocking, so that a FIFO or device given as a table is refused
    // instead of waiting for a writer
    int fd = path != nullptr ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        fFile = fdopen(fd, "rb");
    if (fFile == nullptr) {
        if (fd >= 0)
            close(fd);
        DiagPrintf("\n'%s'\n Datei kann nicht geoeffnet werden !\n", fPath);
        Refuse("cannot open '%s' as a file", fPath);
        return;
    }
    fSize = st.st_size;
    // large reads: a table is read from front to back once
    setvbuf(fFile, nullptr, _IOFBF, 1 << 18);

    size_t got = fread(fHeader, 1, sizeof(fHeader), fFile);
    if (got < sizeof(fHeader)) {
        memset(fHeader, 0, sizeof(fHeader));
        Refuse("file of %lld bytes is shorter than a dBase header", (long long)fSize);
    }
    DiagPrintf("\n%ld Felder \t", long(HeaderLength() >= 33 ? (HeaderLength() - 33) / 32 : 0));
    DiagPrintf(" %ld Datensaetze \t", long(zaehleSaetze()));
    DiagPrintf("xBase Version: %d \n", Version() & 7);

    if (got == sizeof(fHeader))
        fSound = CheckStructure();
}

xBase::~xBase()
{
    DiagPrintf("Kill xBase\n");
    if (fFile != nullptr)
        fclose(fFile);
    free(fRecord);
    free(fCard);
    free(fFieldLengths);
    free(fFieldNames);
}

void xBase::Refuse(const char* format, ...)
{
    if (fProblem[0] != '\0')
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(fProblem, sizeof(fProblem), format, args);
    va_end(args);
    DiagPrintf("xBase: %s\n", fProblem);
}

uint32 xBase::zaehleSaetze() const
{
    return Le32(fHeader + 4);
}

uint16 xBase::HeaderLength() const
{
    return Le16(fHeader + 8);
}

uint16 xBase::RecordLength() const
{
    return Le16(fHeader + 10);
}

const char* xBase::FieldName(int32 index) const
{
    if (index < 0 || index >= fFieldCount || fFieldNames == nullptr)
        return "";
    return fFieldNames[index];
}

// Every header value is checked against the file before a buffer is sized
// from it or a byte beyond the header is read.
bool xBase::CheckStructure()
{
    const uint32 headerLength = HeaderLength();
    const uint32 recordLength = RecordLength();
    if (headerLength < 33) {
        Refuse("header length %u is below 33", headerLength);
        return false;
    }
    if (off_t(headerLength) > fSize) {
        Refuse("header length %u lies beyond the file of %lld bytes", headerLength,
               (long long)fSize);
        return false;
    }
    const int32 count = int32((headerLength - 33) / 32);
    if (count == 0) {
        Refuse("header length %u leaves no room for a field descriptor", headerLength);
        return false;
    }
    if (recordLength == 0) {
        Refuse("record length is 0");
        return false;
    }

    // descriptors lie inside the header, and the header inside the file
    const size_t descBytes = size_t(count) * 32;
    uint8* desc = static_cast<uint8*>(malloc(descBytes));
    fFieldLengths = static_cast<int32*>(calloc(size_t(count), sizeof(int32)));
    fFieldNames = static_cast<char(*)[12]>(calloc(size_t(count), 12));
    if (desc == nullptr || fFieldLengths == nullptr || fFieldNames == nullptr) {
        free(desc);
        Refuse("no memory for %d field descriptors", count);
        return false;
    }
    if (fread(desc, 1, descBytes, fFile) != descBytes) {
        free(desc);
        Refuse("field descriptors cannot be read");
        return false;
    }
    uint32 sum = 0;
    for (int32 i = 0; i < count; i++) {
        const uint8* d = desc + 32 * i;
        fFieldLengths[i] = d[16];
        sum += d[16];
        BoundedCopyN(fFieldNames[i], reinterpret_cast<const char*>(d), 11, 12);
    }
    free(desc);
    fFieldCount = count;

    if (recordLength < 1 + sum) {
        Refuse("record length %u is smaller than 1 + the field lengths (%u)", recordLength,
               1 + sum);
        return false;
    }

    // the record buffer waits until the file is known to hold a record
    fCard = static_cast<char*>(malloc(kCardLimit + 1));
    if (fCard == nullptr) {
        Refuse("no memory for a card");
        return false;
    }
    return true;
}

bool xBase::CheckDBF()
{
    if (!fSound)
        return false;
    const uint64 headerLength = HeaderLength();
    const uint64 recordLength = RecordLength();
    const uint64 records = zaehleSaetze();
    const uint64 size = uint64(fSize);
    const uint64 expected = headerLength + records * recordLength + 1;
    if (expected + 1 >= size && expected <= size + 1)
        return true;

    const uint64 held = (size - headerLength) / recordLength;
    if (held < records) {
        if (held + 1 == records)
            Refuse("the last of %llu records is truncated (%llu of %llu bytes)",
                   (unsigned long long)records,
                   (unsigned long long)((size - headerLength) % recordLength),
                   (unsigned long long)recordLength);
        else
            Refuse("the header claims %llu records, the file holds %llu",
                   (unsigned long long)records, (unsigned long long)held);
    } else {
        Refuse("file size %llu does not fit %llu + %llu records x %llu + 1",
               (unsigned long long)size, (unsigned long long)headerLength,
               (unsigned long long)records, (unsigned long long)recordLength);
    }
    return false;
}

const char* xBase::InfoText()
{
    static char text[96];
    long fieldCount = HeaderLength() >= 33 ? long((HeaderLength() - 33) / 32) : 0;
    snprintf(text, sizeof(text), "Version: %d |Saetze: %ld |Felder: %ld ", Version() & 7,
             long(zaehleSaetze()), fieldCount);
    return text;
}

char* xBase::SatzDaten(const char* record, const int32* lengths)
{
    if (fCard == nullptr)
        return nullptr;
    size_t used = 0;
    fCard[used++] = CardSafe(record[0]);
    const char* in = record + 1;
    bool cut = false;
    for (int32 i = 0; i < fFieldCount; i++) {
        size_t length = size_t(lengths[i]);
        // room for the field and its separator within a card
        if (used + 1 > kCardLimit) {
            cut = true;
            break;
        }
        size_t room = kCardLimit - used - 1;
        size_t take = length <= room ? length : room;
        for (size_t k = 0; k < take; k++)
            fCard[used + k] = CardSafe(in[k]);
        used += take;
        fCard[used++] = 0x02;
        in += length;
        if (take < length) {
            cut = true;
            break;
        }
    }
    fCard[used] = '\0';
    if (cut)
        fCutRecords++;
    return fCard;
}

int32 xBase::Daten4DV(ListHead* list, unsigned long first, unsigned long last)
{
    if (list == nullptr) {
        DiagPrintf(" NO LIST !!\n");
        return 0;
    }
    fCutRecords = 0;
    if (!fSound || fFile == nullptr) {
        DiagPrintf("xBase: no records read: %s\n", fProblem);
        return 0;
    }
    if (first < 1)
        first = 1;
    const uint64 headerLength = HeaderLength();
    const uint64 recordLength = RecordLength();
    uint64 end = zaehleSaetze();
    if (uint64(last) < end)
        end = last;
    const uint64 held = (uint64(fSize) - headerLength) / recordLength;
    if (held < end) {
        DiagPrintf("xBase: the file holds %llu complete records, not %llu: the rest is cut\n",
                   (unsigned long long)held, (unsigned long long)end);
        end = held;
    }
    DiagPrintf(" %s \n", list->DFName);
    // A table read only in part is a failure: its cards are not all there.
    bool whole = true;
    if (first <= end && fRecord == nullptr) {
        // at least one whole record lies in the file: its length is bounded by it
        fRecord = static_cast<char*>(malloc(size_t(recordLength) + 2));
        if (fRecord == nullptr) {
            Refuse("no memory for a record of %llu bytes", (unsigned long long)recordLength);
            whole = false;
            end = 0;
        }
    }
    if (first <= end &&
        fseeko(fFile, off_t(headerLength + (first - 1) * recordLength), SEEK_SET) != 0) {
        Refuse("cannot seek to record %lu", first);
        whole = false;
        end = 0;
    }
    for (uint64 n = first; n <= end; n++) {
        if (fread(fRecord, 1, recordLength, fFile) != recordLength) {
            Refuse("record %llu cannot be read", (unsigned long long)n);
            whole = false;
            break;
        }
        fRecord[recordLength] = '\0';
        fRecord[recordLength + 1] = '\0';
        const uint32 cutBefore = fCutRecords;
        char* card = SatzDaten(fRecord, fFieldLengths);
        if (fCutRecords != cutBefore)
            DiagPrintf("xBase: record %llu cut to %zu bytes\n", (unsigned long long)n, kCardLimit);
        if (!ListInputWhileLoading(list, card)) {
            DiagPrintf("\nElement konnte nicht erzeugt werden!\n");
            Refuse("no memory for the card of record %llu", (unsigned long long)n);
            whole = false;
            break;
        }
    }
    if (!ListBuildIndexAfterLoading(list) && list->anzahl > 0) {
        Refuse("no memory for the index of the cards");
        whole = false;
    }
    return whole ? 1 : 0;
}

bool xBase::SetNodeSettings(const char* name)
{
    char dataPath[B_PATH_NAME_LENGTH];
    int length = snprintf(dataPath, sizeof(dataPath), "%s_DATA/%s", ProgramFolder(),
                          name != nullptr ? name : "");
    // a cut path would name another file
    return SetNodeSettingsAt(length < int(sizeof(dataPath)) ? dataPath : nullptr);
}

bool xBase::SetNodeSettingsAt(const char* dataPath)
{
    struct stat st;
    BNode node;
    if (dataPath == nullptr || stat(dataPath, &st) != 0 || node.SetTo(dataPath) != B_OK) {
        UserNotice("\tlosing Fieldnames \n\tof this DBF-File !");
        return false;
    }
    fields old;
    ReadCellLayout(node, 0, &old);
    if (strcmp(old.id, "ID0:") == 0) {
        UserNotice("DBase->using old-presence settings...");
        return false;
    }
    // the editor shows at most this many cells
    const int32 cells = fFieldCount < kMaxCells ? fFieldCount : kMaxCells;
    bool written = true;
    for (int32 i = 0; i < cells; i++) {
        fields record;
        memset(record.id, ' ', 31);
        record.id[31] = '\0';
        const char* fieldName = fFieldNames[i];
        memcpy(record.id, fieldName, strlen(fieldName) + 1);
        record.rect.Set(10, 10 + 30 * i, 400, 32 + 30 * i);
        if (!WriteCellLayout(node, i, record)) {
            DiagPrintf("xBase: layout of cell %d not written to '%s'\n", int(i), dataPath);
            written = false;
        }
    }
    return written;
}
