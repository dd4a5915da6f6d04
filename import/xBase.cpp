#include "import/xBase.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "import/CellFields.h"
#include "platform/storage/Node.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/FileIO.h"
#include "platform/support/StringUtil.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/ListStorage.h"
#include "store/NoticeReceiver.h"
#include "store/ParallelWork.h"
#include "store/ProgramFolder.h"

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

// CardSafe over n bytes, sixteen at a time where the machine has them.
void CopyCardSafe(char* to, const char* from, size_t n)
{
    size_t k = 0;
#if defined(__SSE2__)
    const __m128i two = _mm_set1_epi8(2);
    const __m128i blank = _mm_set1_epi8(' ');
    for (; k + 16 <= n; k += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
        // bytes 0 to 2, taken unsigned
        __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(v, two), two);
        v = _mm_or_si128(_mm_and_si128(low, blank), _mm_andnot_si128(low, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), v);
    }
#endif
    for (; k < n; k++)
        to[k] = CardSafe(from[k]);
}

// Bytes a copy may read and write beyond its end, sixteen at a time.
constexpr size_t kCopySlack = 16;

// CopyCardSafe that reads and writes whole blocks of sixteen: up to 15 bytes
// after from + n are read and as many after to + n written.
void CopyCardSafeOver(char* to, const char* from, size_t n)
{
#if defined(__SSE2__)
    const __m128i two = _mm_set1_epi8(2);
    const __m128i blank = _mm_set1_epi8(' ');
    for (size_t k = 0; k < n; k += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
        __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(v, two), two);
        v = _mm_or_si128(_mm_and_si128(low, blank), _mm_andnot_si128(low, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), v);
    }
#else
    CopyCardSafe(to, from, n);
#endif
}

} // namespace

xBase::xBase(const char* path)
{
    BoundedCopy(fPath, path != nullptr ? path : "");
    DiagPrintf("Path:'%s'\n", fPath);

    // non-blocking, so that a FIFO or device given as a table is refused
    // instead of waiting for a writer
    struct stat st;
    int fd = OpenRegularFile(path, &st);
    if (fd >= 0)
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
    free(fFields);
    if (fMemo != nullptr)
        fclose(fMemo);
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
    if (index < 0 || index >= fFieldCount || fFields == nullptr)
        return "";
    return fFields[index].name;
}

int32 xBase::VisibleFieldCount() const
{
    int32 count = 0;
    for (int32 i = 0; i < fFieldCount; i++)
        count += fFields[i].hidden ? 0 : 1;
    return count;
}

char xBase::FieldType(int32 index) const
{
    if (index < 0 || index >= fFieldCount || fFields == nullptr)
        return '\0';
    return fFields[index].type;
}

