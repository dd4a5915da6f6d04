#pragma once
// The card list: a chain of nodes, each owning one card, with a header that
// counts the cards and keeps an index for access by number.

#include "platform/storage/SafeFile.h"
#include "platform/support/SupportDefs.h"
#include "store/StatusReceiver.h"

// One card: its fields in order, each ended by 0x02, NUL-terminated. Bytes
// after the last 0x02 stay in the card but are no field. A card made with new
// owns its text; the cards of a list are made by the list, which records in
// the card's node who holds the text (the card is then only its two words).
class Telefon final
{
  public:
    // Copies text. If no memory can be had the card holds an empty text and
    // IsValid() is false.
    explicit Telefon(const char* text);
    ~Telefon();

    Telefon(const Telefon&) = delete;
    Telefon& operator=(const Telefon&) = delete;

    // Lowers A-Z in place; every other byte stays.
    virtual void ToLow();
    // Does nothing.
    virtual void GetField(int);

    bool IsValid() const { return text != sNoText; }

    char* text;

  private:
    friend struct ListStorage;
    Telefon() = default;

    static char sNoText[1];
};

// One node of the chain. Nodes and cards belong to their list, and most live
// in its pools: change them through the list operations (ListRemove,
// ModifyIndexNr, ListDelAll), never with delete.
struct Knot
{
    Telefon* card;
    Knot* prev;
    Knot* next;
    uint8 tag; // 1 tagged, 0 not
    // How node and card were made, so that they are let go the same way
    // (ListStorage's kind bits); it sits in the node's padding.
    uint8 fKind;
};

struct ListStorage;

static const size_t kDFNameSize = 52;

struct ListHead
{
    Knot* first;
    Knot* last;
    Knot** index; // entry i is the node of card i; null for an empty list
    uint32 anzahl;
    uint32 treffer;
    uint8 casesense;
    uint8 ismodify;
    uint8 progress;
    int32 AnzCells;
    char DFName[kDFNameSize];
    StatusReceiver* statusView; // not owned, may be null

    ListStorage* fStorage; // cards, nodes and file buffers the list owns in bulk

    // Set by the loader: 1 + the number of the first card of the list that
    // is a piece of a card longer than a card holds (kMaxCardScan bytes),
    // 0 when the file held none. Saved, such a list writes the pieces as
    // cards of their own.
    uint32 firstLongCard = 0;
    // The file the list was read from or last saved to, and what it was then
    // (empty when none): a save takes its attributes from there and does not
    // replace it once another writer changed it.
    char loadedFrom[B_PATH_NAME_LENGTH] = "";
    file_identity loadedIdentity;
};

ListHead* ListCreate();
int InitNewList(ListHead* list, const char* name);
int ListInputC(ListHead* list, const char* text);
int ListInputWhileLoading(ListHead* list, const char* text);
// The same for a text whose length (without its NUL) the caller knows.
int ListInputWhileLoading(ListHead* list, const char* text, size_t length);
int ListAppend(ListHead* list, Telefon* card);
int ListAppendWhileLoading(ListHead* list, Telefon* card);
int ListRemove(ListHead* list, Knot* node);
int ListRemoveIndex(ListHead* list, uint32 i);
void ListDelAll(ListHead* list);
bool ListBuildIndex(ListHead* list);
bool ListBuildIndexAfterLoading(ListHead* list);
void ListShow(ListHead* list);

// True when name can stand as a list's DFName: a plain file name that is not
// empty, ".", "..", holds no "/" and no NUL within length bytes and fits
// DFName (at most 51 bytes).
bool IsPlainListName(const char* name, size_t length);
bool IsPlainListName(const char* name);
// The same check for every place that takes a list name; a refused name is
// reported to the user (alert) and answers false.
bool CheckListName(const char* name);
