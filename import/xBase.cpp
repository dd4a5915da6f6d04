// The dBase reader: the header and field descriptors checked against the
// file, each record made into a card, and the cell layout of the fields.
// Memo files are read in xBaseMemo.cpp, records appended to a list in
// xBaseAppend.cpp.

#include "import/xBase.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "import/CellFields.h"
#include "import/private/xBasePrivate.h"
#include "platform/storage/Node.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/FileIO.h"
#include "platform/support/StringUtil.h"
#include "store/NoticeReceiver.h"
#include "store/ProgramFolder.h"

using namespace xbase_private;

namespace {

// The bytes a field cannot hold in a card (end of text, card mark, field
// separator) would cut, split or re-field the card when the list is read back.
inline char CardSafe(char c)
{
    // Without the cast, bytes from 0x80 up are negative where char is signed (0xC3 is -61) and
    // would turn into blanks.
    return (unsigned char)c <= 0x02 ? ' ' : c;
}

// CardSafe over n bytes, sixteen at a time where the machine has them.
void CopyCardSafe(char* to, const char* from, size_t n)
{
    size_t k = 0;
#if defined(__SSE2__)
    const __m128i two = _mm_set1_epi8(2);
    const __m128i blank = _mm_set1_epi8(' ');
    // Whole blocks only, so nothing is touched beyond n; the loop below takes the last 0 to 15
    // bytes, or all of them without SSE2.
    for (; k + 16 <= n; k += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
        // bytes 0 to 2, taken unsigned
        __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(v, two), two);
        // low is 0xFF where the byte is 0 to 2 and 0 elsewhere, so this picks the blank for 0x01
        // and keeps 0x41 as it is.
        v = _mm_or_si128(_mm_and_si128(low, blank), _mm_andnot_si128(low, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), v);
    }
#endif
    for (; k < n; k++)
        to[k] = CardSafe(from[k]);
}

// CopyCardSafe that reads and writes whole blocks of sixteen: up to 15 bytes
// after from + n are read and as many after to + n written.
void CopyCardSafeOver(char* to, const char* from, size_t n)
{
#if defined(__SSE2__)
    const __m128i two = _mm_set1_epi8(2);
    const __m128i blank = _mm_set1_epi8(' ');
    // For n = 20 two blocks run and 12 bytes beyond n are touched, which is why both buffers need
    // slack at their ends.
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
        // Once fdopen succeeds the stream owns the descriptor and the destructor's fclose closes
        // it; when it fails, the descriptor has to be closed here.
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
        // A partly read header must not be used: zeroed, its record count and lengths all read as
        // 0 in the lines below and in InfoText.
        memset(fHeader, 0, sizeof(fHeader));
        Refuse("file of %lld bytes is shorter than a dBase header", (long long)fSize);
    }
    // 32 bytes of header and 1 terminator leave 32 for each descriptor: a length of 97 gives (97 -
    // 33) / 32 = 2 fields.
    DiagPrintf("\n%ld Felder \t", long(HeaderLength() >= 33 ? (HeaderLength() - 33) / 32 : 0));
    DiagPrintf(" %ld Datensaetze \t", long(zaehleSaetze()));
    DiagPrintf("xBase Version: %d \n", Version() & 7);

    if (got == sizeof(fHeader))
        fSound = CheckStructure();
}

xBase::~xBase()
{
    DiagPrintf("Kill xBase\n");
    // fclose must not get null, whereas free accepts it, so the buffers need no check even when
    // the structure check stopped early.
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
    // The first reason stands; later refusals that merely follow from it do not overwrite it.
    if (fProblem[0] != '\0')
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(fProblem, sizeof(fProblem), format, args);
    va_end(args);
    DiagPrintf("xBase: %s\n", fProblem);
}

// The count the header claims, little-endian in bytes 4 to 7. CheckDBF compares it with the file's
// size before the records are relied on.
uint32 xBase::zaehleSaetze() const
{
    return Le32(fHeader + 4);
}

uint16 xBase::HeaderLength() const
{
    return Le16(fHeader + 8);
}

// The length includes the flag byte before the first field, hence the 1 + sum in CheckStructure.
uint16 xBase::RecordLength() const
{
    return Le16(fHeader + 10);
}

