/*
 * Gets the memory for a list's nodes, cards and texts in large blocks and releases it in bulk.
 * Pools hand out fixed-size slots, an arena takes copied texts, and kept buffers hold texts that
 * cards point into. The kind bits in a node say how it and its card were made, and every release
 * branches on them. A loading thread can fill its own CardMaker instead; Adopt then moves the
 * blocks to the storage and ListLinkRuns joins the runs to the chain.
 */
#include "store/ListStorage.h"

#include "store/ParallelWork.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

const size_t kMaxPoolCount = 1 << 17;
const size_t kArenaChunk = 1 << 20;

// The next multiple of to at or above value: 13 with to 8 gives 20 / 8 * 8 = 16.
size_t RoundUp(size_t value, size_t to)
{
    return (value + to - 1) / to * to;
}

} // namespace

struct ListStorage::Chunk
{
    Chunk* next;
    size_t size;
    alignas(std::max_align_t) unsigned char bytes[1];
};

struct ListStorage::KeptBuffer
{
    KeptBuffer* next;
    char* buffer;
};

static ListStorage::Chunk* NewChunk(size_t payload)
{
    void* memory = malloc(offsetof(ListStorage::Chunk, bytes) + payload);
    if (memory == nullptr)
        return nullptr;
    auto* chunk = static_cast<ListStorage::Chunk*>(memory);
    chunk->next = nullptr;
    chunk->size = payload;
    return chunk;
}

// The new chunk becomes the only source of fresh slots, and what was left of the one before is not
// handed out any more. A slot is at least as big as a FreeSlot, since a returned slot holds the
// free list's link in its own bytes.
bool ListStorage::Pool::Grow(size_t count)
{
    const size_t slot = RoundUp(slotSize < sizeof(FreeSlot) ? sizeof(FreeSlot) : slotSize, 8);
    Chunk* chunk = NewChunk(slot * count);
    if (chunk == nullptr)
        return false;
    chunk->next = chunks;
    chunks = chunk;
    fresh = chunk->bytes;
    end = chunk->bytes + slot * count;
    return true;
}

void* ListStorage::Pool::Take()
{
    if (free != nullptr) {
        FreeSlot* slot = free;
        free = slot->next;
        return slot;
    }
    const size_t slot = RoundUp(slotSize < sizeof(FreeSlot) ? sizeof(FreeSlot) : slotSize, 8);
    // Both are null in an empty pool, so the first Take grows too. A chunk is an exact multiple of
    // the slot size, so fresh meets end precisely.
    if (fresh == end) {
        if (!Grow(nextCount))
            return nullptr;
        // Chunks hold 64, 128, 256 slots and so on up to 131072; a failed Grow leaves the count as
        // it was.
        if (nextCount < kMaxPoolCount)
            nextCount *= 2;
    }
    // Slots made in a row lie in a row, as the cards of a file do.
    void* taken = fresh;
    fresh += slot;
    return taken;
}

void ListStorage::Pool::Reserve(size_t count)
{
    const size_t slot = RoundUp(slotSize < sizeof(FreeSlot) ? sizeof(FreeSlot) : slotSize, 8);
    const size_t left = static_cast<size_t>(end - fresh) / slot;
    // Slots on the free list are not counted as room. The division keeps slot * count in Grow from
    // overflowing.
    if (count <= left || count > SIZE_MAX / slot)
        return;
    // The untouched rest of the newest chunk stays unused: it was never
    // written, so it takes no memory. Without room the pool grows as usual.
    // The reserved slots will all be used: their pages are made at once.
    if (Grow(count))
        PrefaultInPieces(fresh, static_cast<size_t>(end - fresh));
}

// The link overwrites the start of the slot, so whatever is still needed from the node or card
// must be read before.
void ListStorage::Pool::Give(void* memory)
{
    auto* slot = static_cast<FreeSlot*>(memory);
    slot->next = free;
    free = slot;
}

// Frees whole chunks without running destructors. The free list lies inside them, so it is
// forgotten, not walked.
void ListStorage::Pool::Clear()
{
    while (chunks != nullptr) {
        Chunk* next = chunks->next;
        ::free(chunks);
        chunks = next;
    }
    free = nullptr;
    fresh = nullptr;
    end = nullptr;
}

ListStorage::~ListStorage()
{
    // Watchers copy texts during this call, so it has to come before the arena and the kept
    // buffers are freed.
    CardsGoing();
    fKnots.Clear();
    fCards.Clear();
    while (fArena != nullptr) {
        Chunk* next = fArena->next;
        free(fArena);
        fArena = next;
    }
    while (fKept != nullptr) {
        KeptBuffer* next = fKept->next;
        free(fKept->buffer);
        free(fKept);
        fKept = next;
    }
}

Knot* ListStorage::NewKnot()
{
    void* slot = fKnots.Take();
    if (slot == nullptr)
        return nullptr;
    Knot* node = static_cast<Knot*>(slot);
    node->card = nullptr;
    node->prev = nullptr;
    node->next = nullptr;
    node->tag = 0;
    node->fKind = kKnotPooled;
    return node;
}

