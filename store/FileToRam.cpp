#include "store/FileToRam.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/support/Diagnostics.h"
#include "platform/support/FileIO.h"
#include "platform/support/StringUtil.h"
#include "store/NoticeReceiver.h"
#include "store/ParallelWork.h"

int32 FileToRam::anzahl = 0;
unsigned char FileToRam::send = 1;
unsigned char FileToRam::fend = 2;
unsigned char FileToRam::dnicht = 0;

namespace {

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsControl(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

} // namespace

namespace {

// MarkAndFieldEnds; the scanner's copy, which the compiler may fold into it.
inline const char* FindMark(char* from, const char* limit, const char* readable, char mark,
                            char fieldEnd)
{
    char* f = from;
#if defined(__SSE2__)
    // Sixteen bytes at a time while they lie in the buffer; bytes at or
    // beyond limit stay as they are.
    const __m128i marks = _mm_set1_epi8(mark);
    const __m128i ends = _mm_set1_epi8(fieldEnd);
    const __m128i two = _mm_set1_epi8(2);
    while (f < limit && readable - f >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
        unsigned atMark = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, marks)));
        const __m128i atEnd = _mm_cmpeq_epi8(v, ends);
        if (limit - f >= 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(f),
                             _mm_or_si128(_mm_andnot_si128(atEnd, v), _mm_and_si128(atEnd, two)));
        } else {
            const unsigned valid = (1u << (limit - f)) - 1;
            atMark &= valid;
            for (unsigned bits = unsigned(_mm_movemask_epi8(atEnd)) & valid; bits != 0;
                 bits &= bits - 1)
                f[__builtin_ctz(bits)] = 2;
        }
        if (atMark != 0)
            return f + __builtin_ctz(atMark);
        f += 16;
    }
    if (f >= limit)
        return limit;
#endif
    for (; f < limit; f++) {
        if (*f == mark)
            return f;
        if (*f == fieldEnd)
            *f = 2;
    }
    return limit;
}

} // namespace

const char* MarkAndFieldEnds(char* from, const char* limit, const char* readable, char mark,
                             char fieldEnd)
{
    return FindMark(from, limit, readable, mark, fieldEnd);
}

FileToRam::FileToRam(const char* fromPath) : FileToRam(fromPath, nullptr) {}

FileToRam::FileToRam(const char* fromPath, const ReadWatcher* watcher)
    : flag(0), data(nullptr), size(0), pos(0), lastLen(0), fWatcher(watcher)
{
    anzahl++;
    name[0] = '\0';
    line[0] = '\0';
    info[0] = '\0';
    if (BoundedCopy(path, fromPath != nullptr ? fromPath : "") >= sizeof(path)) {
        // A cut path would name another file.
        DiagPrintf("F2R: path longer than %d bytes, not loaded: '%s'\n",
                   static_cast<int>(sizeof(path) - 1), fromPath);
        loadError = ENAMETOOLONG;
    } else {
        load(path);
    }
    setname();
    pos = 0;
    ViewStaticImpDefs();
    if (flag != 1)
        getinfo();
}

FileToRam::~FileToRam()
{
    DiagPrintf("<F2R-Destr:'%s'>\n", path);
    anzahl--;
    free(data);
}

