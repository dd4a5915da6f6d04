#pragma once
// The main window's plug-in points.
//
// A MainPart is one piece of the main window that is not its core: a page of
// the tab view ("Tabelle", "Infos/Button-Style", "Formular", "Importer") or a
// tool window opened from it (card editor, report selector). The window asks
// every part, in the order of MakeMainParts(), for its page, offers it the
// messages of its two tables, and tells it of the four page notifications.
// Adding a part means one line in ui/shell/MainParts.cpp; the switchboard
// stays as it is.
//
// The window consults the parts after its own rows of each table: first-table
// rows for every message, second-table rows only while a current list exists
// (after the info line has become that list's statusView). The first part
// that answers true has handled the message.
//
// A window that holds a plain pointer to a list (card editor, report selector)
// registers as a ListUser. Before the main window destroys a list it calls
// ListGoing(list): every user of that list lets go of it before the call
// returns (writes back what it must, then closes or forgets the list), so no
// window is ever left on a destroyed list. At quit the window calls
// ListGoing for every loaded list before it saves them, so what the users
// write back is saved too; when a save then fails, the list stays loaded
// (still modified) and its users have closed: a user must not assume that
// ListGoing is followed by the list's destruction.

#include <memory>
#include <vector>

#include "platform/support/Rect.h"

class BMessage;
class BView;
class VyDbWindow;
struct ListHead;

class MainPart
{
  public:
    virtual ~MainPart() = default;

    // The tab label of this part's page, or null when it has none.
    virtual const char* TabLabel() const { return nullptr; }
    // Builds the page for the page rectangle; null when the page cannot be
    // built (the tab is then absent). Called once, in tab order.
    virtual BView* MakePage(VyDbWindow* /*window*/, BRect /*pageRect*/) { return nullptr; }
    // Called once the page's tab has been added (index into the tab view).
    virtual void PageAdded(VyDbWindow* /*window*/, int32 /*tabIndex*/) {}

    // Rows of the first table (any time) and of the second (current list only).
    virtual bool FirstTable(VyDbWindow* /*window*/, BMessage* /*message*/) { return false; }
    virtual bool SecondTable(VyDbWindow* /*window*/, BMessage* /*message*/) { return false; }

    // Page notifications: (1) the current list changed (it may be null),
    // (2) a list was closed (the current list is already the next one or null),
    // (3) a colour was dropped (the drop message itself), (4) duplicate removal
    // changed the current list's card count.
    virtual void CurrentListChanged(VyDbWindow* /*window*/, ListHead* /*current*/) {}
    virtual void ListClosed(VyDbWindow* /*window*/, ListHead* /*current*/) {}
    virtual void ColorDropped(VyDbWindow* /*window*/, BMessage* /*drop*/) {}
    virtual void CountChanged(VyDbWindow* /*window*/, ListHead* /*current*/) {}
};

// Every part of the main window, in tab order first, then the tool windows
// (the program assembles them: ui/shell/MainParts.cpp).
std::vector<std::unique_ptr<MainPart>> MakeMainParts();
// The main window's own pages.
std::unique_ptr<MainPart> MakeTablePart();
std::unique_ptr<MainPart> MakeInfoPart();

class ListUser
{
  public:
    virtual ~ListUser() = default;
    // The list is about to be destroyed: let go of it before returning.
    virtual void ListGoing(ListHead* list) = 0;
};

void AddListUser(ListUser* user);
void RemoveListUser(ListUser* user);
// Tells every user of list (users may remove themselves meanwhile).
void ListGoing(ListHead* list);
