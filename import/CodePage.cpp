/*
 * Turns text in a legacy code page into UTF-8 and gives helpers for naming code pages and cutting
 * UTF-8 between characters. Open gets an iconv handle and, for code pages listed as one byte a
 * character, converts each byte once into a table. Convert then copies the bytes when nothing is
 * open, uses the table when there is one, or else calls iconv, whose state makes that path unfit
 * for sharing. GuessTextEncoding uses Utf8Complete so that a character split by its read limit
 * does not count as invalid.
 */
#include "import/CodePage.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/support/FileIO.h"
#include "platform/support/StringUtil.h"

const char* CodePageOfDriver(uint8 driver)
{
    // Several drivers share a code page. The single-byte names are spelled as in
    // OneBytePerCharacter; another spelling would send their text through iconv instead of the
    // table.
    static const struct
    {
        uint8 driver;
        const char* name;
    } kDrivers[] = {
        {0x01, "CP437"},     {0x02, "CP850"},        {0x03, "CP1252"},
        {0x04, "MACINTOSH"}, {0x08, "CP865"},        {0x09, "CP437"},
        {0x0A, "CP850"},     {0x0B, "CP437"},        {0x0D, "CP437"},
        {0x0E, "CP850"},     {0x0F, "CP437"},        {0x10, "CP850"},
        {0x11, "CP437"},     {0x12, "CP850"},        {0x13, "CP932"},
        {0x14, "CP850"},     {0x15, "CP437"},        {0x16, "CP850"},
        {0x17, "CP865"},     {0x18, "CP437"},        {0x19, "CP437"},
        {0x1A, "CP850"},     {0x1B, "CP437"},        {0x1C, "CP863"},
        {0x1D, "CP850"},     {0x1F, "CP852"},        {0x22, "CP852"},
        {0x23, "CP852"},     {0x24, "CP860"},        {0x25, "CP850"},
        {0x26, "CP866"},     {0x37, "CP850"},        {0x40, "CP852"},
        {0x4D, "CP936"},     {0x4E, "CP949"},        {0x4F, "CP950"},
        {0x50, "CP874"},     {0x57, "CP1252"},       {0x58, "CP1252"},
        {0x59, "CP1252"},    {0x64, "CP852"},        {0x65, "CP866"},
        {0x66, "CP865"},     {0x67, "CP861"},        {0x6A, "CP737"},
        {0x6B, "CP857"},     {0x6C, "CP863"},        {0x78, "CP950"},
        {0x79, "CP949"},     {0x7A, "CP936"},        {0x7B, "CP932"},
        {0x7C, "CP874"},     {0x86, "CP737"},        {0x87, "CP852"},
        {0x88, "CP857"},     {0x96, "MAC-CYRILLIC"}, {0x97, "MAC-CENTRALEUROPE"},
        {0xC8, "CP1250"},    {0xC9, "CP1251"},       {0xCA, "CP1254"},
        {0xCB, "CP1253"},    {0xCC, "CP1257"},
    };
    for (const auto& entry : kDrivers) {
        if (entry.driver == driver)
            return entry.name;
    }
    return nullptr;
}

CodePageConverter::~CodePageConverter()
{
    if (fHandle != nullptr)
        iconv_close(static_cast<iconv_t>(fHandle));
}

bool CodePageConverter::Open(const char* name)
{
    // The old handle goes and the state is cleared before the name is looked at, so a failed call
    // leaves a closed converter.
    if (fHandle != nullptr)
        iconv_close(static_cast<iconv_t>(fHandle));
    fHandle = nullptr;
    fOpen = false;
    fByTable = false;
    fName[0] = '\0';
    if (name == nullptr || name[0] == '\0')
        return false;
    // fOpen stays false although the answer is true, so IsOpen tells a caller that there is
    // nothing to convert.
    if (strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0) {
        BoundedCopy(fName, "UTF-8");
        return true;
    }
    iconv_t handle = iconv_open("UTF-8", name);
    if (handle == iconv_t(-1))
        return false;
    fHandle = handle;
    fOpen = true;
    // BuildByteTable reads fHandle and fName, so both are set first; if it gives up, iconv still
    // does the work.
    BoundedCopy(fName, name);
    BuildByteTable();
    return true;
}

