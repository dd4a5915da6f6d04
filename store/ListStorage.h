#pragma once
// Bulk storage of a list: nodes and cards come from pools, texts of loaded
// files stay in the file buffer they were scanned in, texts of imports in a
// text arena. Everything goes at once when the list is deleted.

#include <cstddef>
#include <vector>

#include "store/ListOps.h"

// Told before a card text of a storage goes (a card destroyed or given
// another text, the storage itself ending), so that whoever shows the texts
// in place can copy them first. Told once, then forgotten.
class CardsWatcher
{
  public:
    virtual void CardsGoing() = 0;

  protected:
    ~CardsWatcher() = default;
};

struct ListStorage
{
    ListStorage() = default;
    ~ListStorage();

    void Watch(CardsWatcher* watcher);
    void Unwatch(CardsWatcher* watcher);
    // Tells and forgets every watcher.
    void CardsGoing();
    ListStorage(const ListStorage&) = delete;
    ListStorage& operator=(const ListStorage&) = delete;

    // Kind bits of a node (Knot::fKind): how its card and the node itself
    // were made. A card made with new (none of the card bits) owns its text.
    enum : uint8 {
        kKnotPooled = 1, // the node lives in the node pool
        kCardPooled = 2, // the card lives in the card pool
        kTextOwned = 4,  // a pooled card's text was allocated for it alone
        kCardBits = kCardPooled | kTextOwned,
    };

    Knot* NewKnot();
    // Room for cards more nodes and cards before the pools grow again: a
    // load that knows how many cards come takes them in one piece each.
    void Reserve(size_t cards);
    // Room for bytes more bytes of arena texts in one piece, made at once:
    // for an import that knows how much text comes.
    void ReserveText(size_t bytes);

    // A pooled card holding a copy of text in its own allocation (kind
    // kCardPooled | kTextOwned).
    Telefon* NewCard(const char* text);
    // A pooled card holding a copy of text in the text arena (kCardPooled).
    Telefon* NewArenaCard(const char* text, size_t length);
    // A pooled card whose text lies in a buffer the storage keeps (kCardPooled).
    Telefon* NewKeptCard(char* text);

    // Destroys a card of this list made as kind says (its card bits).
    void DestroyCard(Telefon* card, uint8 kind);
    // Destroys a node and its card.
    void Destroy(Knot* node);
    // Releases what the node's card owns and a node made with new, without
    // giving pool slots back (whole-list end).
    static void Drop(Knot* node);

    // A buffer kept until the storage goes; reserve the record first so that
    // taking the buffer cannot fail.
    struct KeptBuffer;
    KeptBuffer* ReserveKeep();
    void Keep(KeptBuffer* record, char* buffer);
    void CancelKeep(KeptBuffer* record);

    struct Chunk;

    // Takes over the memory of what maker made (the cards' texts stay where
    // they are: keep their buffer); the maker is empty afterwards.
    void Adopt(class CardMaker& maker);

  private:
    friend class CardMaker;
    // A card in slot whose text lies in a buffer the storage keeps.
    static Telefon* PlaceKeptCard(void* slot, char* text);

    struct FreeSlot
    {
        FreeSlot* next;
    };
    struct Pool
    {
        size_t slotSize;
        Chunk* chunks = nullptr;
        FreeSlot* free = nullptr;       // slots given back
        unsigned char* fresh = nullptr; // untouched slots of the newest chunk
        unsigned char* end = nullptr;
        size_t nextCount = 64;
        void* Take();
        void Give(void* slot);
        void Reserve(size_t count);
        void Clear();
        bool Grow(size_t count);
    };

    Pool fKnots{sizeof(Knot)};
    Pool fCards{sizeof(Telefon)};
    Chunk* fArena = nullptr;
    size_t fArenaUsed = 0;
    size_t fArenaSize = 0;
    KeptBuffer* fKept = nullptr;
    std::vector<CardsWatcher*> fWatchers;
};

// Cards made in a row away from the list, while a file is read: their nodes
// are linked among themselves in the order they were added, and lie in
// segments (each node beside its card, in a row) for an index to be filled
// from.
struct CardRun
{
    // A node and its card: what the search reads of a card, together.
    struct Entry
    {
        Knot node;
        alignas(void*) unsigned char card[sizeof(Telefon)];
    };
    struct Segment
    {
        Entry* entries;
        size_t count;
    };
    std::vector<Segment> segments;
    Knot* first = nullptr;
    Knot* last = nullptr;
    size_t count = 0;
};

// Where one thread of a load takes nodes and cards from (nothing in it is
// shared), in blocks of its own; ListStorage::Adopt gives the blocks to a
// list, else they go with the maker (and with them its runs' cards).
class CardMaker
{
  public:
    // expected: how many cards it may make, for the size of its first block.
    explicit CardMaker(size_t expected = 0) : fNextCapacity(expected) {}
    ~CardMaker();
    CardMaker(const CardMaker&) = delete;
    CardMaker& operator=(const CardMaker&) = delete;

    // Appends a card whose text lies in a buffer the list will keep; false
    // when no memory can be had.
    bool Add(CardRun& run, char* text);

  private:
    friend struct ListStorage;
    bool Grow(CardRun& run);

    ListStorage::Chunk* fChunks = nullptr;
    CardRun::Entry* fEntries = nullptr;
    size_t fUsed = 0;
    size_t fCapacity = 0;
    size_t fNextCapacity;
};

// Links runs (in order; empty ones are passed over) behind the last card of
// the list, whose storage adopted their makers, and counts them.
void ListLinkRuns(ListHead* list, CardRun* runs, size_t count);

// Appends a card whose text lies in a buffer the list keeps (loading).
int ListKeepWhileLoading(ListHead* list, char* text);
// Room for cards more cards (loading and importing), and for textBytes more
// bytes of card texts copied in; without it the list grows as usual.
void ListReserveWhileLoading(ListHead* list, size_t cards, size_t textBytes = 0);
// Gives the node a new card holding a copy of text; the old card goes.
// Result 0 (and nothing changed) when no memory can be had.
int ListReplaceCard(ListHead* list, Knot* node, const char* text);
// Unlinks and destroys a node without rebuilding the index.
void ListUnlink(ListHead* list, Knot* node);
// Unlinks a node without destroying it or rebuilding the index: it stays the
// list's (its storage's), to be linked in again or destroyed with
// list->fStorage->Destroy(node) before the list goes.
void ListDetach(ListHead* list, Knot* node);

// Cards taken out of a list and kept: the nodes and the numbers they had
// before the removal, in rising order.
struct DetachedCards
{
    std::vector<Knot*> nodes;
    std::vector<uint32> positions;
};
// Links kept cards in again at their numbers (the list holds exactly the
// cards it held when they were taken out) and rebuilds the index.
void ListReattach(ListHead* list, const DetachedCards& cards);
// Links the chain in the order of the index (which holds every node).
void ListLinkInIndexOrder(ListHead* list);
// Takes the cards out again (after ListReattach), and rebuilds the index.
void ListDetachAll(ListHead* list, const DetachedCards& cards);
