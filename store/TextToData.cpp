#include "store/TextToData.h"

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "platform/storage/SafeFile.h"
#include "platform/support/FileIO.h"
#include "store/FileToRam.h"
#include "store/ParallelWork.h"
#include "store/private/ByteBlocks.h"

namespace {

const size_t kRunBytes = size_t(1) << 20;
const char kCardMark = 1;
const char kSeparator = 2;

bool SettingsAllow(uint8 mark, uint8 fieldEnd, uint8 drop)
{
    if (mark == 0 || mark == 2 || mark >= 128)
        return false;
    if (fieldEnd < 128 && fieldEnd != 2 && (fieldEnd == 0 || fieldEnd == mark))
        return false;
    // A byte to drop that is a field end or a separator would take those
    // along: the list's way. Any other is looked for in the text.
    return drop >= 128 || drop == mark || (drop != 2 && drop != fieldEnd);
}

// The cut of a text in runs, in order: what each run holds is rewritten in
// place and told about, until something asks for the list's way.
class Cutter
{
  public:
    Cutter(uint8 mark, uint8 fieldEnd, uint8 drop)
        : fMark(static_cast<char>(mark)),
          fFieldEnd(fieldEnd < 128 && fieldEnd != 2 ? static_cast<char>(fieldEnd) : 0),
          fDrop(drop < 128 && drop != mark ? static_cast<char>(drop) : 0)
    {
    }

    // Bytes [at, at + size) of the text, at the start of bytes.
    void Cut(char* bytes, size_t size, long long at)
    {
        size_t i = 0;
#if defined(__SSE2__)
        const __m128i marks = _mm_set1_epi8(fMark);
        const __m128i fieldEnds = _mm_set1_epi8(fFieldEnd);
        const __m128i separators = _mm_set1_epi8(kSeparator);
        const __m128i cardMarks = _mm_set1_epi8(kCardMark);
        const __m128i zero = _mm_setzero_si128();
        const __m128i drops = _mm_set1_epi8(fDrop);
        for (; size - i >= 64; i += 64) {
            __m128i v[4];
            __m128i* block = reinterpret_cast<__m128i*>(bytes + i);
            for (int k = 0; k < 4; k++)
                v[k] = _mm_loadu_si128(block + k);
            // A byte 0 is the least of the bytes.
            const __m128i least = _mm_min_epu8(_mm_min_epu8(v[0], v[1]), _mm_min_epu8(v[2], v[3]));
            int stops = _mm_movemask_epi8(_mm_cmpeq_epi8(least, zero));
            if (fDrop != 0) {
                for (int k = 0; k < 4; k++)
                    stops |= _mm_movemask_epi8(_mm_cmpeq_epi8(v[k], drops));
            }
            if (stops != 0) {
                fPlain = false;
                return;
            }
            uint64_t atMark = Equal64(v, marks);
            uint64_t atSeparator = Equal64(v, separators);
            if (fFieldEnd != 0) {
                const uint64_t atFieldEnd = Equal64(v, fieldEnds);
                atSeparator |= atFieldEnd;
                if (atFieldEnd != 0 || (atMark != 0 && fMark != kCardMark)) {
                    for (int k = 0; k < 4; k++) {
                        const __m128i isEnd = _mm_cmpeq_epi8(v[k], fieldEnds);
                        const __m128i isMark = _mm_cmpeq_epi8(v[k], marks);
                        const __m128i kept = _mm_andnot_si128(_mm_or_si128(isEnd, isMark), v[k]);
                        const __m128i made = _mm_or_si128(_mm_and_si128(isEnd, separators),
                                                          _mm_and_si128(isMark, cardMarks));
                        _mm_storeu_si128(block + k, _mm_or_si128(kept, made));
                    }
                }
            } else if (atMark != 0 && fMark != kCardMark) {
                for (int k = 0; k < 4; k++) {
                    const __m128i isMark = _mm_cmpeq_epi8(v[k], marks);
                    const __m128i kept = _mm_andnot_si128(isMark, v[k]);
                    _mm_storeu_si128(block + k,
                                     _mm_or_si128(kept, _mm_and_si128(isMark, cardMarks)));
                }
            }
            while (atMark != 0) {
                const int bit = __builtin_ctzll(atMark);
                const uint64_t below = (uint64_t(1) << bit) - 1;
                fSeparators += __builtin_popcountll(atSeparator & below);
                atSeparator &= ~below;
                if (!Close(at + static_cast<long long>(i) + bit))
                    return;
                atMark &= atMark - 1;
            }
            fSeparators += __builtin_popcountll(atSeparator);
        }
#endif
        for (; i < size; i++) {
            const char c = bytes[i];
            if (c == fMark) {
                bytes[i] = kCardMark;
                if (!Close(at + static_cast<long long>(i)))
                    return;
            } else if (c == kSeparator) {
                fSeparators++;
            } else if (fFieldEnd != 0 && c == fFieldEnd) {
                bytes[i] = kSeparator;
                fSeparators++;
            } else if (c == '\0' || (fDrop != 0 && c == fDrop)) {
                fPlain = false;
                return;
            }
        }
    }

