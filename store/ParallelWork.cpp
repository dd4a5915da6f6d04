#include "store/ParallelWork.h"

#include <cerrno>
#include <cstdlib>
#include <sched.h>
#include <system_error>

namespace {

const uint32 kMostThreads = 64;
// Past this many threads the memory is the limit, not the cores.
const uint32 kMostByDefault = 8;

// The cores this process may run on (its affinity, not the whole machine).
uint32 Cores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<uint32>(count);
    }
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

} // namespace

uint32 WorkThreads(size_t count, size_t least)
{
    if (const char* forced = getenv("DRAVO_THREADS"); forced != nullptr && *forced != '\0') {
        char* end = nullptr;
        errno = 0;
        long n = strtol(forced, &end, 10);
        if (errno == 0 && *end == '\0' && n >= 1)
            return static_cast<uint32>(n < static_cast<long>(kMostThreads) ? n : kMostThreads);
    }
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
            fHelpers.emplace_back(&WorkGroup::Helper, this);
        } catch (const std::system_error&) {
            break; // fewer helpers; the caller still takes every piece left
        }
    }
}

WorkGroup::~WorkGroup()
{
    {
        std::lock_guard<std::mutex> hold(fLock);
        fStop = true;
    }
    fWake.notify_all();
    for (std::thread& helper : fHelpers)
        helper.join();
}

void WorkGroup::TakePieces()
{
    for (;;) {
        const size_t begin = fNext.fetch_add(fPiece, std::memory_order_relaxed);
        if (begin >= fEnd)
            return;
        const size_t end = fEnd - begin > fPiece ? begin + fPiece : fEnd;
        fFunction(fData, begin, end);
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
            function(data, at, stop);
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
    TakePieces();
    // A helper that wakes only now finds the round closed and waits for the
    // next one; those inside finish their pieces first.
    std::unique_lock<std::mutex> hold(fLock);
    fOpen = false;
    fDone.wait(hold, [this] { return fBusy == 0; });
}

void WorkGroup::Helper()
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
        TakePieces();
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
        if (!IndexListsChain(list, begin, end))
            broken.store(true, std::memory_order_relaxed);
    };
    group.Run(0, list->anzahl, 16384, check);
    return !broken.load(std::memory_order_relaxed);
}