void ListStorage::Reserve(size_t cards)
{
    fKnots.Reserve(cards);
    fCards.Reserve(cards);
}

void ListStorage::ReserveText(size_t bytes)
{
    if (fArena != nullptr && fArenaSize - fArenaUsed >= bytes)
        return;
    Chunk* chunk = NewChunk(bytes);
    if (chunk == nullptr)
        return; // the arena grows as usual
    // Must run before any text is copied in: making the pages may write zeros into them.
    PrefaultInPieces(chunk->bytes, bytes);
    chunk->next = fArena;
    fArena = chunk;
    fArenaUsed = 0;
    fArenaSize = bytes;
}

Telefon* ListStorage::NewCard(const char* text)
{
    size_t length = strlen(text);
    // The text is allocated before the slot is taken, so a failure at either step has at most the
    // copy to undo.
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy == nullptr)
        return nullptr;
    void* slot = fCards.Take();
    if (slot == nullptr) {
        free(copy);
        return nullptr;
    }
    memcpy(copy, text, length + 1);
    Telefon* card = new (slot) Telefon();
    card->text = copy;
    return card;
}

// The text needs no terminator, as one is added: 5 characters use 6 bytes of the arena. A text too
// long for the usual chunk gets a chunk of exactly its size.
Telefon* ListStorage::NewArenaCard(const char* text, size_t length)
{
    if (fArena == nullptr || fArenaSize - fArenaUsed < length + 1) {
        size_t size = length + 1 > kArenaChunk ? length + 1 : kArenaChunk;
        Chunk* chunk = NewChunk(size);
        if (chunk == nullptr)
            return nullptr;
        chunk->next = fArena;
        fArena = chunk;
        fArenaUsed = 0;
        fArenaSize = size;
    }
    void* slot = fCards.Take();
    if (slot == nullptr)
        return nullptr;
    char* copy = reinterpret_cast<char*>(fArena->bytes) + fArenaUsed;
    // Advanced only once the card has its slot, so a failed Take uses up no arena bytes.
    fArenaUsed += length + 1;
    memcpy(copy, text, length);
    copy[length] = '\0';
    Telefon* card = new (slot) Telefon();
    card->text = copy;
    return card;
}

Telefon* ListStorage::NewKeptCard(char* text)
{
    void* slot = fCards.Take();
    if (slot == nullptr)
        return nullptr;
    Telefon* card = new (slot) Telefon();
    card->text = text;
    return card;
}

void ListStorage::Watch(CardsWatcher* watcher)
{
    if (std::find(fWatchers.begin(), fWatchers.end(), watcher) == fWatchers.end())
        fWatchers.push_back(watcher);
}

void ListStorage::Unwatch(CardsWatcher* watcher)
{
    fWatchers.erase(std::remove(fWatchers.begin(), fWatchers.end(), watcher), fWatchers.end());
}

void ListStorage::CardsGoing()
{
    std::vector<CardsWatcher*> told;
    // The list is emptied before the calls, so a watcher that registers again meanwhile is kept
    // for the next time and does not disturb the loop.
    told.swap(fWatchers);
    for (CardsWatcher* watcher : told)
        watcher->CardsGoing();
}

void ListStorage::DestroyCard(Telefon* card, uint8 kind)
{
    if (card == nullptr)
        return;
    if (!fWatchers.empty())
        CardsGoing();
    if (!(kind & kCardPooled)) {
        delete card;
        return;
    }
    // A pooled card's destructor is not run: the text it points to belongs
    // to the storage unless the node says otherwise.
    if (kind & kTextOwned)
        free(card->text);
    fCards.Give(card);
}

void ListStorage::Destroy(Knot* node)
{
    // The card goes first because its pointer and kind are read from the node, which Give would
    // overwrite.
    DestroyCard(node->card, node->fKind);
    if (node->fKind & kKnotPooled)
        fKnots.Give(node);
    else
        delete node;
}

// Tells no watchers, and leaves the node pointing to a card that may be gone; CardsGoing has to
// come before the first Drop if texts are still shown.
void ListStorage::Drop(Knot* node)
{
    if (!(node->fKind & kCardPooled))
        delete node->card;
    else if (node->fKind & kTextOwned)
        free(node->card->text);
    if (!(node->fKind & kKnotPooled))
        delete node;
}

ListStorage::KeptBuffer* ListStorage::ReserveKeep()
{
    auto* record = static_cast<KeptBuffer*>(malloc(sizeof(KeptBuffer)));
    if (record != nullptr) {
        record->next = nullptr;
        record->buffer = nullptr;
    }
    return record;
}

// Takes over both record and buffer. The destructor releases the buffer with free, so it must come
// from malloc or a matching call.
void ListStorage::Keep(KeptBuffer* record, char* buffer)
{
    record->buffer = buffer;
    record->next = fKept;
    fKept = record;
}