// Every header value is checked against the file before a buffer is sized
// from it or a byte beyond the header is read.
bool xBase::CheckStructure()
{
    const uint32 headerLength = HeaderLength();
    const uint32 recordLength = RecordLength();
    const uint8 version = fHeader[0];
    fLevel7 = (version & 0x07) == 4;
    fFoxPro = version == 0x30 || version == 0x31 || version == 0x32;
    const uint32 first = fLevel7 ? 68 : 32;
    const uint32 descSize = fLevel7 ? 48 : 32;
    if (headerLength < first + 1) {
        Refuse("header length %u is below %u", headerLength, first + 1);
        return false;
    }
    if (off_t(headerLength) > fSize) {
        Refuse("header length %u lies beyond the file of %lld bytes", headerLength,
               (long long)fSize);
        return false;
    }
    // The descriptors end at the terminator 0x0D; the header may hold more
    // after it (Visual FoxPro's back-link), so its length only bounds them.
    const int32 room = int32((headerLength - first - 1) / descSize);
    if (room == 0) {
        Refuse("header length %u leaves no room for a field descriptor", headerLength);
        return false;
    }
    if (recordLength == 0) {
        Refuse("record length is 0");
        return false;
    }

    const size_t descBytes = size_t(headerLength) - first;
    uint8* desc = static_cast<uint8*>(malloc(descBytes));
    fFieldLengths = static_cast<int32*>(calloc(size_t(room), sizeof(int32)));
    fFields = static_cast<FieldInfo*>(calloc(size_t(room), sizeof(FieldInfo)));
    if (desc == nullptr || fFieldLengths == nullptr || fFields == nullptr) {
        free(desc);
        Refuse("no memory for %d field descriptors", room);
        return false;
    }
    // the header's 32 bytes have been read: the descriptors follow (dBase 7
    // keeps its language driver's name in between)
    uint8 skip[36];
    if (fread(skip, 1, first - 32, fFile) != first - 32 ||
        fread(desc, 1, descBytes, fFile) != descBytes) {
        free(desc);
        Refuse("field descriptors cannot be read");
        return false;
    }
    const char* codePage = CodePageOfDriver(fHeader[29]);
    if (codePage != nullptr && !fConverter.Open(codePage))
        DiagPrintf("xBase: code page %s unknown here, text stays as stored\n", codePage);
    int32 count = 0;
    uint32 sum = 0;
    for (; count < room; count++) {
        const uint8* d = desc + descSize * uint32(count);
        if (d[0] == 0x0D)
            break;
        FieldInfo& info = fFields[count];
        const uint8 length = fLevel7 ? d[33] : d[16];
        info.type = char(fLevel7 ? d[32] : d[11]);
        info.decimals = fLevel7 ? d[34] : d[17];
        info.hidden = fFoxPro && (d[18] & 0x01) != 0;
        fFieldLengths[count] = length;
        sum += length;
        char raw[33];
        BoundedCopyN(raw, reinterpret_cast<const char*>(d), fLevel7 ? 32 : 11, sizeof(raw));
        fScratch.clear();
        fConverter.Convert(raw, strlen(raw), &fScratch);
        size_t keep = Utf8Prefix(fScratch.data(), fScratch.size(), sizeof(info.name) - 1);
        memcpy(info.name, fScratch.data(), keep);
        info.name[keep] = '\0';
    }
    free(desc);
    fFieldCount = count;
    if (count == 0) {
        Refuse("the table has no fields");
        return false;
    }

    if (recordLength < 1 + sum) {
        Refuse("record length %u is smaller than 1 + the field lengths (%u)", recordLength,
               1 + sum);
        return false;
    }

    // the record buffer waits until the file is known to hold a record
    fCard = static_cast<char*>(malloc(kCardLimit + 1 + kCopySlack));
    if (fCard == nullptr) {
        Refuse("no memory for a card");
        return false;
    }
    for (int32 i = 0; i < count; i++) {
        const char t = fFields[i].type;
        if (t == 'M' || t == 'G' || (t == 'B' && fFieldLengths[i] != 8) || t == 'P') {
            OpenMemoFile();
            break;
        }
    }
    for (int32 i = 0; i < count; i++)
        fFields[i].asStored = TextAsStored(fFields[i].type, size_t(fFieldLengths[i]));
    return true;
}

bool xBase::TextAsStored(char type, size_t length) const
{
    switch (type) {
    case 'M':
    case 'G':
    case 'P':
        return fMemo == nullptr;
    case 'B':
        return !(fFoxPro && length == 8) && fMemo == nullptr;
    case 'I':
    case '+':
        return length != 4;
    case 'Y':
    case 'T':
        return !(fFoxPro && length == 8);
    case 'O':
    case '@':
        return !(fLevel7 && length == 8);
    default:
        return true;
    }
}

