/*
 * Tracks each list through its life and owns its memory. CloseListKept() moves a list from fLists
 * to fClosed and ReopenClosed() moves it back, while CloseList() destroys it. The history travels
 * along: it sits in fHistories while the list is loaded and in the Kept record while it is closed.
 * Entries of fReopened own nothing; they only remember which closes can be redone, and under which
 * stamp.
 */
#include "app/Workspace.h"

#include <algorithm>
#include <cstring>

#include "report/VyVarRam.h"
#include "store/ListOps.h"

Workspace::Workspace() = default;

Workspace::~Workspace()
{
    // CloseAll() tells the users of each loaded list. The lists in fClosed had their users told
    // when they were closed, so they are destroyed directly.
    CloseAll();
    for (Kept& kept : fClosed)
        Destroy(kept.list, std::move(kept.history));
    fClosed.clear();
}

void Workspace::Destroy(ListHead* list, std::unique_ptr<ListHistory> history)
{
    // The history holds cards of the list: it goes first.
    history.reset();
    ListDelAll(list);
}

ListHistory* Workspace::History(ListHead* list)
{
    // The check must come before the map access, because operator[] would add an entry for a list
    // that is not loaded.
    if (!IsLoaded(list))
        return nullptr;
    std::unique_ptr<ListHistory>& history = fHistories[list];
    if (history == nullptr)
        history = std::make_unique<ListHistory>(list);
    return history.get();
}

void Workspace::CloseListKept(ListHead* list)
{
    if (!IsLoaded(list))
        return;
    ListGoing(list);
    // A user may itself close the list while it is told. Without this second check a destroyed
    // list would be kept for reopening.
    if (!IsLoaded(list))
        return;
    fLists.erase(std::remove(fLists.begin(), fLists.end(), list), fLists.end());
    if (fCurrent == list)
        fCurrent = nullptr;
    // For a list without a history, operator[] makes an empty entry, so a null history is kept;
    // the erase then removes the entry.
    std::unique_ptr<ListHistory> history = std::move(fHistories[list]);
    fHistories.erase(list);
    // A new close is a new change: undone closes are not redone after it.
    fReopened.clear();
    fClosed.push_back(Kept{list, std::move(history), ListHistory::NextStamp()});
    // Closed lists hold all their cards: only the last few stay to come back.
    if (fClosed.size() > kClosedKept) {
        // New closes go to the back, so the front is the oldest: the eleventh close destroys the
        // first.
        Destroy(fClosed.front().list, std::move(fClosed.front().history));
        fClosed.erase(fClosed.begin());
    }
}

uint64 Workspace::ClosedStamp() const
{
    return fClosed.empty() ? 0 : fClosed.back().stamp;
}

uint64 Workspace::ReopenedStamp() const
{
    return fReopened.empty() ? 0 : fReopened.back().stamp;
}

ListHead* Workspace::ReopenClosed()
{
    // FindLoaded() goes by name, so two loaded lists must not share one. Nothing is popped here,
    // and the reopening can be tried again later.
    if (fClosed.empty() || FindLoaded(fClosed.back().list->DFName) != nullptr)
        return nullptr;
    Kept kept = std::move(fClosed.back());
    fClosed.pop_back();
    ListHead* list = kept.list;
    fLists.push_back(list);
    fHistories[list] = std::move(kept.history);
    // The history is null because fHistories has just taken it over.
    fReopened.push_back(Kept{list, nullptr, kept.stamp});
    return list;
}

ListHead* Workspace::CloseReopened()
{
    while (!fReopened.empty() && !IsLoaded(fReopened.back().list))
        fReopened.pop_back();
    if (fReopened.empty())
        return nullptr;
    ListHead* list = fReopened.back().list;
    const uint64 stamp = fReopened.back().stamp;
    fReopened.pop_back();
    // CloseListKept() clears fReopened, as for a new change, so the remaining entries are set
    // aside and put back after it. Example: closes A (stamp 5) and B (stamp 6), both undone, leave
    // B, A in fReopened; the redo closes A, and B stays to be redone next.
    std::vector<Kept> later = std::move(fReopened);
    CloseListKept(list);
    fClosed.back().stamp = stamp;
    fReopened = std::move(later);
    return list;
}

void Workspace::SetCurrent(ListHead* list)
{
    fCurrent = IsLoaded(list) ? list : nullptr;
}

ListHead* Workspace::FindLoaded(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (ListHead* list : fLists)
        if (strcmp(list->DFName, name) == 0)
            return list;
    return nullptr;
}

bool Workspace::IsLoaded(const ListHead* list) const
{
    return list != nullptr && std::find(fLists.begin(), fLists.end(), list) != fLists.end();
}

void Workspace::AddList(ListHead* list)
{
    if (list != nullptr && !IsLoaded(list))
        fLists.push_back(list);
}

void Workspace::CloseList(ListHead* list)
{
    if (!IsLoaded(list))
        return;
    ListGoing(list);
    fLists.erase(std::remove(fLists.begin(), fLists.end(), list), fLists.end());
    if (fCurrent == list)
        fCurrent = nullptr;
    auto found = fHistories.find(list);
    std::unique_ptr<ListHistory> history;
    if (found != fHistories.end()) {
        history = std::move(found->second);
        fHistories.erase(found);
    }
    // A list closed for good is no longer one to reopen.
    fReopened.erase(std::remove_if(fReopened.begin(), fReopened.end(),
                                   [list](const Kept& kept) { return kept.list == list; }),
                    fReopened.end());
    Destroy(list, std::move(history));
}

void Workspace::CloseAll()
{
    // The last list is looked up afresh at each turn, since users told by CloseList() may change
    // fLists too.
    while (!fLists.empty())
        CloseList(fLists.back());
}

VyVarRam* Workspace::vvr()
{
    if (fReportStore == nullptr) {
        // The store becomes a member only after Init() succeeds, so a failure leaves null and the
        // next call tries again.
        auto store = std::make_unique<VyVarRam>();
        if (!store->Init("GUI_eins", 5120))
            return nullptr;
        fReportStore = std::move(store);
    }
    return fReportStore.get();
}

void Workspace::DeleteReportStore()
{
    fReportStore.reset();
}

void Workspace::AddListUser(ListUser* user)
{
    if (user != nullptr && std::find(fUsers.begin(), fUsers.end(), user) == fUsers.end())
        fUsers.push_back(user);
}

void Workspace::RemoveListUser(ListUser* user)
{
    fUsers.erase(std::remove(fUsers.begin(), fUsers.end(), user), fUsers.end());
}

void Workspace::ListGoing(ListHead* list)
{
    // A user may remove itself (or others) while it is told.
    std::vector<ListUser*> snapshot = fUsers;
    // The copy keeps the loop valid while fUsers changes. The search in the live vector skips a
    // user that an earlier one removed, without touching its pointer; a user added meanwhile is
    // not told.
    for (ListUser* user : snapshot)
        if (std::find(fUsers.begin(), fUsers.end(), user) != fUsers.end())
            user->ListGoing(list);
}

Workspace& TheWorkspace()
{
    // Built at the first call and destroyed at program exit, when the destructor closes whatever
    // is still loaded.
    static Workspace workspace;
    return workspace;
}

ProgramSettings& TheSettings()
{
    return TheWorkspace().settings;
}