namespace {

// Code pages whose converters take each byte alone, without state: a text's
// form is the forms of its bytes one after the other. (Those that compose
// characters, such as 1255 and 1258, are not among them.)
bool OneBytePerCharacter(const char* name)
{
    // A name missing here costs only speed. A code page that composes characters must stay out,
    // since the table takes each byte without looking at its neighbours.
    static const char* const kNames[] = {
        "CP437",        "CP737",
        "CP850",        "CP852",
        "CP857",        "CP860",
        "CP861",        "CP863",
        "CP865",        "CP866",
        "CP874",        "CP1250",
        "CP1251",       "CP1252",
        "CP1253",       "CP1254",
        "CP1257",       "WINDOWS-1250",
        "WINDOWS-1251", "WINDOWS-1252",
        "WINDOWS-1253", "WINDOWS-1254",
        "WINDOWS-1257", "MACINTOSH",
        "MAC-CYRILLIC", "MAC-CENTRALEUROPE",
        "ISO-8859-1",   "ISO-8859-2",
        "ISO-8859-3",   "ISO-8859-4",
        "ISO-8859-5",   "ISO-8859-6",
        "ISO-8859-7",   "ISO-8859-8",
        "ISO-8859-9",   "ISO-8859-10",
        "ISO-8859-13",  "ISO-8859-14",
        "ISO-8859-15",  "ISO-8859-16",
        "LATIN1",       "KOI8-R",
        "KOI8-U",
    };
    for (const char* known : kNames) {
        if (strcasecmp(name, known) == 0)
            return true;
    }
    return false;
}

} // namespace

void CodePageConverter::BuildByteTable()
{
    // A return before the end leaves this false, so a table filled in part is not used.
    fByTable = false;
    if (!OneBytePerCharacter(fName))
        return;
    iconv_t handle = static_cast<iconv_t>(fHandle);
    bool asciiStays = true;
    for (int byte = 0; byte < 256; byte++) {
        char in = char(byte);
        char form[8];
        char* from = &in;
        size_t left = 1;
        char* to = form;
        size_t room = sizeof(form);
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        const size_t done = iconv(handle, &from, &left, &to, &room);
        if (done == size_t(-1) && errno != EILSEQ)
            return; // a byte that starts a longer character: no table
        // The flush makes iconv give out a character it holds back, so that it counts towards this
        // byte's form.
        if (done != size_t(-1) && iconv(handle, nullptr, nullptr, &to, &room) == size_t(-1))
            return;
        size_t length = size_t(to - form);
        if (done == size_t(-1)) {
            // a byte the code page does not know stays as it is
            form[0] = in;
            length = 1;
        }
        if (length == 0 || length > 3)
            return;
        // The length lies below the bytes: 0xE9 in CP1252 is C3 A9 in UTF-8, so its entry is
        // 0x00A9C302.
        uint32 entry = uint32(length);
        for (size_t i = 0; i < length; i++)
            entry |= uint32(uint8(form[i])) << (8 * (i + 1));
        fTable[byte] = entry;
        if (byte < 0x80 && (length != 1 || uint8(form[0]) != byte))
            asciiStays = false;
    }
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    fAsciiStays = asciiStays;
    fByTable = true;
}

void CodePageConverter::ConvertByTable(const char* in, size_t length, std::string* out) const
{
    const size_t old = out->size();
    // Room for three bytes for each input byte, cut back at the end. This also lets the loop store
    // three bytes whatever the entry's length and then move on by the length alone.
    out->resize(old + 3 * length);
    char* w = out->data() + old;
    size_t i = 0;
    while (i < length) {
        if (fAsciiStays) {
            // runs below 0x80 are copied as they are
            size_t run = i;
#if defined(__SSE2__)
            while (length - run >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + run));
                // One bit for each of the 16 bytes, set where the byte is 0x80 or more; the lowest
                // set bit tells how many plain bytes come first.
                const unsigned high = unsigned(_mm_movemask_epi8(v));
                if (high != 0) {
                    run += size_t(__builtin_ctz(high));
                    break;
                }
                run += 16;
            }
#endif
            while (run < length && uint8(in[run]) < 0x80)
                run++;
            memcpy(w, in + i, run - i);
            w += run - i;
            i = run;
            // The text may end with a plain run; without this check the table lookup would read
            // past the input.
            if (i == length)
                break;
        }
        const uint32 entry = fTable[uint8(in[i++])];
        const size_t n = entry & 0xFF;
        w[0] = char(entry >> 8);
        w[1] = char(entry >> 16);
        w[2] = char(entry >> 24);
        w += n;
    }
    out->resize(size_t(w - out->data()));
}