// The memo file beside the table: the table's name with .dbt or .fpt (in the
// case of the table's own extension).
void xBase::OpenMemoFile()
{
    char base[B_PATH_NAME_LENGTH];
    BoundedCopy(base, fPath);
    char* dot = strrchr(base, '.');
    char* slash = strrchr(base, '/');
    if (dot != nullptr && (slash == nullptr || dot > slash))
        *dot = '\0';
    const bool upper = dot != nullptr && dot[1] >= 'A' && dot[1] <= 'Z';
    const char* fox[] = {upper ? ".FPT" : ".fpt", upper ? ".DBT" : ".dbt"};
    const char* dbase[] = {upper ? ".DBT" : ".dbt", upper ? ".FPT" : ".fpt"};
    const bool foxFirst = fFoxPro || fHeader[0] == 0xF5 || fHeader[0] == 0xFB;
    const char* const* tries = foxFirst ? fox : dbase;
    for (int i = 0; i < 2 && fMemo == nullptr; i++) {
        char path[B_PATH_NAME_LENGTH + 8];
        snprintf(path, sizeof(path), "%s%s", base, tries[i]);
        int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        if (fd < 0)
            continue;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            close(fd);
            continue;
        }
        uint8 head[24] = {};
        if (pread(fd, head, sizeof(head), 0) != ssize_t(sizeof(head))) {
            close(fd);
            continue;
        }
        fMemoFox = strcasecmp(tries[i], ".fpt") == 0;
        if (fMemoFox) {
            fMemoBlock = uint32(head[6] << 8 | head[7]);
        } else {
            // dBase IV and later keep the block size in the header
            const uint32 size = Le16(head + 20);
            fMemoBlock = size >= 64 ? size : 512;
        }
        if (fMemoBlock == 0) {
            close(fd);
            continue;
        }
        fMemo = fdopen(fd, "rb");
        if (fMemo == nullptr) {
            close(fd);
            continue;
        }
        fMemoSize = st.st_size;
        DiagPrintf("xBase: memo file '%s', blocks of %u\n", path, fMemoBlock);
    }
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
    long fieldCount = fSound                 ? long(VisibleFieldCount())
                      : HeaderLength() >= 33 ? long((HeaderLength() - 33) / 32)
                                             : 0;
    snprintf(text, sizeof(text), "Version: %d |Saetze: %ld |Felder: %ld ", Version() & 7,
             long(zaehleSaetze()), fieldCount);
    return text;
}