void FileToRam::load(const char* fromPath)
{
    flag = 0;
    free(data);
    data = nullptr;
    size = 0;
    fCutAtPos = false;
    fMarkAt = -1;
    fDropAt = -1;
    loadError = 0;
    identity = file_identity();

    // Only read: a file the user may not write (another owner's, a read-only
    // disk) must still load instead of showing as an empty list. Opened
    // without blocking and checked as a plain file, so that a FIFO or device
    // is refused instead of waiting for a writer.
    struct stat st;
    int fd = OpenRegularFile(fromPath, &st);
    if (fd < 0) {
        loadError = errno != 0 ? errno : EIO;
        DiagPrintf(" F2R: cannot read '%s'\n", fromPath);
        return;
    }
    const off_t fileSize = st.st_size;
    if (fileSize > INT32_MAX) {
        const std::string text =
            std::string("File too large (2 GB or more), not loaded:\n\t") + fromPath;
        DiagPrintf("%s\n", text.c_str());
        UserNotice(text.c_str());
        close(fd);
        loadError = EFBIG;
        return;
    }
    char* buffer = static_cast<char*>(AllocateLarge(static_cast<size_t>(fileSize) + 1));
    if (buffer == nullptr) {
        DiagPrintf(" DATEIFEHLER! OOPPS...\n");
        close(fd);
        loadError = ENOMEM;
        return;
    }
    const ssize_t got = ReadFileInPieces(fd, buffer, static_cast<size_t>(fileSize), fWatcher);
    if (got < 0) {
        loadError = errno;
        close(fd);
        DiagPrintf(" DATEIFEHLER! OOPPS...\n");
        free(buffer);
        return;
    }
    const size_t done = static_cast<size_t>(got);
    // A file that changes while it is read is not taken in part.
    struct stat after;
    if (done != static_cast<size_t>(fileSize) || fstat(fd, &after) != 0 ||
        after.st_size != fileSize) {
        close(fd);
        free(buffer);
        DiagPrintf(" F2R: '%s' changed while it was read\n", fromPath);
        loadError = EAGAIN;
        return;
    }
    close(fd);
    identity = FileIdentityFromStat(after);
    buffer[done] = '\0';
    data = buffer;
    size = static_cast<int32>(done);
    flag = 1;
}

void FileToRam::setname()
{
    if (flag == 0) {
        BoundedCopy(name, "<Err-loading>");
        return;
    }
    char word[11];
    int32 i = 0;
    while (i < size && i < 10 && !IsWhite(data[i])) {
        word[i] = data[i];
        i++;
    }
    word[i] = '\0';
    if (strcmp(word, "#PRINTER") != 0) {
        BoundedCopy(name, "<no f2r-name>");
        return;
    }
    int32 from = 8 + 1;
    size_t n = 0;
    while (from < size && n < sizeof(name) - 1 && !IsControl(data[from]))
        name[n++] = data[from++];
    name[n] = '\0';
}

void FileToRam::getblock()
{
    if (flag == 0 || pos > size) {
        DiagPrintf("->F2R|getblock:End\n");
        return;
    }
    size_t n = 0;
    bool cut = false;
    int32 p = pos;
    // Runs of bytes are copied at once: a report reads its lines again for
    // every card.
    auto put = [&](int32 from, int32 to) {
        size_t length = static_cast<size_t>(to - from);
        size_t room = sizeof(line) - 1 - n;
        if (length > room) {
            cut = true;
            length = room;
        }
        memcpy(line + n, data + from, length);
        n += length;
    };
    while (p < size) {
        int32 q = p;
        while (q < size && data[q] != '\r' && data[q] != '\n' && data[q] != '"')
            q++;
        put(p, q);
        p = q;
        if (p >= size || data[p] != '"')
            break;
        // A quoted part runs to its closing quote, line ends and all.
        const void* close = memchr(data + p + 1, '"', static_cast<size_t>(size - p - 1));
        q = close != nullptr ? static_cast<int32>(static_cast<const char*>(close) - data) + 1
                             : size;
        put(p, q);
        p = q;
    }
    line[n] = '\0';
    if (cut)
        DiagPrintf("->F2R|getblock: line cut to %d bytes\n", static_cast<int>(sizeof(line) - 1));
    // CR LF, LF CR and runs of line ends count as one: empty lines between
    // lines are not returned.
    p++;
    while (p < size && (data[p] == '\r' || data[p] == '\n'))
        p++;
    pos = p;
}

bool FileToRam::TurnsFieldEndsAhead()
{
    return send < 128 && send != 2 && fend < 128 && fend != 2 && fend != send && dnicht != 2;
}