void CodePageConverter::Convert(const char* in, size_t length, std::string* out)
{
    if (!fOpen) {
        out->append(in, length);
        return;
    }
    if (fByTable) {
        ConvertByTable(in, length, out);
        return;
    }
    iconv_t handle = static_cast<iconv_t>(fHandle);
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    char buffer[1024];
    char* from = const_cast<char*>(in);
    size_t left = length;
    while (left > 0) {
        char* to = buffer;
        size_t room = sizeof(buffer);
        size_t done = iconv(handle, &from, &left, &to, &room);
        out->append(buffer, size_t(to - buffer));
        // A full buffer just means another round: iconv has moved from and left past what it took,
        // and the buffer is used anew.
        if (done != size_t(-1) || errno == E2BIG)
            continue;
        // a byte the code page does not know, or a cut sequence: kept
        out->push_back(*from);
        // Passing over one byte, not a whole sequence, lets conversion resume at the very next
        // byte, with the state reset.
        from++;
        left--;
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
    char* to = buffer;
    size_t room = sizeof(buffer);
    iconv(handle, nullptr, nullptr, &to, &room);
    out->append(buffer, size_t(to - buffer));
}

size_t Utf8Prefix(const char* text, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    // text[limit] can be read because length is greater than limit. For 61 C3 A9 and a limit of 2,
    // byte 2 is a continuation byte and byte 1 a lead byte, so the answer is 1.
    size_t end = limit;
    // step back over continuation bytes to the lead byte of the cut character
    size_t back = end;
    while (back > 0 && end - back < 3 && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80)
        back--;
    return back;
}

size_t Utf8Complete(const char* text, size_t length)
{
    // Finds the last lead byte and compares the length it announces with the bytes present: in 61
    // E2 82 the lead E2 needs three but has two, so 1 is returned. Without a lead byte the length
    // stays.
    for (size_t back = 1; back <= 4 && back <= length; back++) {
        const unsigned char c = static_cast<unsigned char>(text[length - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? length - back : length;
    }
    return length;
}

// Each name GuessTextEncoding can return has a row here with the same spelling, so a guess can be
// looked up.
const TextEncoding kTextEncodings[] = {
    {"UTF-8", "UTF-8"},           {"WINDOWS-1252", "Windows-1252"},
    {"ISO-8859-1", "ISO-8859-1"}, {"ISO-8859-15", "ISO-8859-15"},
    {"CP850", "CP850"},           {"UTF-16", "UTF-16 (BOM)"},
};
const int32 kTextEncodingCount = int32(sizeof(kTextEncodings) / sizeof(kTextEncodings[0]));

const char* GuessTextEncoding(const char* path)
{
    struct stat st;
    int fd = OpenRegularFile(path, &st);
    if (fd < 0)
        return nullptr;
    std::string head(size_t(1) << 20, '\0');
    ssize_t got = ReadAllAt(fd, head.data(), head.size(), 0);
    close(fd);
    if (got < 0)
        return nullptr;
    head.resize(size_t(got));
    if (head.size() >= 2 &&
        (head.compare(0, 2, "\xFF\xFE") == 0 || head.compare(0, 2, "\xFE\xFF") == 0))
        return "UTF-16";
    // a sequence cut at the end of what was read still counts as valid
    const size_t whole =
        head.size() == (size_t(1) << 20) ? Utf8Complete(head.data(), head.size()) : head.size();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(head.data());
    for (size_t i = 0; i < whole;) {
        const unsigned char c = p[i];
        size_t n = c < 0x80             ? 1
                   : (c & 0xE0) == 0xC0 ? 2
                   : (c & 0xF0) == 0xE0 ? 3
                   : (c & 0xF8) == 0xF0 ? 4
                                        : 0;
        // Zero stands for a byte that cannot start a character; C0 and C1 could start only
        // overlong forms. In a file shorter than the limit, a sequence cut at the end also counts
        // against UTF-8.
        if (n == 0 || (n == 2 && c < 0xC2) || i + n > whole)
            return "WINDOWS-1252";
        for (size_t k = 1; k < n; k++)
            if ((p[i + k] & 0xC0) != 0x80)
                return "WINDOWS-1252";
        // no overlong or surrogate forms, nothing beyond U+10FFFF
        if ((n == 3 && c == 0xE0 && p[i + 1] < 0xA0) || (n == 3 && c == 0xED && p[i + 1] >= 0xA0) ||
            (n == 4 && c == 0xF0 && p[i + 1] < 0x90) ||
            (n == 4 && (c > 0xF4 || (c == 0xF4 && p[i + 1] >= 0x90))))
            return "WINDOWS-1252";
        i += n;
    }
    return "UTF-8";
}
