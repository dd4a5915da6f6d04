#include "store/ListHistory.h"

#include <atomic>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/support/StringUtil.h"
#include "store/Duplicates.h"
#include "store/ListOps.h"
#include "store/ListStorage.h"
#include "store/Search.h"
#include "store/Tagging.h"

namespace {
std::atomic<uint64> sStamp{0};
} // namespace

uint64 ListHistory::NextStamp()
{
    return ++sStamp;
}

struct ListHistory::Change
{
    virtual ~Change() = default;
    // Takes the change back, and does it again; false when it could not be
    // done (no memory), the list unchanged.
    virtual bool Undo(ListHead* list) = 0;
    virtual bool Redo(ListHead* list) = 0;
    // The history lets go: frees what only the entry holds (done tells
    // whether the change is in force).
    virtual void Drop(ListHead*, bool /*done*/) {}

    const char* name = "";
    uint8 modifiedBefore = 0;
    uint8 modifiedAfter = 1;
    uint64 stamp = 0;
};

namespace {

using Change = ListHistory::Change;

// Cards out of the list: removed ones (undo links them in again) or added
// ones (undo takes them out). The nodes stay the list's; while out, only the
// entry holds them.
struct CardsOut : Change
{
    DetachedCards cards;
    bool added = false;
    // The storage the nodes belong to: a version put back later swaps the
    // list's storage.
    ListStorage* storage = nullptr;

    bool Undo(ListHead* list) override
    {
        if (added)
            ListDetachAll(list, cards);
        else
            ListReattach(list, cards);
        return true;
    }
    bool Redo(ListHead* list) override
    {
        if (added)
            ListReattach(list, cards);
        else
            ListDetachAll(list, cards);
        return true;
    }
    void Drop(ListHead*, bool done) override
    {
        // Out of the list: removed and in force, or added and taken back.
        if (done != added)
            for (Knot* node : cards.nodes)
                storage->Destroy(node);
    }
};

// Tags before a change: of one card, or of every card in list order. Undo
// and redo swap them with those in the list.
struct Tags : Change
{
    Knot* node = nullptr;
    uint8 tag = 0;
    std::vector<uint8> all;

    bool Swap(ListHead* list)
    {
        if (node != nullptr) {
            std::swap(node->tag, tag);
            return true;
        }
        size_t i = 0;
        for (Knot* k = list->first; k != nullptr && i < all.size(); k = k->next, i++)
            std::swap(k->tag, all[i]);
        return true;
    }
    bool Undo(ListHead* list) override { return Swap(list); }
    bool Redo(ListHead* list) override { return Swap(list); }
};

// The other text of one card.
struct Text : Change
{
    Knot* node = nullptr;
    std::string text;

    bool Swap(ListHead* list)
    {
        std::string now = node->card->text;
        if (!ListReplaceCard(list, node, text.c_str()))
            return false;
        text = std::move(now);
        return true;
    }
    bool Undo(ListHead* list) override { return Swap(list); }
    bool Redo(ListHead* list) override { return Swap(list); }
};

struct FieldCount : Change
{
    int32 count = 0;
    bool Swap(ListHead* list)
    {
        std::swap(list->AnzCells, count);
        return true;
    }
    bool Undo(ListHead* list) override { return Swap(list); }
    bool Redo(ListHead* list) override { return Swap(list); }
};

struct Name : Change
{
    char other[kDFNameSize] = "";
    bool Swap(ListHead* list)
    {
        char now[kDFNameSize];
        BoundedCopy(now, list->DFName);
        BoundedCopy(list->DFName, other);
        BoundedCopy(other, now);
        return true;
    }
    bool Undo(ListHead* list) override { return Swap(list); }
    bool Redo(ListHead* list) override { return Swap(list); }
};

// The other order of the cards (a sort): its nodes in that order. The
// count stays, so the index is rewritten in place.
struct Order : Change
{
    std::vector<Knot*> nodes;
    bool Swap(ListHead* list)
    {
        if (nodes.size() != list->anzahl || list->index == nullptr)
            return false;
        // The order now is the other one from here on.
        for (size_t i = 0; i < nodes.size(); i++)
            std::swap(nodes[i], list->index[i]);
        ListLinkInIndexOrder(list);
        return true;
    }
    bool Undo(ListHead* list) override { return Swap(list); }
    bool Redo(ListHead* list) override { return Swap(list); }
};

// The whole content of the list, held by a head of its own.
struct Content : Change
{
    ListHead* other = nullptr;
    bool Swap(ListHead* list)
    {
        std::swap(list->first, other->first);
        std::swap(list->last, other->last);
        std::swap(list->index, other->index);
        std::swap(list->anzahl, other->anzahl);
        std::swap(list->AnzCells, other->AnzCells);
        std::swap(list->fStorage, other->fStorage);
        std::swap(list->firstLongCard, other->firstLongCard);
        return true;
    }
    bool Undo(ListHead* list) override { return Swap(list); }
    bool Redo(ListHead* list) override { return Swap(list); }
    void Drop(ListHead*, bool) override { ListDelAll(other); }
};

template <typename T> std::unique_ptr<T> Make(ListHead* list, const char* name)
{
    std::unique_ptr<T> change(new (std::nothrow) T);
    if (change != nullptr) {
        change->name = name;
        change->modifiedBefore = list->ismodify;
        if constexpr (std::is_same_v<T, CardsOut>)
            change->storage = list->fStorage;
    }
    return change;
}

} // namespace