char* FileToRam::ScanDaten()
{
    if (data == nullptr)
        return nullptr;
    // The byte at pos is the mark that opened this card; a file that does not
    // start with a mark (a text file being imported) keeps its first byte, and
    // the rest of a card cut at the limit begins at pos itself.
    int32 p = fCutAtPos ? pos : pos + 1;
    if (pos == 0 && size > 0 && !Matches(send, data[0]))
        p = 0;
    const bool wasCut = fCutAtPos;
    fCutAtPos = false;
    fInPlace = true;
    if (p >= size)
        return nullptr;
    // A text import's card that ends at its mark before the limit, with no
    // byte to drop before the mark: found in one pass. Every other card
    // takes the whole way below, which finds the same mark again. (A mark
    // or a dropped byte of 2 would take the field ends turned into 2 for
    // its own.)
    if (TurnsFieldEndsAhead() && (dnicht >= 128 || fDropAt >= p)) {
        char* const start = data + p;
        const char* const end = data + size;
        const char* limit = end - start > kMaxCardScan ? start + kMaxCardScan : end;
        if (dnicht < 128 && data + fDropAt < limit)
            limit = data + fDropAt;
        char* found = const_cast<char*>(FindMark(start, limit, end + 1, char(send), char(fend)));
        if (found < limit) {
            *found = '\0';
            fMarkAt = static_cast<int32>(found - data);
            fLastCut = wasCut;
            lastLen = fMarkAt - pos;
            pos = fMarkAt;
            return start;
        }
    } else if (send < 128 && (fend == 2 || fend >= 128) && fMarkAt < p) {
        // A data file's card: its text is the bytes up to the mark, unless
        // a byte to drop comes first.
        char* const start = data + p;
        const int32 room = size - p > kMaxCardScan ? kMaxCardScan : size - p;
        char* found = static_cast<char*>(memchr(start, send, static_cast<size_t>(room)));
        if (found != nullptr && (dnicht >= 128 || (fDropAt >= p && data + fDropAt >= found))) {
            *found = '\0';
            fMarkAt = static_cast<int32>(found - data);
            fLastCut = wasCut;
            lastLen = fMarkAt - pos;
            pos = fMarkAt;
            return start;
        }
    }
    return ScanCard(p, wasCut);
}

