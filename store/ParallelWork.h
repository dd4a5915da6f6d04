#pragma once
// Read-only work over many cards, split over the cores.
//
// A WorkGroup is the calling thread plus a few helper threads that live as
// long as the group. Run() hands out the pieces of a range of items; every
// piece runs exactly once, on some thread of the group, and Run() returns
// only when all have finished, so what the pieces wrote is then visible to
// the caller. The pieces may only read the list and write their own slots of
// a result; the caller changes nothing while Run() is under way, and makes
// every change and every progress call itself, in card order, afterwards.
// With one thread (a short list, one core, DRAVO_THREADS=1) nothing is
// started and Run() is a plain loop on the calling thread. No call throws;
// a helper that cannot be started only leaves the group smaller.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "platform/support/SupportDefs.h"
#include "store/ListOps.h"

// Threads worth using for count items when a thread should have at least
// least items: between 1 and the cores this process may run on, 8 at most
// (past that memory, not the cores, sets the pace). The environment variable
// DRAVO_THREADS=n sets the number outright (1 to 64, whatever the size), so
// that tests and measurements can compare; DRAVO_THREADS=1 runs everything
// on the calling thread.
uint32 WorkThreads(size_t count, size_t least);

class WorkGroup
{
  public:
    explicit WorkGroup(uint32 threads);
    ~WorkGroup();
    WorkGroup(const WorkGroup&) = delete;
    WorkGroup& operator=(const WorkGroup&) = delete;

    // Threads that take pieces, the calling one included.
    uint32 Threads() const { return static_cast<uint32>(fHelpers.size()) + 1; }

    // Calls work(begin, end) for consecutive pieces of [begin, end) of at
    // most piece items each (piece 0 is taken as 1).
    template <class Work> void Run(size_t begin, size_t end, size_t piece, Work& work)
    {
        RunPieces(begin, end, piece, &Call<Work>, &work);
    }
    // The same with work(thread, begin, end): thread numbers the thread that
    // runs the piece (0 the calling one, below Threads()), so that a piece
    // may use what that thread keeps for itself.
    template <class Work> void RunNumbered(size_t begin, size_t end, size_t piece, Work& work)
    {
        RunPieces(begin, end, piece, &CallNumbered<Work>, &work);
    }

  private:
    typedef void (*PieceFunction)(void* data, uint32 thread, size_t begin, size_t end);
    template <class Work> static void Call(void* data, uint32, size_t begin, size_t end)
    {
        (*static_cast<Work*>(data))(begin, end);
    }
    template <class Work>
    static void CallNumbered(void* data, uint32 thread, size_t begin, size_t end)
    {
        (*static_cast<Work*>(data))(thread, begin, end);
    }
    void RunPieces(size_t begin, size_t end, size_t piece, PieceFunction function, void* data);
    void TakePieces(uint32 thread);
    void Helper(uint32 thread);

    std::vector<std::thread> fHelpers;
    std::mutex fLock;
    std::condition_variable fWake;
    std::condition_variable fDone;
    // The round under way; written under fLock before the round opens.
    PieceFunction fFunction = nullptr;
    void* fData = nullptr;
    size_t fEnd = 0;
    size_t fPiece = 1;
    std::atomic<size_t> fNext{0};
    uint64 fRound = 0;
    bool fOpen = false; // helpers may still join the round
    uint32 fBusy = 0;   // helpers inside the round
    bool fStop = false;
};

// What a read in pieces does with the bytes it has read, on the thread that
// read them, while they are still in its cache: read comes for each stretch
// [begin, end) of the file as soon as it is in memory; the stretches of one piece (number piece, of
// kReadPieceBytes bytes) come in order, on one thread (numbered as
// WorkGroup::RunNumbered does, below the threads start was told). A stretch that
// could not be read whole is not handed on.
struct ReadStretch
{
    uint32 thread;
    size_t piece;
    char* buffer; // the whole buffer being read into
    size_t size;  // the bytes being read
    size_t begin;
    size_t end;
};
struct ReadWatcher
{
    // Before the first stretch, on the calling thread: how many bytes come,
    // in how many pieces, on how many threads.
    void (*start)(void* data, size_t size, size_t pieces, uint32 threads);
    void (*read)(void* data, const ReadStretch& stretch);
    void* data;
};
static const size_t kReadPieceBytes = size_t(4) << 20;

// Reads the first size bytes of the file fd into to, a large file in pieces
// on several threads: the pages of a fresh buffer are then made and filled
// on all of them at once, which costs far less than one thread faulting them
// in. Result: the bytes read, fewer when the file ends early (a piece is
// then short, so a caller comparing with size sees a change), or -1 with
// errno set when a read fails. Reads at offsets and leaves the file offset
// as it was. A watcher, when given, sees every stretch read.
ssize_t ReadFileInPieces(int fd, char* to, size_t size, const ReadWatcher* watcher = nullptr);

// Memory for size bytes that will soon be written whole, freed with free():
// a large block comes in huge pages where the system has them, so that
// making its pages costs a fault per 2 MB rather than per 4 KB.
void* AllocateLarge(size_t size);
// The bytes of a block from AllocateLarge that will not be used go back to
// the system (whole pages inside [from, from + size) only).
void ReleaseUnused(void* from, size_t size);

// Makes the pages of fresh memory (whose bytes do not matter yet) on several
// threads, before one thread fills it in order: each page fault then costs
// a helper, not the filler. Below two pieces nothing is done.
void PrefaultInPieces(void* memory, size_t size);

// The bytes equal to byte in data[0, size), counted on several threads when
// there are many.
size_t CountByteInPieces(const char* data, size_t size, char byte);

// True when the index of list stands for its chain exactly: entry 0 is the
// first node, each entry's next is the entry after it, the last one ends the
// chain. Then work on index ranges sees the cards a walk of the chain would.
// Reads only; the pieces run on group.
bool IndexListsChain(WorkGroup& group, const ListHead* list);
// The same for the entries [begin, end) alone, on the calling thread.
bool IndexListsChain(const ListHead* list, size_t begin, size_t end);