    // After the last run, of a text of size bytes: false when the list's
    // way must be taken after all.
    bool End(long long size)
    {
        if (!fPlain || size - fLastMark - 1 >= kMaxCardScan)
            return fPlain = false;
        if (fSeparators > fMost)
            fMost = fSeparators;
        return true;
    }

    char Mark() const
    {
        return fMark;
    }
    bool Plain() const
    {
        return fPlain;
    }
    long long LastMark() const
    {
        return fLastMark;
    }
    uint64_t Marks() const
    {
        return fMarks;
    }
    int32 Most() const
    {
        return fMost;
    }

  private:
    // The card that began after the last mark ends at offset mark.
    bool Close(long long mark)
    {
        if (mark - fLastMark - 1 >= kMaxCardScan)
            return fPlain = false;
        if (fSeparators > fMost)
            fMost = fSeparators;
        fSeparators = 0;
        fLastMark = mark;
        fMarks++;
        return true;
    }

    const char fMark;
    const char fFieldEnd; // 0: none to make 2
    const char fDrop;     // 0: none to look for
    bool fPlain = true;
    long long fLastMark = -1;
    int32 fSeparators = 0;
    int32 fMost = 0;
    uint64_t fMarks = 0;
};

struct TextRuns
{
    int fd;
    size_t size;
    size_t runBytes;
    Cutter* cutter;
    struct stat before;
    bool listsWay = false;
    bool startsWithCard = false;
    uint64_t cards = 0;
};

// Runs in the ring between the reader and the writer.
const size_t kRing = 4;

// Reads, cuts and writes the runs of the text; false to stop the save.
// With more than one core a reader reads and cuts the runs ahead of the
// writer, a few at most.
bool WriteRuns(SafeFileWriter& writer, void* data, bool* noMemory)
{
    TextRuns* text = static_cast<TextRuns*>(data);
    Cutter& cutter = *text->cutter;
    const size_t runs = (text->size + text->runBytes - 1) / text->runBytes;
    const size_t ring = runs < kRing ? runs : kRing;
    char* buffers = static_cast<char*>(malloc(ring * text->runBytes));
    if (buffers == nullptr) {
        *noMemory = true;
        return false;
    }
    size_t lengths[kRing] = {};
    // Reads and cuts run k into its place in the ring; false when the
    // list's way must be taken.
    auto fill = [&](size_t k) {
        char* buffer = buffers + k % ring * text->runBytes;
        const size_t at = k * text->runBytes;
        const size_t want = text->size - at < text->runBytes ? text->size - at : text->runBytes;
        const ssize_t got = ReadAllAt(text->fd, buffer, want, static_cast<off_t>(at));
        // (Unreadable, or shorter than it was: the list's way tells.)
        if (got != static_cast<ssize_t>(want))
            return false;
        // A text that does not begin with a mark begins with a card.
        if (k == 0)
            text->startsWithCard = buffer[0] != cutter.Mark();
        cutter.Cut(buffer, want, static_cast<long long>(at));
        const bool last = k + 1 == runs;
        if (!cutter.Plain() || (last && !cutter.End(static_cast<long long>(text->size))))
            return false;
        // A mark as the text's last byte begins no card.
        const bool endsWithMark =
            last && cutter.LastMark() == static_cast<long long>(text->size) - 1;
        if (last)
            text->cards = cutter.Marks() - (endsWithMark ? 1 : 0) + (text->startsWithCard ? 1 : 0);
        lengths[k % ring] = endsWithMark ? want - 1 : want;
        return true;
    };
    auto write = [&](size_t k) {
        if (k == 0 && text->startsWithCard && !writer.Put(kCardMark))
            return false;
        return writer.Write(buffers + k % ring * text->runBytes, lengths[k % ring]);
    };
    bool ok = true;
    bool piped = false;
    if (WorkThreads(text->size, text->runBytes) > 1) {
        std::mutex lock;
        std::condition_variable change;
        size_t filled = 0;
        size_t written = 0;
        bool readerStopped = false;
        bool writerStopped = false;
        try {
            std::thread reader([&] {
                for (size_t k = 0; k < runs; k++) {
                    {
                        std::unique_lock<std::mutex> hold(lock);
                        change.wait(hold, [&] { return writerStopped || k - written < ring; });
                        if (writerStopped)
                            return;
                    }
                    const bool good = fill(k);
                    {
                        std::lock_guard<std::mutex> hold(lock);
                        if (good)
                            filled = k + 1;
                        else
                            readerStopped = text->listsWay = true;
                    }
                    change.notify_all();
                    if (!good)
                        return;
                }
            });
            piped = true;
            for (size_t k = 0; ok && k < runs; k++) {
                {
                    std::unique_lock<std::mutex> hold(lock);
                    change.wait(hold, [&] { return readerStopped || filled > k; });
                    ok = filled > k;
                }
                if (ok && !write(k))
                    ok = false;
                {
                    std::lock_guard<std::mutex> hold(lock);
                    if (ok)
                        written = k + 1;
                    else
                        writerStopped = true;
                }
                change.notify_all();
            }
            reader.join();
        } catch (const std::system_error&) {
            // no thread for the reader: one after the other below
        }
    }
    for (size_t k = 0; !piped && ok && k < runs; k++) {
        if (!fill(k)) {
            text->listsWay = true;
            ok = false;
        } else if (!write(k)) {
            ok = false;
        }
    }
    free(buffers);
    if (!ok)
        return false;
    // A text that changed while it was read is not taken in part; one
    // without cards goes the list's way, to its message.
    struct stat after;
    if (text->cards == 0 || text->cards > UINT32_MAX || fstat(text->fd, &after) != 0 ||
        after.st_size != text->before.st_size ||
        after.st_mtim.tv_sec != text->before.st_mtim.tv_sec ||
        after.st_mtim.tv_nsec != text->before.st_mtim.tv_nsec) {
        text->listsWay = true;
        return false;
    }
    return true;
}

} // namespace