ListHistory::ListHistory(ListHead* list) : fList(list) {}

ListHistory::~ListHistory()
{
    Forget();
}

void ListHistory::Forget()
{
    for (auto& change : fRedo)
        change->Drop(fList, false);
    fRedo.clear();
    for (auto& change : fUndo)
        change->Drop(fList, true);
    fUndo.clear();
}

void ListHistory::Push(std::unique_ptr<Change> change)
{
    change->modifiedAfter = fList->ismodify;
    change->stamp = NextStamp();
    for (auto& redo : fRedo)
        redo->Drop(fList, false);
    fRedo.clear();
    if (fUndo.size() >= kMaxSteps) {
        fUndo.front()->Drop(fList, true);
        fUndo.erase(fUndo.begin());
    }
    try {
        fUndo.push_back(std::move(change));
    } catch (const std::bad_alloc&) {
        // The change stands; it only cannot be taken back.
        change->Drop(fList, true);
    }
}

bool ListHistory::DeleteEquals()
{
    auto change = Make<CardsOut>(fList, "Delete Equals");
    if (change == nullptr)
        return ListChkDupl(fList);
    const bool done = ListChkDupl(fList, &change->cards);
    if (done && !change->cards.nodes.empty())
        Push(std::move(change));
    return done;
}

int ListHistory::TagCommand(int32 mode, const char* pattern)
{
    const char* name = mode == kTagUntagAll   ? "Untag All"
                       : mode == kTagWildcard ? "Tag Wildcard"
                       : mode == kTagAll      ? "Tag All"
                                              : nullptr;
    std::unique_ptr<Tags> change;
    if (name != nullptr && fList->anzahl > 0) {
        change = Make<Tags>(fList, name);
        if (change != nullptr) {
            try {
                change->all.reserve(fList->anzahl);
                for (Knot* k = fList->first; k != nullptr; k = k->next)
                    change->all.push_back(k->tag);
            } catch (const std::bad_alloc&) {
                change.reset();
            }
        }
    }
    const int result = DoWithTagger(fList, mode, pattern);
    if (change == nullptr || result != 1)
        return result;
    // Only a run that changed a tag is kept.
    size_t i = 0;
    bool changed = false;
    for (Knot* k = fList->first; k != nullptr && i < change->all.size(); k = k->next, i++)
        changed = changed || k->tag != change->all[i];
    if (changed)
        Push(std::move(change));
    return result;
}

int ListHistory::TagCard(uint32 i)
{
    std::unique_ptr<Tags> change;
    if (i < fList->anzahl && fList->index != nullptr && fList->index[i]->tag != 1) {
        change = Make<Tags>(fList, "Tag this");
        if (change != nullptr) {
            change->node = fList->index[i];
            change->tag = change->node->tag;
        }
    }
    const int result = SetTag(fList, 1, i, "");
    if (change != nullptr && result == 1)
        Push(std::move(change));
    return result;
}

bool ListHistory::Sort(const std::vector<int32>& fields, sort_order order, bool reverse)
{
    auto change = Make<Order>(fList, "Sort");
    if (change != nullptr && fList->index != nullptr) {
        try {
            change->nodes.assign(fList->index, fList->index + fList->anzahl);
        } catch (const std::bad_alloc&) {
            change.reset();
        }
    }
    if (!SortList(fList, fields, order, reverse))
        return false;
    if (change == nullptr || change->nodes.size() != fList->anzahl)
        return true;
    // A sort that changed neither the order nor the mark leaves no step.
    bool moved = false;
    for (uint32 i = 0; i < fList->anzahl && !moved; i++)
        moved = change->nodes[i] != fList->index[i];
    if (moved || change->modifiedBefore != fList->ismodify)
        Push(std::move(change));
    return true;
}