namespace {

int64 Le64(const uint8* p)
{
    return int64(uint64(Le32(p)) | (uint64(Le32(p + 4)) << 32));
}

uint32 Be32(const uint8* p)
{
    return (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | uint32(p[3]);
}

double DoubleOf(uint64 bits)
{
    double value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// A Julian day number and the milliseconds of the day as "YYYYMMDD hh:mm:ss".
void DateTimeText(int64 day, int64 ms, std::string* out)
{
    if (day <= 0) {
        return;
    }
    int64 a = day + 32044;
    int64 b = (4 * a + 3) / 146097;
    int64 c = a - 146097 * b / 4;
    int64 d = (4 * c + 3) / 1461;
    int64 e = c - 1461 * d / 4;
    int64 m = (5 * e + 2) / 153;
    int64 dayOfMonth = e - (153 * m + 2) / 5 + 1;
    int64 month = m + 3 - 12 * (m / 10);
    int64 year = 100 * b + d - 4800 + m / 10;
    char text[96];
    if (ms < 0 || ms >= 86400000)
        ms = 0;
    snprintf(text, sizeof(text), "%04lld%02lld%02lld %02lld:%02lld:%02lld", (long long)year,
             (long long)month, (long long)dayOfMonth, (long long)(ms / 3600000),
             (long long)(ms / 60000 % 60), (long long)(ms / 1000 % 60));
    out->append(text);
}

void NumberText(const char* format, double value, std::string* out)
{
    char text[64];
    snprintf(text, sizeof(text), format, value);
    out->append(text);
}

} // namespace

bool xBase::MemoText(const char* bytes, size_t length, std::string* out)
{
    if (fMemo == nullptr)
        return false;
    uint64 block = 0;
    if (fFoxPro && length == 4) {
        block = Le32(reinterpret_cast<const uint8*>(bytes));
    } else {
        bool digits = false;
        for (size_t i = 0; i < length; i++) {
            if (bytes[i] >= '0' && bytes[i] <= '9') {
                block = block * 10 + uint64(bytes[i] - '0');
                digits = true;
            } else if (bytes[i] != ' ' && bytes[i] != '\0') {
                return false;
            }
        }
        if (!digits)
            return true; // an empty memo
    }
    if (block == 0)
        return true;
    const uint64 at = block * fMemoBlock;
    if (at >= uint64(fMemoSize)) {
        DiagPrintf("xBase: memo block %llu lies beyond the memo file\n", (unsigned long long)block);
        return false;
    }
    // a card holds at most kCardLimit bytes: more is never read
    const uint64 available = uint64(fMemoSize) - at;
    uint8 head[8];
    if (fseeko(fMemo, off_t(at), SEEK_SET) != 0)
        return false;
    size_t headGot = fread(head, 1, sizeof(head), fMemo);
    uint64 textAt = at;
    uint64 textLength = 0;
    bool untilMark = false;
    if (fMemoFox) {
        if (headGot < 8)
            return false;
        textAt = at + 8;
        textLength = Be32(head + 4);
    } else if (headGot == 8 && head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 &&
               head[3] == 0x00) {
        textAt = at + 8;
        const uint32 total = Le32(head + 4);
        textLength = total >= 8 ? total - 8 : 0;
    } else {
        untilMark = true;
        textLength = available;
    }
    if (textAt > uint64(fMemoSize))
        return false;
    if (textLength > uint64(fMemoSize) - textAt)
        textLength = uint64(fMemoSize) - textAt;
    if (textLength > kCardLimit * 4)
        textLength = kCardLimit * 4;
    std::string raw(size_t(textLength), '\0');
    if (fseeko(fMemo, off_t(textAt), SEEK_SET) != 0 ||
        fread(raw.data(), 1, raw.size(), fMemo) != raw.size())
        return false;
    if (untilMark) {
        size_t mark = raw.find('\x1A');
        if (mark != std::string::npos)
            raw.resize(mark);
    }
    fConverter.Convert(raw.data(), raw.size(), out);
    return true;
}

void xBase::FieldText(int32 index, const char* bytes, size_t length, std::string* out)
{
    const FieldInfo& info = fFields[index];
    const uint8* u = reinterpret_cast<const uint8*>(bytes);
    switch (info.type) {
    case 'M':
    case 'G':
    case 'P':
        if (MemoText(bytes, length, out))
            return;
        break;
    case 'B':
        if (fFoxPro && length == 8) {
            NumberText("%.15g", DoubleOf(uint64(Le64(u))), out);
            return;
        }
        if (MemoText(bytes, length, out))
            return;
        break;
    case 'I':
    case '+':
        if (length == 4) {
            char text[16];
            int32 value = fLevel7 ? int32(Be32(u) ^ 0x80000000u) : int32(Le32(u));
            snprintf(text, sizeof(text), "%d", int(value));
            out->append(text);
            return;
        }
        break;
    case 'Y':
        if (fFoxPro && length == 8) {
            char text[32];
            int64 value = Le64(u);
            const char* sign = value < 0 ? "-" : "";
            uint64 magnitude = value < 0 ? uint64(-(value + 1)) + 1 : uint64(value);
            snprintf(text, sizeof(text), "%s%llu.%04llu", sign,
                     (unsigned long long)(magnitude / 10000),
                     (unsigned long long)(magnitude % 10000));
            out->append(text);
            return;
        }
        break;
    case 'T':
        if (fFoxPro && length == 8) {
            DateTimeText(int64(Le32(u)), int64(Le32(u + 4)), out);
            return;
        }
        break;
    case 'O':
        if (fLevel7 && length == 8) {
            uint64 bits = (uint64(Be32(u)) << 32) | Be32(u + 4);
            // stored so that the bytes sort: positive numbers have the sign
            // bit set, negative ones are inverted
            bits = (bits >> 63) != 0 ? bits ^ (uint64(1) << 63) : ~bits;
            NumberText("%.15g", DoubleOf(bits), out);
            return;
        }
        break;
    case '@':
        if (fLevel7 && length == 8) {
            DateTimeText(int64(Be32(u)), int64(Be32(u + 4)), out);
            return;
        }
        break;
    default:
        break;
    }
    fConverter.Convert(bytes, length, out);
}

char* xBase::SatzDaten(const char* record, const int32* lengths)
{
    return RecordToCard(record, lengths, false);
}

char* xBase::RecordToCard(const char* record, const int32* lengths, bool slack)
{
    if (fCard == nullptr)
        return nullptr;
    bool cut = false;
    fCardLength = MakeCard(record, lengths, slack, fCard, &fScratch, &cut);
    if (cut)
        fCutRecords++;
    return fCard;
}

size_t xBase::MakeCard(const char* record, const int32* lengths, bool slack, char* card,
                       std::string* scratch, bool* cut)
{
    size_t used = 0;
    card[used++] = CardSafe(record[0]);
    const char* in = record + 1;
    *cut = false;
    for (int32 i = 0; i < fFieldCount; i++) {
        size_t length = size_t(lengths[i]);
        if (fFields[i].hidden) {
            in += length;
            continue;
        }
        // room for the field and its separator within a card
        if (used + 1 > kCardLimit) {
            *cut = true;
            break;
        }
        const bool asStored =
            lengths == fFieldLengths ? fFields[i].asStored : TextAsStored(fFields[i].type, length);
        if (asStored && !fConverter.IsOpen()) {
            // the bytes themselves: straight into the card
            const size_t room = kCardLimit - used - 1;
            const size_t take = length <= room ? length : room;
            if (slack)
                CopyCardSafeOver(card + used, in, take);
            else
                CopyCardSafe(card + used, in, take);
            used += take;
            card[used++] = 0x02;
            in += length;
            if (take < length) {
                *cut = true;
                break;
            }
            continue;
        }
        scratch->clear();
        FieldText(i, in, length, scratch);
        size_t room = kCardLimit - used - 1;
        size_t take = fConverter.IsOpen() ? Utf8Prefix(scratch->data(), scratch->size(), room)
                                          : (scratch->size() <= room ? scratch->size() : room);
        CopyCardSafe(card + used, scratch->data(), take);
        used += take;
        card[used++] = 0x02;
        in += length;
        if (take < scratch->size()) {
            *cut = true;
            break;
        }
    }
    card[used] = '\0';
    return used;
}

namespace {

// Bytes of records one thread of a group reads and makes cards of at a time.
const uint64 kPieceBytes = uint64(1) << 18;
// Pieces a round of the group has for each of its threads.
const size_t kPiecesPerThread = 4;
// A table is worth more threads only with this many records for each.
const size_t kLeastRecordsPerThread = 8192;

} // namespace

// Pieces of records read and made into cards on the threads of a group.
// The memory is taken on the calling thread before the helpers start:
// helpers that allocated for themselves would each set up an allocator
// arena and contend for the address space with the others' page faults.
struct xBase::CardPieces
{
    struct Card
    {
        uint32 length;
        bool cut;
    };
    struct Piece
    {
        std::unique_ptr<char[]> records; // the piece's records, then kCopySlack zeros
        char* texts = nullptr;           // each card with its NUL, handed to the list
        size_t textsUsed = 0;
        size_t textsRoom = 0;
        std::vector<Card> cards;
        std::vector<char> card; // the card being made
        std::string scratch;
        uint64 read = 0;     // whole records read
        bool failed = false; // more memory was needed and there was none
    };
    std::vector<Piece> pieces;
    uint64 recordsPerPiece = 1;
    size_t cardBytes = 0; // about as long as a card is

    ~CardPieces()
    {
        for (Piece& piece : pieces)
            free(piece.texts);
    }

    bool Prepare(size_t count, uint64 recordLength, size_t bytesPerCard)
    {
        recordsPerPiece = kPieceBytes / recordLength > 0 ? kPieceBytes / recordLength : 1;
        cardBytes = bytesPerCard;
        try {
            pieces.resize(count);
            for (Piece& piece : pieces) {
                // not cleared: its pages are made on the thread that reads into it
                piece.records.reset(new char[size_t(recordsPerPiece * recordLength) + kCopySlack]);
                piece.cards.reserve(size_t(recordsPerPiece));
                piece.card.resize(kCardLimit + 1 + kCopySlack);
                piece.scratch.reserve(kCardLimit);
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
};

bool xBase::AppendRecordsInParallel(ListHead* list, uint64 first, uint64 count, WorkGroup& group,
                                    CardPieces& pieces)
{
    const uint64 recordLength = RecordLength();
    const uint64 per = pieces.recordsPerPiece;
    const size_t used = size_t((count + per - 1) / per);
    for (size_t p = 0; p < used; p++) {
        CardPieces::Piece& piece = pieces.pieces[p];
        piece.textsRoom = size_t(per) * pieces.cardBytes;
        piece.texts = static_cast<char*>(malloc(piece.textsRoom));
        if (piece.texts == nullptr) {
            Refuse("no memory for the cards of record %llu", (unsigned long long)first);
            return false;
        }
        piece.textsUsed = 0;
        piece.cards.clear();
        piece.read = 0;
        piece.failed = false;
    }
    const int fd = fileno(fFile);
    const uint64 headerLength = HeaderLength();
    auto make = [&](size_t begin, size_t end) {
        CardPieces::Piece& piece = pieces.pieces[begin / per];
        const size_t want = size_t((end - begin) * recordLength);
        const off_t at = off_t(headerLength + (first - 1 + begin) * recordLength);
        // a failed or short read leaves the records after it unread
        const ssize_t got = ReadAllAt(fd, piece.records.get(), want, at);
        piece.read = got > 0 ? uint64(got) / recordLength : 0;
        memset(piece.records.get() + piece.read * recordLength, 0, kCopySlack);
        for (uint64 k = 0; k < piece.read; k++) {
            bool cut = false;
            const size_t length = MakeCard(piece.records.get() + k * recordLength, fFieldLengths,
                                           true, piece.card.data(), &piece.scratch, &cut);
            if (piece.textsRoom - piece.textsUsed < length + 1) {
                // longer than its record (a code page, a number): more room
                const size_t room = 2 * piece.textsRoom + length + 1;
                char* more = static_cast<char*>(realloc(piece.texts, room));
                if (more == nullptr) {
                    piece.failed = true;
                    return;
                }
                piece.texts = more;
                piece.textsRoom = room;
            }
            memcpy(piece.texts + piece.textsUsed, piece.card.data(), length + 1);
            piece.textsUsed += length + 1;
            piece.cards.push_back({uint32(length), cut});
        }
    };
    group.Run(0, size_t(count), size_t(per), make);
    // The cards join the list in record order, as one thread would add them;
    // they keep their texts in the pieces' buffers.
    uint64 n = first;
    for (size_t p = 0; p < used; p++) {
        CardPieces::Piece& piece = pieces.pieces[p];
        if (piece.failed) {
            Refuse("no memory for the cards of record %llu", (unsigned long long)n);
            return false;
        }
        ListStorage::KeptBuffer* record = list->fStorage->ReserveKeep();
        const uint32 before = list->anzahl;
        bool appended = true;
        char* text = piece.texts;
        for (const CardPieces::Card& card : piece.cards) {
            if (card.cut) {
                fCutRecords++;
                DiagPrintf("xBase: record %llu cut to %zu bytes\n", (unsigned long long)n,
                           kCardLimit);
            }
            appended = record != nullptr ? ListKeepWhileLoading(list, text) != 0
                                         : ListInputWhileLoading(list, text, card.length) != 0;
            if (!appended) {
                DiagPrintf("\nElement konnte nicht erzeugt werden!\n");
                Refuse("no memory for the card of record %llu", (unsigned long long)n);
                break;
            }
            text += card.length + 1;
            n++;
        }
        if (record != nullptr && list->anzahl != before) {
            list->fStorage->Keep(record, piece.texts);
            piece.texts = nullptr;
        } else {
            if (record != nullptr)
                list->fStorage->CancelKeep(record);
            free(piece.texts);
            piece.texts = nullptr;
        }
        if (!appended)
            return false;
        if (piece.read < (p + 1 < used ? per : count - p * per)) {
            Refuse("record %llu cannot be read", (unsigned long long)n);
            return false;
        }
    }
    return true;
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
    // A card is its record's flag and shown fields, a separator each and its
    // NUL, unless a code page, a number or a memo makes it longer.
    uint64 perCard = 2;
    for (int32 i = 0; i < fFieldCount; i++)
        perCard += fFields[i].hidden ? 0 : uint64(fFieldLengths[i]) + 1;
    if (perCard > kCardLimit + 1)
        perCard = kCardLimit + 1;
    const uint64 records = first <= end ? end - first + 1 : 0;
    const uint32 threads =
        records > 0 && CardsInParallel() ? WorkThreads(size_t(records), kLeastRecordsPerThread) : 1;
    if (threads > 1) {
        // Pieces of records are read and made into cards on all threads;
        // the cards keep their texts where they were made.
        WorkGroup group(threads);
        CardPieces pieces;
        ListReserveWhileLoading(list, size_t(records));
        if (!pieces.Prepare(group.Threads() * kPiecesPerThread, recordLength, size_t(perCard))) {
            Refuse("no memory for the records of %u threads", unsigned(group.Threads()));
            whole = false;
        }
        const uint64 round = pieces.recordsPerPiece * pieces.pieces.size();
        for (uint64 n = first; whole && n <= end; n += round) {
            const uint64 count = end - n + 1 < round ? end - n + 1 : round;
            whole = AppendRecordsInParallel(list, n, count, group, pieces);
        }
    } else if (records > 0 && fRecord == nullptr) {
        // Records are read many at a time. At least one whole record lies in
        // the file: the buffer is bounded by it.
        fChunk = (uint64(1) << 18) / recordLength;
        if (fChunk == 0)
            fChunk = 1;
        if (fChunk > records)
            fChunk = records;
        const size_t bytes = size_t(fChunk * recordLength);
        fRecord = static_cast<char*>(malloc(bytes + kCopySlack));
        if (fRecord != nullptr)
            memset(fRecord + bytes, 0, kCopySlack);
        if (fRecord == nullptr) {
            Refuse("no memory for a record of %llu bytes", (unsigned long long)recordLength);
            whole = false;
        }
    }
    if (threads == 1 && whole && records > 0) {
        // the usual text comes in one piece
        ListReserveWhileLoading(list, size_t(records), size_t(records * perCard));
        if (fseeko(fFile, off_t(headerLength + (first - 1) * recordLength), SEEK_SET) != 0) {
            Refuse("cannot seek to record %lu", first);
            whole = false;
        }
    }
    for (uint64 n = first; threads == 1 && whole && n <= end;) {
        const uint64 want = end - n + 1 < fChunk ? end - n + 1 : fChunk;
        const uint64 got = fread(fRecord, size_t(recordLength), size_t(want), fFile);
        for (uint64 k = 0; k < got; k++, n++) {
            char* record = fRecord + k * recordLength;
            const uint32 cutBefore = fCutRecords;
            char* card = RecordToCard(record, fFieldLengths, true);
            if (fCutRecords != cutBefore)
                DiagPrintf("xBase: record %llu cut to %zu bytes\n", (unsigned long long)n,
                           kCardLimit);
            if (!ListInputWhileLoading(list, card, fCardLength)) {
                DiagPrintf("\nElement konnte nicht erzeugt werden!\n");
                Refuse("no memory for the card of record %llu", (unsigned long long)n);
                whole = false;
                break;
            }
        }
        if (whole && got < want) {
            Refuse("record %llu cannot be read", (unsigned long long)n);
            whole = false;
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

bool xBase::SetNodeSettingsAt(const char* dataPath, bool* writeFailed)
{
    if (writeFailed != nullptr)
        *writeFailed = false;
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
    bool written = true;
    int32 cell = 0;
    for (int32 i = 0; i < fFieldCount && cell < kMaxCells; i++) {
        if (fFields[i].hidden)
            continue;
        fields record;
        memset(record.id, ' ', 31);
        record.id[31] = '\0';
        const char* fieldName = fFields[i].name;
        memcpy(record.id, fieldName, strlen(fieldName) + 1);
        record.rect.Set(10, 10 + 30 * cell, 400, 32 + 30 * cell);
        if (!WriteCellLayout(node, cell, record)) {
            DiagPrintf("xBase: layout of cell %d not written to '%s'\n", int(cell), dataPath);
            written = false;
        }
        cell++;
    }
    // The new layout replaces the old one whole: no caption of an earlier
    // table is left beyond the new fields.
    if (written && !RemoveCellLayoutsFrom(node, cell))
        written = false;
    if (!written && writeFailed != nullptr)
        *writeFailed = true;
    return written;
}