text_to_data_state WriteTextAsDataFile(const char* textPath, const char* dataPath, uint8 cardEnd,
                                       uint8 fieldEnd, uint8 drop, TextToDataCounts* counts,
                                       ListFileProblem* problem, size_t runBytes)
{
    *counts = TextToDataCounts();
    if (textPath == nullptr || dataPath == nullptr || !SettingsAllow(cardEnd, fieldEnd, drop))
        return kTextToDataListsWay;
    struct stat st;
    const int fd = OpenRegularFile(textPath, &st);
    if (fd < 0)
        return kTextToDataListsWay;
    // (Written over itself, a text must be read whole first.)
    struct stat target;
    if (st.st_size <= 0 || st.st_size > INT32_MAX ||
        (stat(dataPath, &target) == 0 && target.st_dev == st.st_dev &&
         target.st_ino == st.st_ino)) {
        close(fd);
        return kTextToDataListsWay;
    }
    Cutter cutter(cardEnd, fieldEnd, drop);
    TextRuns text{fd, static_cast<size_t>(st.st_size), runBytes != 0 ? runBytes : kRunBytes,
                  &cutter, st};
    ListFileProblem saving;
    const int saved = SaveDataFileFrom(dataPath, textPath, WriteRuns, &text, &saving);
    close(fd);
    if (text.listsWay)
        return kTextToDataListsWay;
    if (saved == 0) {
        if (problem != nullptr)
            *problem = saving;
        return kTextToDataFailed;
    }
    counts->cards = static_cast<uint32>(text.cards);
    counts->fields = cutter.Most();
    return kTextToDataWritten;
}