int ListHistory::ModifyCard(uint32 i, const char* text)
{
    std::unique_ptr<Text> change;
    if (i < fList->anzahl && fList->index != nullptr && fList->progress != 1) {
        change = Make<Text>(fList, "Card Change");
        if (change != nullptr) {
            change->node = fList->index[i];
            try {
                change->text = change->node->card->text;
            } catch (const std::bad_alloc&) {
                change.reset();
            }
        }
    }
    const int result = ModifyIndexNr(fList, i, text);
    if (change != nullptr && result == 1)
        Push(std::move(change));
    return result;
}

int ListHistory::AddCard(const char* text)
{
    auto change = Make<CardsOut>(fList, "Add as New");
    const int result = ListInputC(fList, text);
    if (result != 1)
        return result;
    fList->ismodify = 1;
    if (change != nullptr) {
        change->added = true;
        try {
            change->cards.nodes.push_back(fList->last);
            change->cards.positions.push_back(fList->anzahl - 1);
            Push(std::move(change));
        } catch (const std::bad_alloc&) {
        }
    }
    return result;
}

int ListHistory::RemoveCard(uint32 i)
{
    if (fList->index == nullptr || i >= fList->anzahl || fList->index[i] == nullptr)
        return ListRemoveIndex(fList, i);
    auto change = Make<CardsOut>(fList, "Delete this");
    if (change != nullptr) {
        try {
            change->cards.nodes.push_back(fList->index[i]);
            change->cards.positions.push_back(i);
        } catch (const std::bad_alloc&) {
            change.reset();
        }
    }
    if (change == nullptr)
        return ListRemoveIndex(fList, i);
    ListDetachAll(fList, change->cards);
    fList->ismodify = 1;
    Push(std::move(change));
    return 1;
}

void ListHistory::FieldCountChanged(int32 before)
{
    if (before == fList->AnzCells)
        return;
    auto change = Make<FieldCount>(fList, "Add new Field");
    if (change == nullptr)
        return;
    change->count = before;
    Push(std::move(change));
}

void ListHistory::Rename(const char* name)
{
    if (name == nullptr || strcmp(name, fList->DFName) == 0)
        return;
    auto change = Make<Name>(fList, "Rename");
    if (change != nullptr)
        BoundedCopy(change->other, fList->DFName);
    BoundedCopy(fList->DFName, name);
    fList->ismodify = 1;
    if (change != nullptr)
        Push(std::move(change));
}

void ListHistory::ReplaceContent(ListHead* with, const char* name)
{
    auto change = Make<Content>(fList, name);
    if (change == nullptr) {
        // Without an entry the old cards go, and the entries on them first.
        Forget();
    }
    Content swap;
    swap.other = with;
    swap.Swap(fList);
    fList->ismodify = 0;
    if (change == nullptr) {
        ListDelAll(with);
        return;
    }
    change->modifiedBefore = 1;
    change->other = with;
    Push(std::move(change));
}

namespace {

// The mark the list had on the other side of a change, or changed when a
// save came in between.
uint8 MarkAfterStep(uint8 now, uint8 expected, uint8 other)
{
    return now == expected ? other : 1;
}

} // namespace

bool ListHistory::Undo()
{
    if (fUndo.empty())
        return false;
    std::unique_ptr<Change>& change = fUndo.back();
    if (!change->Undo(fList))
        return false;
    fList->ismodify = MarkAfterStep(fList->ismodify, change->modifiedAfter, change->modifiedBefore);
    try {
        fRedo.push_back(std::move(change));
    } catch (const std::bad_alloc&) {
        change->Drop(fList, false);
    }
    fUndo.pop_back();
    return true;
}

bool ListHistory::Redo()
{
    if (fRedo.empty())
        return false;
    std::unique_ptr<Change>& change = fRedo.back();
    if (!change->Redo(fList))
        return false;
    fList->ismodify = MarkAfterStep(fList->ismodify, change->modifiedBefore, change->modifiedAfter);
    try {
        fUndo.push_back(std::move(change));
    } catch (const std::bad_alloc&) {
        change->Drop(fList, true);
    }
    fRedo.pop_back();
    return true;
}

const char* ListHistory::UndoName() const
{
    return fUndo.empty() ? nullptr : fUndo.back()->name;
}

const char* ListHistory::RedoName() const
{
    return fRedo.empty() ? nullptr : fRedo.back()->name;
}

uint64 ListHistory::UndoStamp() const
{
    return fUndo.empty() ? 0 : fUndo.back()->stamp;
}

uint64 ListHistory::RedoStamp() const
{
    return fRedo.empty() ? 0 : fRedo.back()->stamp;
}