char* FileToRam::ScanCard(int32 p, bool wasCut)
{
    char* const start = data + p;
    const char* const end = data + size;
    // The card is rewritten in place: what is stored never outgrows what was
    // read, and the byte after the card (its mark, a dropped byte or the NUL
    // behind the data) takes the terminator.
    const char* r = start;
    char* w = start;
    bool full = false;

    fLastCut = wasCut;
    // The bytes from p on are those of the file (the scan rewrites only what
    // it has passed), so a mark or drop found earlier beyond p still stands.
    if (dnicht < 128 && fDropAt < p) {
        const void* drop = memchr(r, dnicht, static_cast<size_t>(end - r));
        fDropAt =
            drop != nullptr ? static_cast<int32>(static_cast<const char*>(drop) - data) : size;
    }
    const char* cardEnd = nullptr;
    const char* stop = nullptr;
    if (TurnsFieldEndsAhead()) {
        // A text import: one pass finds the mark and turns the field ends
        // into 2, as far as the limit or the first byte to drop.
        const char* limit = end - start > kMaxCardScan ? start + kMaxCardScan : end;
        if (dnicht < 128 && data + fDropAt < limit)
            limit = data + fDropAt;
        const char* found = FindMark(start, limit, end + 1, char(send), char(fend));
        if (found < limit || limit == end) {
            cardEnd = found;
            fMarkAt = static_cast<int32>(found - data);
        } else if (Matches(send, *limit)) {
            cardEnd = limit;
            fMarkAt = static_cast<int32>(limit - data);
        } else if (limit == start + kMaxCardScan && !(dnicht < 128 && Matches(dnicht, *limit))) {
            // cut: the mark lies further on (bytes to drop right after the
            // cut are passed over below)
            cardEnd = limit + 1;
            fMarkAt = -1;
        }
        // else a byte to drop comes first: the card is read below; the field
        // ends passed already are 2, as they would become there.
        if (cardEnd != nullptr) {
            stop = cardEnd - start > kMaxCardScan ? start + kMaxCardScan : cardEnd;
            full = cardEnd - start >= kMaxCardScan;
            w = start + (stop - r);
            r = stop;
        }
    }
    if (cardEnd == nullptr) {
        if (send < 128 && fMarkAt < p) {
            const void* mark = memchr(r, send, static_cast<size_t>(end - r));
            fMarkAt =
                mark != nullptr ? static_cast<int32>(static_cast<const char*>(mark) - data) : size;
        }
        cardEnd = send < 128 ? data + fMarkAt : end;
        stop = cardEnd;
        bool plain = (fend == 2 || fend >= 128) && (dnicht >= 128 || data + fDropAt >= stop);
        if (plain) {
            // A card that reaches the limit ends there, even when its mark follows.
            if (stop - r >= kMaxCardScan) {
                full = true;
                if (stop - r > kMaxCardScan)
                    stop = r + kMaxCardScan;
            }
            w = start + (stop - r);
            r = stop;
        } else if (dnicht >= 128 || (dnicht != 2 && data + fDropAt >= stop)) {
            // Nothing is dropped (a dropped 2 would take the field ends along):
            // the field ends become 2 where they stand.
            if (stop - r >= kMaxCardScan) {
                full = true;
                if (stop - r > kMaxCardScan)
                    stop = r + kMaxCardScan;
            }
            for (char* f = start; f < stop;) {
                f = static_cast<char*>(memchr(f, fend, static_cast<size_t>(stop - f)));
                if (f == nullptr)
                    break;
                *f++ = 2;
            }
            w = start + (stop - r);
            r = stop;
        } else {
            int32 stored = 0;
            while (r < stop) {
                char c = *r++;
                if (Matches(fend, c))
                    c = 2;
                if (Matches(dnicht, c))
                    continue;
                *w++ = c;
                if (++stored == kMaxCardScan) {
                    full = true;
                    break;
                }
            }
            // bytes that would be dropped anyway do not begin a card of their own
            while (full && r < stop && Matches(dnicht, Matches(fend, *r) ? char(2) : *r))
                r++;
        }
    }
    if (full)
        DiagPrintf("TL-MAX!\n");
    if (r < cardEnd) {
        fLastCut = true;
        // Cut at the limit: the rest begins the next card, whole. When no
        // byte was dropped the byte after the card is the rest's first, so
        // the card is handed out from its own buffer.
        fCutAtPos = true;
        if (w == r) {
            memcpy(fCutCard, start, static_cast<size_t>(w - start));
            fCutCard[w - start] = '\0';
            fInPlace = false;
        }
    }
    char* card = start;
    if (fInPlace)
        *w = '\0';
    else
        card = fCutCard;
    int32 newPos = static_cast<int32>(r - data);
    lastLen = newPos - pos;
    pos = newPos;
    return card;
}

void FileToRam::SetStaticImpDefs(unsigned char newSend, unsigned char newFend,
                                 unsigned char newDnicht, bool use)
{
    if (use) {
        send = newSend;
        fend = newFend;
        dnicht = newDnicht;
    } else {
        send = 1;
        fend = 2;
        dnicht = 0;
    }
    DiagPrintf("SetStaticImpDefs: '%d' '%d' '%d'\n", send, fend, dnicht);
}

void FileToRam::ViewStaticImpDefs()
{
    DiagPrintf("StaticImpDefs: '%d' '%d' '%d'\n", send, fend, dnicht);
}

void FileToRam::getinfo()
{
    DiagPrintf(" PFADNAME: %s ", path);
    DiagPrintf("\n NR: %d ", static_cast<int>(anzahl));
    DiagPrintf("\t NAME: %s ", name);
    DiagPrintf("\t FLAG: %d  SIZE: %d", static_cast<int>(flag), static_cast<int>(size));
    DiagPrintf("\n ADRESSE:  %u \t AK.POS: %ld \n\n",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)), static_cast<long>(pos));
}

char* FileToRam::ReleaseData()
{
    char* buffer = data;
    data = nullptr;
    flag = 0;
    size = 0;
    pos = 0;
    return buffer;
}