void ListStorage::CancelKeep(KeptBuffer* record)
{
    free(record);
}

Telefon* ListStorage::PlaceKeptCard(void* slot, char* text)
{
    Telefon* card = new (slot) Telefon();
    card->text = text;
    return card;
}

namespace {
// A maker's full block of nodes and their cards: most of it huge pages.
const size_t kMakerBlock = size_t(8) << 20;
const size_t kMakerEntry = sizeof(CardRun::Entry);
// With 8-byte pointers an entry is 32 + 16 = 48 bytes; behind a 16-byte chunk header, 174762 of
// them fit in 8 MiB.
const size_t kMakerCapacity = (kMakerBlock - offsetof(ListStorage::Chunk, bytes)) / kMakerEntry;
} // namespace

CardMaker::~CardMaker()
{
    while (fChunks != nullptr) {
        ListStorage::Chunk* next = fChunks->next;
        free(fChunks);
        fChunks = next;
    }
}

bool CardMaker::Grow(CardRun& run)
{
    size_t capacity = fNextCapacity < 64 ? 64 : fNextCapacity;
    if (capacity > kMakerCapacity)
        capacity = kMakerCapacity;
    const size_t bytes = offsetof(ListStorage::Chunk, bytes) + capacity * kMakerEntry;
    // A block of full capacity is asked for at its whole 8 MiB, the size from which AllocateLarge
    // aligns to huge pages.
    void* memory = AllocateLarge(capacity == kMakerCapacity ? kMakerBlock : bytes);
    if (memory == nullptr)
        return false;
    auto* chunk = static_cast<ListStorage::Chunk*>(memory);
    chunk->size = capacity * kMakerEntry;
    chunk->next = fChunks;
    fChunks = chunk;
    fEntries = reinterpret_cast<CardRun::Entry*>(chunk->bytes);
    fUsed = 0;
    fCapacity = capacity;
    fNextCapacity = capacity * 2;
    // If this throws, the block already belongs to the maker with nothing used, so a later Add
    // opens a segment in it without growing again.
    run.segments.push_back({fEntries, 0});
    return true;
}

bool CardMaker::Add(CardRun& run, char* text)
{
    // A segment can be extended only if it ends exactly at the maker's next free entry. When run A
    // took entries 0 to 2 and run B entry 3, A's next card opens a new segment at entry 4.
    if (fUsed == fCapacity || run.segments.empty() ||
        run.segments.back().entries + run.segments.back().count != fEntries + fUsed) {
        if (fUsed == fCapacity) {
            try {
                if (!Grow(run))
                    return false;
            } catch (const std::bad_alloc&) {
                return false;
            }
        } else {
            try {
                run.segments.push_back({fEntries + fUsed, 0});
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
    }
    CardRun::Entry* entry = fEntries + fUsed;
    Knot* node = &entry->node;
    node->card = ListStorage::PlaceKeptCard(entry->card, text);
    node->prev = run.last;
    node->next = nullptr;
    node->tag = 0;
    // No kTextOwned: the text lies in a shared buffer and must not be freed with the card.
    node->fKind = ListStorage::kKnotPooled | ListStorage::kCardPooled;
    if (run.last != nullptr)
        run.last->next = node;
    else
        run.first = node;
    run.last = node;
    run.count++;
    run.segments.back().count++;
    fUsed++;
    return true;
}

void ListStorage::Adopt(CardMaker& maker)
{
    if (maker.fChunks == nullptr)
        return;
    // The unused rest of the newest block was made as part of its huge page.
    ReleaseUnused(maker.fEntries + maker.fUsed,
                  (maker.fCapacity - maker.fUsed) * sizeof(CardRun::Entry));
    Chunk* last = maker.fChunks;
    while (last->next != nullptr)
        last = last->next;
    // The blocks hold cards as well as nodes but go on one pool's list, so that they are freed
    // once. Take uses only fresh and end, so the pool's current chunk stays in use.
    last->next = fKnots.chunks;
    fKnots.chunks = maker.fChunks;
    maker.fChunks = nullptr;
    maker.fEntries = nullptr;
    maker.fUsed = maker.fCapacity = 0;
}

void ListLinkRuns(ListHead* list, CardRun* runs, size_t count)
{
    Knot* last = list->last;
    size_t cards = 0;
    for (size_t i = 0; i < count; i++) {
        CardRun& run = runs[i];
        if (run.count == 0)
            continue;
        // Add left each run's last node with a null next, so the chain stays terminated whichever
        // run comes last. Only links and the count change here; the index is not touched.
        run.first->prev = last;
        if (last != nullptr)
            last->next = run.first;
        else
            list->first = run.first;
        last = run.last;
        cards += run.count;
    }
    list->last = last;
    list->anzahl += static_cast<uint32>(cards);
}

// What a card costs beside its text: the list holds a million of them.
static_assert(sizeof(Telefon) == 2 * sizeof(void*), "a card is its vtable and its text");
static_assert(sizeof(Knot) == 4 * sizeof(void*), "a node is three links and its bytes");