const char* xBase::FieldName(int32 index) const
{
    // fFields is null when the structure check stopped before its allocation, so an index alone is
    // not enough to look a field up.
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
    // The low three bits carry the level, so 0x04 and 0x8C both count as level 7. The three FoxPro
    // bytes end in 0, 1 and 2, so the two flags exclude each other.
    fLevel7 = (version & 0x07) == 4;
    fFoxPro = version == 0x30 || version == 0x31 || version == 0x32;
    const uint32 first = fLevel7 ? 68 : 32;
    const uint32 descSize = fLevel7 ? 48 : 32;
    // One byte beyond the fixed part is the terminator: at least 33 bytes, or 69 for level 7.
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
    // With a 32-byte fixed part, a header of 64 bytes gives (64 - 32 - 1) / 32 = 0 descriptors,
    // and one of 65 bytes gives 1.
    if (room == 0) {
        Refuse("header length %u leaves no room for a field descriptor", headerLength);
        return false;
    }
    // CheckDBF divides by the record length, so 0 has to be refused here.
    if (recordLength == 0) {
        Refuse("record length is 0");
        return false;
    }

    const size_t descBytes = size_t(headerLength) - first;
    uint8* desc = static_cast<uint8*>(malloc(descBytes));
    fFieldLengths = static_cast<int32*>(calloc(size_t(room), sizeof(int32)));
    fFields = static_cast<FieldInfo*>(calloc(size_t(room), sizeof(FieldInfo)));
    // Only desc is local and freed here; the two member arrays are left to the destructor.
    if (desc == nullptr || fFieldLengths == nullptr || fFields == nullptr) {
        free(desc);
        Refuse("no memory for %d field descriptors", room);
        return false;
    }
    // the header's 32 bytes have been read: the descriptors follow (dBase 7
    // keeps its language driver's name in between)
    uint8 skip[36];
    // For the older levels the first read asks for 0 bytes and passes; for level 7 it skips the 36
    // bytes up to offset 68.
    if (fread(skip, 1, first - 32, fFile) != first - 32 ||
        fread(desc, 1, descBytes, fFile) != descBytes) {
        free(desc);
        Refuse("field descriptors cannot be read");
        return false;
    }
    // The converter has to be open before the loop, which converts the field names with it.
    const char* codePage = CodePageOfDriver(fHeader[29]);
    if (codePage != nullptr && !fConverter.Open(codePage))
        DiagPrintf("xBase: code page %s unknown here, text stays as stored\n", codePage);
    int32 count = 0;
    uint32 sum = 0;
    for (; count < room; count++) {
        const uint8* d = desc + descSize * uint32(count);
        // The terminator usually ends the loop; without one, room does, so no descriptor is read
        // past desc.
        if (d[0] == 0x0D)
            break;
        FieldInfo& info = fFields[count];
        const uint8 length = fLevel7 ? d[33] : d[16];
        info.type = char(fLevel7 ? d[32] : d[11]);
        info.decimals = fLevel7 ? d[34] : d[17];
        info.hidden = fFoxPro && (d[18] & 0x01) != 0;
        // Hidden fields count as well: they are left out of the card but still take up bytes in
        // each record.
        fFieldLengths[count] = length;
        sum += length;
        char raw[33];
        BoundedCopyN(raw, reinterpret_cast<const char*>(d), fLevel7 ? 32 : 11, sizeof(raw));
        fScratch.clear();
        fConverter.Convert(raw, strlen(raw), &fScratch);
        // Conversion to UTF-8 can lengthen a name, so it is measured again here, with one byte
        // kept for the end of text.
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

    // MakeCard walks a record by the field lengths, and this keeps it inside: fields of 10 and 5
    // bytes need a record of at least 16. A longer record is accepted and its surplus ignored.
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
        if (!fFields[i].hidden && InMemoFile(fFields[i].type, size_t(fFieldLengths[i]))) {
            OpenMemoFile();
            break;
        }
    }
    // Must follow the memo loop: TextAsStored looks at fMemo and fMemoMissing, which are settled
    // by then.
    for (int32 i = 0; i < count; i++)
        fFields[i].asStored = TextAsStored(fFields[i].type, size_t(fFieldLengths[i]));
    return true;
}

