#pragma once
// The changes made to one list, for undo and redo while the program runs.
//
// Each command below does what the plain list operation does and keeps only
// what is needed to take it back: the removed cards themselves (not a copy
// of the list), the old tags, the old text of one card, the old field count
// or name. Undo and Redo restore cards, order, tags, field count and name
// exactly; the modified mark goes back to what it was, unless a save came
// in between (then the list counts as changed).
//
// Every change to the list's cards, their order or tags must go through its
// history, or the history must be Forget()-ed first: an entry refers to the
// list's nodes. The history must go before its list (ListDelAll), since it
// destroys the cards only it still holds.
//
// Entries are stamped from one counter for the whole program, so that a
// window can tell which of several histories changed last.

#include <memory>
#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"
#include "store/ListSort.h"

struct ListHead;

class ListHistory
{
  public:
    explicit ListHistory(ListHead* list);
    ~ListHistory();
    ListHistory(const ListHistory&) = delete;
    ListHistory& operator=(const ListHistory&) = delete;

    ListHead* List() const { return fList; }

    // "Delete Equals": ListChkDupl, the removed cards kept.
    bool DeleteEquals();
    // A tag command (DoWithTagger); modes that change no tag are not kept.
    int TagCommand(int32 mode, const char* pattern);
    // "Tag this" (SetTag with mode 1).
    int TagCard(uint32 i);
    // A sort of the cards by fields (SortList); the old order is kept, one
    // node pointer a card.
    bool Sort(const std::vector<int32>& fields, sort_order order, bool reverse);
    // A card written back from the card editor (ModifyIndexNr).
    int ModifyCard(uint32 i, const char* text);
    // "Add as New" (ListInputC; the list is marked changed).
    int AddCard(const char* text);
    // "Delete this" (ListRemoveIndex).
    int RemoveCard(uint32 i);
    // The field count became what the list holds now; it was before.
    void FieldCountChanged(int32 before);
    // The rename on the list info page: DFName = name, the list marked changed.
    void Rename(const char* name);
    // The list takes the cards of with (a version put back, loaded into a
    // list of its own), which the history takes and keeps the list's cards
    // in; the list is marked as its file (unchanged). Undo swaps back, and
    // leaves the list marked changed, since its file holds the other cards.
    void ReplaceContent(ListHead* with, const char* name);

    bool Undo();
    bool Redo();
    // What Undo and Redo would take back or do again ("Delete Equals"), or
    // null when nothing.
    const char* UndoName() const;
    const char* RedoName() const;
    // The stamp of the change Undo and Redo would act on; 0 when none.
    uint64 UndoStamp() const;
    uint64 RedoStamp() const;
    size_t UndoCount() const { return fUndo.size(); }
    // Lets go of every entry.
    void Forget();

    // Entries kept at most: the oldest goes first.
    static constexpr size_t kMaxSteps = 100;
    // The next stamp of the program's one counter.
    static uint64 NextStamp();

    struct Change;

  private:
    void Push(std::unique_ptr<Change> change);

    ListHead* fList;
    std::vector<std::unique_ptr<Change>> fUndo;
    std::vector<std::unique_ptr<Change>> fRedo;
};
