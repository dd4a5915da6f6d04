#pragma once
// Bulk storage of a list: nodes and cards come from pools, texts of loaded
// files stay in the file buffer they were scanned in, texts of imports in a
// text arena. Everything goes at once when the list is deleted.

#include <cstddef>

#include "store/ListOps.h"

struct ListStorage
{
    ListStorage() = default;
    ~ListStorage();
    ListStorage(const ListStorage&) = delete;
    ListStorage& operator=(const ListStorage&) = delete;

    Knot* NewKnot();
    void FreeKnot(Knot* node);

    // A pooled card holding a copy of text in its own allocation.
    Telefon* NewCard(const char* text);
    // A pooled card holding a copy of text in the text arena.
    Telefon* NewArenaCard(const char* text, size_t length);
    // A pooled card whose text lies in a buffer the storage keeps.
    Telefon* NewKeptCard(char* text);
    void FreeCard(Telefon* card);

    // Destroys a card or node of this list, pooled or not.
    static void Destroy(ListStorage* storage, Telefon* card);
    static void Destroy(ListStorage* storage, Knot* node);
    // Releases what a card owns without giving its slot back (whole-list end).
    static void Drop(Telefon* card);

    // A buffer kept until the storage goes; reserve the record first so that
    // taking the buffer cannot fail.
    struct KeptBuffer;
    KeptBuffer* ReserveKeep();
    void Keep(KeptBuffer* record, char* buffer);
    void CancelKeep(KeptBuffer* record);

    struct Chunk;

  private:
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
        void Clear();
    };

    Pool fKnots{sizeof(Knot)};
    Pool fCards{sizeof(Telefon)};
    Chunk* fArena = nullptr;
    size_t fArenaUsed = 0;
    size_t fArenaSize = 0;
    KeptBuffer* fKept = nullptr;
};

// Appends a card whose text lies in a buffer the list keeps (loading).
int ListKeepWhileLoading(ListHead* list, char* text);
// Unlinks and destroys a node without rebuilding the index.
void ListUnlink(ListHead* list, Knot* node);