// Tells whether a field's bytes are its text, so that MakeCard can skip FieldText. The cases must
// mirror those of FieldText: a type decoded there but answered with true here would reach the card
// as raw bytes.
bool xBase::TextAsStored(char type, size_t length) const
{
    switch (type) {
    case 'M':
    case 'G':
    case 'P':
        // With a memo file missing, the field still goes through FieldText and MemoText instead of
        // being copied.
        return fMemo == nullptr && !fMemoMissing;
    case 'B':
        return !(fFoxPro && length == 8) &&
               (!InMemoFile(type, length) || (fMemo == nullptr && !fMemoMissing));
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

bool xBase::CheckDBF()
{
    if (!fSound)
        return false;
    const uint64 headerLength = HeaderLength();
    const uint64 recordLength = RecordLength();
    const uint64 records = zaehleSaetze();
    const uint64 size = uint64(fSize);
    const uint64 expected = headerLength + records * recordLength + 1;
    // The size may be one byte off either way, for a missing or a doubled end byte. A header of 97
    // and 10 records of 20 expect 298, so 297 to 299 pass. Adding on both sides avoids an unsigned
    // subtraction that could wrap.
    if (expected + 1 >= size && expected <= size + 1) {
        // a table shifted by a stray byte shows it in its first record
        char flag = ' ';
        // pread leaves the file position alone, so the buffered stream goes on where it stood.
        if (records > 0 &&
            (pread(fileno(fFile), &flag, 1, off_t(headerLength)) != 1 || !CheckFlag(&flag, 1)))
            return false;
        return true;
    }

    // CheckStructure has made sure that the header fits the file and the record length is not 0,
    // so this neither wraps nor divides by zero. With the numbers above and 290 bytes, 193 / 20
    // holds 9 records, and the tenth is reported with 13 of 20 bytes.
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

// A record starts with a blank, or with "*" when it is deleted; another byte means the record
// boundaries are off. n serves the message alone.
bool xBase::CheckFlag(const char* record, uint64 n)
{
    if (record[0] == ' ' || record[0] == '*')
        return true;
    Refuse("the table is damaged: record %llu starts with the byte 0x%02X, neither blank nor "
           "\"*\"",
           (unsigned long long)n, unsigned((unsigned char)record[0]));
    return false;
}

const char* xBase::InfoText()
{
    static char text[96];
    // An unsound table still gets a figure, estimated from the header length with 32-byte
    // descriptors. The text is static and shared by all tables, so a caller copies it before the
    // next call.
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

double DoubleOf(uint64 bits)
{
    double value;
    // Copying the bytes is the defined way to reinterpret them; a pointer cast would break the
    // aliasing rules.
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// A Julian day number and the milliseconds of the day as "YYYYMMDD hh:mm:ss".
void DateTimeText(int64 day, int64 ms, std::string* out)
{
    // Day 0 stands for an empty date, so the field stays empty.
    if (day <= 0) {
        return;
    }
    // Integer conversion to the Gregorian calendar: 146097 days make 400 years, 1461 make 4. Day
    // 2451545 gives a = 2483589, b = 67, c = 36465, d = 99 and e = 306, the day within a year that
    // starts in March.
    int64 a = day + 32044;
    int64 b = (4 * a + 3) / 146097;
    int64 c = a - 146097 * b / 4;
    int64 d = (4 * c + 3) / 1461;
    int64 e = c - 1461 * d / 4;
    int64 m = (5 * e + 2) / 153;
    int64 dayOfMonth = e - (153 * m + 2) / 5 + 1;
    // m counts months from March = 0, so January and February belong to the next year. In the
    // example m = 10 gives month 10 + 3 - 12 = 1 and year 6700 + 99 - 4800 + 1 = 2000, with day 1.
    int64 month = m + 3 - 12 * (m / 10);
    int64 year = 100 * b + d - 4800 + m / 10;
    char text[96];
    // A time outside the day becomes midnight, and the date is kept.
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

// Appends the field's text to out. A case decodes the binary form when version and width fit and
// returns; otherwise it breaks out to the conversion at the end, which takes the bytes as text.
void xBase::FieldText(int32 index, const char* bytes, size_t length, std::string* out,
                      CodePageConverter& converter, std::string* notes)
{
    const FieldInfo& info = fFields[index];
    const uint8* u = reinterpret_cast<const uint8*>(bytes);
    switch (info.type) {
    case 'M':
    case 'G':
    case 'P':
        if (MemoText(bytes, length, out, converter, notes))
            return;
        break;
    case 'B':
        if (fFoxPro && length == 8) {
            // 15 digits show a stored 0.1 as 0.1; 17 would show 0.10000000000000001.
            NumberText("%.15g", DoubleOf(uint64(Le64(u))), out);
            return;
        }
        if (InMemoFile(info.type, length) && MemoText(bytes, length, out, converter, notes))
            return;
        break;
    case 'I':
    case '+':
        if (length == 4) {
            char text[16];
            // Level 7 stores the number big-endian with its sign bit flipped, so 80 00 00 05 is 5
            // and 7F FF FF FF is -1.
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
            // Adding 1 before the negation keeps the smallest int64 from overflowing. The sign is
            // printed apart because the whole part may be 0: -5 becomes "-0.0005".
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
            // For example, BF F0 and six zero bytes lose the top bit, become 3F F0 and so on, and
            // print as 1.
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
    converter.Convert(bytes, length, out);
}

// Without slack: nothing beyond the given record is read. The answer is the reader's own card
// buffer, overwritten by the next call.
char* xBase::SatzDaten(const char* record, const int32* lengths)
{
    return RecordToCard(record, lengths, false);
}

char* xBase::RecordToCard(const char* record, const int32* lengths, bool slack)
{
    // The card buffer is the last allocation of CheckStructure, so it is null for a table refused
    // before that.
    if (fCard == nullptr)
        return nullptr;
    bool cut = false;
    fCardLength = MakeCard(record, lengths, slack, fCard, &fScratch, &cut, fConverter, nullptr);
    if (cut)
        fCutRecords++;
    return fCard;
}

// Builds the flag byte, then each visible field followed by 0x02, blanks kept: " Abc  12" with
// fields of 5 and 2 bytes gives 1 + 5 + 1 + 2 + 1 = 10 bytes. Buffers, converter and cut flag come
// from the caller, and the length without the end of text is answered.
size_t xBase::MakeCard(const char* record, const int32* lengths, bool slack, char* card,
                       std::string* scratch, bool* cut, CodePageConverter& converter,
                       std::string* notes)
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
        // The stored flag was worked out for the table's own lengths; with other lengths the same
        // type may decode differently, so it is asked again.
        const bool asStored =
            lengths == fFieldLengths ? fFields[i].asStored : TextAsStored(fFields[i].type, length);
        // With a code page open even plain text changes, so it has to take the longer way through
        // scratch.
        if (asStored && !converter.IsOpen()) {
            // the bytes themselves: straight into the card
            const size_t room = kCardLimit - used - 1;
            const size_t take = length <= room ? length : room;
            // The overrun is harmless in the card: the next field or the end of text overwrites
            // it, and kCopySlack covers it at the limit. The record needs as much readable space
            // behind it, which is what slack promises.
            if (slack)
                CopyCardSafeOver(card + used, in, take);
            else
                CopyCardSafe(card + used, in, take);
            used += take;
            // room left one byte for this separator, so a cut field is still closed by it.
            card[used++] = 0x02;
            in += length;
            if (take < length) {
                *cut = true;
                break;
            }
            continue;
        }
        scratch->clear();
        FieldText(i, in, length, scratch, converter, notes);
        size_t room = kCardLimit - used - 1;
        // Converted text is cut by Utf8Prefix rather than at a plain byte count, which could split
        // a character.
        size_t take = converter.IsOpen() ? Utf8Prefix(scratch->data(), scratch->size(), room)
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
    // used is at most kCardLimit here, and the buffer has one byte more for this end.
    card[used] = '\0';
    return used;
}

bool xBase::SetNodeSettings(const char* name)
{
    char dataPath[B_PATH_NAME_LENGTH];
    int length = snprintf(dataPath, sizeof(dataPath), "%s_DATA/%s", ProgramFolder(),
                          name != nullptr ? name : "");
    // a cut path would name another file
    return SetNodeSettingsAt(length < int(sizeof(dataPath)) ? dataPath : nullptr);
}

// False has two meanings that writeFailed separates: it stays false when the file cannot be opened
// or has an editor layout, and turns true when an attribute could not be written or removed. The
// dBase import lets its save go on in the first case.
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
    // cell advances apart from i, so hidden fields leave no gap in the numbering or the rows.
    for (int32 i = 0; i < fFieldCount && cell < kMaxCells; i++) {
        if (fFields[i].hidden)
            continue;
        fields record;
        memset(record.id, ' ', 31);
        record.id[31] = '\0';
        const char* fieldName = fFields[i].name;
        // The name's end of text is copied too, so the caption ends there and the blanks behind it
        // are mere filling.
        memcpy(record.id, fieldName, strlen(fieldName) + 1);
        // Rows are 30 apart and 22 high: cell 2 spans 70 to 92.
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
