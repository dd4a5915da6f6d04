#pragma once
// The program's state, in one place: the loaded lists and the current one,
// the main window's report store, the settings, the report selector's
// choices, and the windows that hold a list. The windows read and change it through this object;
// the engine below never touches it (an engine call is given the list it works on).
//
// The workspace owns the lists it holds: a list enters with AddList and
// leaves with CloseList, which first tells every ListUser of it (ListGoing)
// and destroys it after. The current list is one of the loaded lists or
// null; closing it leaves null, and the caller chooses the next one.
//
// A window that holds a plain pointer to a list (card editor, report
// selector) registers as a ListUser. Before a list is destroyed, ListGoing(list)
// is called: every user of that list lets go of it before the call returns
// (writes back what it must, then closes or forgets the list), so no window
// is ever left on a destroyed list. At quit the main window calls ListGoing
// for every loaded list before it saves them, so what the users write back
// is saved too; when a save then fails, the list stays loaded (still
// modified) and its users have closed: a user must not assume that ListGoing
// is followed by the list's destruction.

#include <map>
#include <memory>
#include <vector>

#include "app/Settings.h"
#include "store/ListHistory.h"

class VyVarRam;
struct ListHead;

class ListUser
{
  public:
    virtual ~ListUser() = default;
    // The list is about to be destroyed: let go of it before returning.
    virtual void ListGoing(ListHead* list) = 0;
};

class Workspace
{
  public:
    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // The current list, or null.
    ListHead* liste() const { return fCurrent; }
    // Makes a loaded list (or null) current.
    void SetCurrent(ListHead* list);

    // The loaded lists, in the order they came.
    const std::vector<ListHead*>& Lists() const { return fLists; }
    // The loaded list whose DFName is name, or null.
    ListHead* FindLoaded(const char* name) const;
    bool IsLoaded(const ListHead* list) const;
    // Takes a list that has just been loaded, imported or made; it does not
    // become current by this.
    void AddList(ListHead* list);
    // Tells the list's users, forgets the list and destroys it.
    void CloseList(ListHead* list);
    // The same for every list, last first.
    void CloseAll();

    // The history of a loaded list (made on first use), or null.
    ListHistory* History(ListHead* list);
    // Closes a list so that the close can be undone: its users are told and
    // it is no longer loaded, but it is kept, with its changes and history.
    void CloseListKept(ListHead* list);
    // The stamp of the last kept close (0 when none), and of the last one
    // undone (for redo).
    uint64 ClosedStamp() const;
    uint64 ReopenedStamp() const;
    // Undoes the last kept close: the list is loaded again (not current)
    // and returned; null when none. A list of the same name loaded
    // meanwhile keeps it from coming back (null).
    ListHead* ReopenClosed();
    // Redoes the last undone close: the list, still loaded, is closed kept
    // again and returned; null when none.
    ListHead* CloseReopened();
    // Closes kept for undo at most; the oldest goes for good first.
    static constexpr size_t kClosedKept = 10;

    // The main window's report store, made on first use; null when it cannot
    // be made.
    VyVarRam* vvr();
    // Lets go of the report store (the program's end).
    void DeleteReportStore();

    // The settings the program keeps on its program file.
    ProgramSettings settings;

    // The report selector's state, shared by every selector window: whether
    // one is open, and the cards (selWhich) and target (selWhere) chosen
    // last.
    struct SelectorChoice
    {
        bool selOpen = false;
        int selWhich = 0;
        int selWhere = 0;
    };
    SelectorChoice selector;

    void AddListUser(ListUser* user);
    void RemoveListUser(ListUser* user);
    // Tells every user of the list (users may remove themselves meanwhile).
    void ListGoing(ListHead* list);

  private:
    struct Kept
    {
        ListHead* list;
        std::unique_ptr<ListHistory> history;
        uint64 stamp;
    };
    void Destroy(ListHead* list, std::unique_ptr<ListHistory> history);

    std::vector<ListHead*> fLists;
    ListHead* fCurrent = nullptr;
    std::map<ListHead*, std::unique_ptr<ListHistory>> fHistories;
    std::vector<Kept> fClosed;
    std::vector<Kept> fReopened;
    std::unique_ptr<VyVarRam> fReportStore;
    std::vector<ListUser*> fUsers;
};

// The program's one workspace.
Workspace& TheWorkspace();
