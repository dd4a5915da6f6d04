#include "store/ParallelWork.h"

#include "platform/support/FileIO.h"

#include <cerrno>
#include <cstdlib>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <system_error>

namespace {

const uint32 kMostThreads = 64;
// Past this many threads the memory is the limit, not the cores.
const uint32 kMostByDefault = 8;

// Files below two pieces are read on the calling thread alone.
const size_t kReadPiece = kReadPieceBytes;
// A piece is read in stretches that stay in the reader's cache for its
// watcher.
const size_t kReadStretch = size_t(256) << 10;
// Blocks from this size on are asked for in huge pages.
const size_t kHugePage = size_t(2) << 20;
// Memory below two pieces has its pages made on the calling thread.
const size_t kPrefaultPiece = size_t(1) << 20;

// The cores this process may run on (its affinity, not the whole machine).
uint32 Cores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<uint32>(count);
    }
    // Used when the affinity cannot be read; the library may answer 0 for unknown, which counts as
    // one core.
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

// How many times byte occurs in the size bytes at data, many at a time: a
// load counts its cards first so that their nodes come in one piece.
size_t CountByte(const char* data, size_t size, char byte)
{
    size_t count = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(byte);
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= size) {
        // Byte counters, summed before they can pass 255.
        __m128i counters = zero;
        for (int blocks = 0; blocks < 255 && i + 16 <= size; blocks++, i += 16) {
            __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            // An equal byte compares to 0xFF, which is -1, so subtracting it adds 1 to that byte's
            // counter.
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(block, wanted));
        }
        // Adds up the eight low and the eight high counters separately; each sum is at most 8 *
        // 255 = 2040, so reading 32 bits of it is enough.
        __m128i sums = _mm_sad_epu8(counters, zero);
        count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    // Counts the last bytes that fill no block of 16, or all of them without SSE2.
    for (; i < size; i++)
        count += data[i] == byte;
    return count;
}

} // namespace

uint32 WorkThreads(size_t count, size_t least)
{
    if (const char* forced = getenv("DRAVO_THREADS"); forced != nullptr && *forced != '\0') {
        char* end = nullptr;
        // strtol reports an overflow through errno, so an old value must not remain. Settings such
        // as "0" or "4x" are ignored and the number is worked out below; "200" becomes 64.
        errno = 0;
        long n = strtol(forced, &end, 10);
        if (errno == 0 && *end == '\0' && n >= 1)
            return static_cast<uint32>(n < static_cast<long>(kMostThreads) ? n : kMostThreads);
    }
    // For 10 MiB and a least of 4 MiB this is 2, so two threads at most; 7 MiB gives 1.
    size_t byWork = least > 0 ? count / least : count;
    size_t threads = Cores();
    if (threads > byWork)
        threads = byWork;
    if (threads > kMostByDefault)
        threads = kMostByDefault;
    return threads > 1 ? static_cast<uint32>(threads) : 1;
}

WorkGroup::WorkGroup(uint32 threads)
{
    if (threads > kMostThreads)
        threads = kMostThreads;
    for (uint32 i = 1; i < threads; i++) {
        try {
            fHelpers.emplace_back(&WorkGroup::Helper, this, i);
        } catch (const std::system_error&) {
            break; // fewer helpers; the caller still takes every piece left
        }
    }
}

WorkGroup::~WorkGroup()
{
    {
        // Set under the lock, so a helper that has just tested its condition cannot fall asleep
        // and miss the wake-up.
        std::lock_guard<std::mutex> hold(fLock);
        fStop = true;
    }
    fWake.notify_all();
    for (std::thread& helper : fHelpers)
        helper.join();
}

void WorkGroup::TakePieces(uint32 thread)
{
    for (;;) {
        const size_t begin = fNext.fetch_add(fPiece, std::memory_order_relaxed);
        if (begin >= fEnd)
            return;
        const size_t end = fEnd - begin > fPiece ? begin + fPiece : fEnd;
        fFunction(fData, thread, begin, end);
    }
}

void WorkGroup::RunPieces(size_t begin, size_t end, size_t piece, PieceFunction function,
                          void* data)
{
    if (begin >= end)
        return;
    if (piece == 0)
        piece = 1;
    if (fHelpers.empty()) {
        for (size_t at = begin; at < end;) {
            const size_t stop = end - at > piece ? at + piece : end;
            function(data, 0, at, stop);
            at = stop;
        }
        return;
    }
    {
        std::lock_guard<std::mutex> hold(fLock);
        fFunction = function;
        fData = data;
        fEnd = end;
        fPiece = piece;
        fNext.store(begin, std::memory_order_relaxed);
        fRound++;
        fOpen = true;
    }
    fWake.notify_all();
    TakePieces(0);
    // A helper that wakes only now finds the round closed and waits for the
    // next one; those inside finish their pieces first.
    std::unique_lock<std::mutex> hold(fLock);
    fOpen = false;
    fDone.wait(hold, [this] { return fBusy == 0; });
}

void WorkGroup::Helper(uint32 thread)
{
    uint64 seen = 0;
    std::unique_lock<std::mutex> hold(fLock);
    for (;;) {
        fWake.wait(hold, [&] { return fStop || (fOpen && fRound != seen); });
        if (fStop)
            return;
        seen = fRound;
        fBusy++;
        hold.unlock();
        TakePieces(thread);
        hold.lock();
        if (--fBusy == 0)
            fDone.notify_all();
    }
}

bool IndexListsChain(const ListHead* list, size_t begin, size_t end)
{
    Knot* const* index = list->index;
    const size_t count = list->anzahl;
    if (index == nullptr || end > count)
        return false;
    if (begin == 0 && begin < end && index[0] != list->first)
        return false;
    for (size_t i = begin; i < end; i++) {
        const Knot* node = index[i];
        // The last entry of a range is compared with the first entry after it, so adjoining ranges
        // together check the links across their borders too.
        if (node == nullptr || node->next != (i + 1 < count ? index[i + 1] : nullptr))
            return false;
    }
    return true;
}

bool IndexListsChain(WorkGroup& group, const ListHead* list)
{
    if (list->index == nullptr || list->anzahl == 0)
        return false;
    std::atomic<bool> broken{false};
    auto check = [&](size_t begin, size_t end) {
        // The flag only goes from false to true, so it does not matter which piece sets it; the
        // other pieces still run to their end.
        if (!IndexListsChain(list, begin, end))
            broken.store(true, std::memory_order_relaxed);
    };
    group.Run(0, list->anzahl, 16384, check);
    return !broken.load(std::memory_order_relaxed);
}

ssize_t ReadFileInPieces(int fd, char* to, size_t size, const ReadWatcher* watcher)
{
    if (size > static_cast<size_t>(SSIZE_MAX)) {
        errno = EFBIG;
        return -1;
    }
    WorkGroup group(WorkThreads(size, kReadPiece));
    if (watcher != nullptr)
        watcher->start(watcher->data, size, (size + kReadPiece - 1) / kReadPiece, group.Threads());
    std::atomic<size_t> done{0};
    std::atomic<int> failure{0};
    auto read = [&](uint32 thread, size_t begin, size_t end) {
        const int saved = errno;
        const size_t stretch = watcher != nullptr ? kReadStretch : end - begin;
        for (size_t at = begin; at < end;) {
            const size_t length = end - at > stretch ? stretch : end - at;
            const ssize_t got = ReadAllAt(fd, to + at, length, static_cast<off_t>(at));
            if (got < 0) {
                int expected = 0;
                failure.compare_exchange_strong(expected, errno != 0 ? errno : EIO);
                break;
            }
            done.fetch_add(static_cast<size_t>(got), std::memory_order_relaxed);
            if (static_cast<size_t>(got) != length)
                break; // the file ended early: the caller sees the change
            if (watcher != nullptr)
                watcher->read(watcher->data,
                              {thread, begin / kReadPiece, to, size, at, at + length});
            at += length;
        }
        errno = saved;
    };
    group.RunNumbered(0, size, kReadPiece, read);
    if (failure.load() != 0) {
        errno = failure.load();
        return -1;
    }
    return static_cast<ssize_t>(done.load());
}

void PrefaultInPieces(void* memory, size_t size)
{
    const uint32 threads = WorkThreads(size, kPrefaultPiece);
    // The size is tested as well because DRAVO_THREADS can force several threads for a small
    // block.
    if (threads < 2 || size < 2 * kPrefaultPiece)
        return;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
    WorkGroup group(threads);
    auto make = [&](size_t begin, size_t end) {
        // Rounding inwards keeps to whole pages inside the memory, so neighbouring data is not
        // overwritten. With pages of 4096, start 1000 and piece [0, 10000), from is 4096 and to is
        // 8192. A page split between two pieces is left to its first ordinary write.
        const uintptr_t from = (start + begin + page - 1) / page * page;
        const uintptr_t to = (start + end) / page * page;
        if (from >= to)
            return;
        const int saved = errno;
#ifdef MADV_POPULATE_WRITE
        if (madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0) {
            errno = saved;
            return;
        }
#endif
        // Older kernels: a write per page makes it.
        for (uintptr_t at = from; at < to; at += page)
            *reinterpret_cast<volatile char*>(at) = 0;
        errno = saved;
    };
    group.Run(0, size, kPrefaultPiece, make);
}

size_t CountByteInPieces(const char* data, size_t size, char byte)
{
    const uint32 threads = WorkThreads(size, kReadPiece);
    if (threads < 2)
        return CountByte(data, size, byte);
    WorkGroup group(threads);
    std::atomic<size_t> count{0};
    auto counting = [&](size_t begin, size_t end) {
        // Each piece is counted locally and added once, and the order of the additions does not
        // change the sum.
        count.fetch_add(CountByte(data + begin, end - begin, byte), std::memory_order_relaxed);
    };
    group.Run(0, size, kReadPiece, counting);
    return count.load();
}

void* AllocateLarge(size_t size)
{
    if (size < 2 * kHugePage)
        return malloc(size > 0 ? size : 1);
    // From four huge pages on, the block is aligned to them (a quarter more
    // address space at most) so that all of it can be huge pages; below,
    // only the whole huge pages inside can be.
    void* memory = nullptr;
    uintptr_t from = 0;
    uintptr_t to = 0;
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    if (size >= 4 * kHugePage && rounded >= size) {
        memory = aligned_alloc(kHugePage, rounded);
        from = reinterpret_cast<uintptr_t>(memory);
        to = from + rounded;
    } else {
        memory = malloc(size);
        const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
        from = (start + kHugePage - 1) / kHugePage * kHugePage;
        to = (start + size) / kHugePage * kHugePage;
    }
#ifdef MADV_HUGEPAGE
    // Only a hint: plain pages do as well.
    if (memory != nullptr && from < to) {
        const int saved = errno;
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
        errno = saved;
    }
#endif
    return memory;
}

void ReleaseUnused(void* from, size_t size)
{
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(from);
    const uintptr_t begin = (start + page - 1) / page * page;
    const uintptr_t end = (start + size) / page * page;
    if (begin >= end)
        return;
    const int saved = errno;
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    errno = saved;
}
