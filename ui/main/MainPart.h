#pragma once
// The main window's plug-in points.
//
// A MainPart is one piece of the main window that is not its core: a page of
// the tab view ("Tabelle", "Infos/Button-Style", "Formular", "Importer") or a
// tool window opened from it (card editor, report selector). The window asks
// every part, in the order of MakeMainParts(), for its page, offers it the
// messages of its two tables, and tells it of the page notifications. A part
// sees the window only through MainHost. Adding a part means one line in
// ui/shell/MainParts.cpp; the switchboard stays as it is.
//
// The window consults the parts after its own rows of each table: first-table
// rows for every message, second-table rows only while a current list exists
// (after the info line has become that list's statusView); a second-table row
// is given that list. The first part that answers true has handled the
// message.

#include <memory>
#include <vector>

#include "import/FileGuess.h"
#include "platform/support/Rect.h"
#include "platform/support/SupportDefs.h"

class BMessage;
class BPath;
class BView;
class InfoLine;
struct ListHead;

// What a part may ask of the main window.
class MainHost
{
  public:
    virtual ~MainHost() = default;

    // The current list, or null.
    virtual ListHead* CurrentList() const = 0;
    // The loaded list whose DFName is name, or null.
    virtual ListHead* FindLoaded(const char* name) const = 0;
    // Takes a list that has just been loaded or imported, makes it current
    // and selects it.
    virtual void AddLoadedList(ListHead* list) = 0;
    // The list's DFName changed: its item shows the new name.
    virtual void ListRenamed(ListHead* list) = 0;
    // The card of the table's selected line, of the list the table shows.
    virtual uint32 CardOfTableSelection(ListHead* list) = 0;
    // Makes the tab at index the one that takes the focus.
    virtual void SetFocusTab(int32 index) = 0;

    virtual void ToInfoLine(const char* text) = 0;
    virtual void ToInfoLineB(const char* text) = 0;
    virtual InfoLine* InfoLineView() const = 0;
};

class MainPart
{
  public:
    virtual ~MainPart() = default;

    // The tab label of this part's page, or null when it has none.
    virtual const char* TabLabel() const { return nullptr; }
    // Builds the page for the page rectangle; null when the page cannot be
    // built (the tab is then absent). Called once, in tab order.
    virtual BView* MakePage(MainHost* /*host*/, BRect /*pageRect*/) { return nullptr; }
    // Called once the page's tab has been added (index into the tab view).
    virtual void PageAdded(MainHost* /*host*/, int32 /*tabIndex*/) {}

    // Rows of the first table (any time) and of the second (current list only).
    virtual bool FirstTable(MainHost* /*host*/, BMessage* /*message*/) { return false; }
    virtual bool SecondTable(MainHost* /*host*/, ListHead* /*current*/, BMessage* /*message*/)
    {
        return false;
    }
    // Imports a dBase table as a new list; false when this part does not.
    virtual bool ImportDBase(MainHost* /*host*/, const BPath& /*path*/) { return false; }
    // Offers a file that is not a list for import, set up for the guessed
    // kind; the page it waits on, or null when this part does not import.
    virtual BView* OfferImport(MainHost* /*host*/, const BPath& /*path*/, FileGuess /*guess*/)
    {
        return nullptr;
    }

    // Page notifications: (1) the current list changed (it may be null),
    // (2) a list was closed (the current list is already the next one or null),
    // (3) a colour was dropped (the drop message itself), (4) duplicate removal
    // changed the current list's card count.
    virtual void CurrentListChanged(MainHost* /*host*/, ListHead* /*current*/) {}
    virtual void ListClosed(MainHost* /*host*/, ListHead* /*current*/) {}
    virtual void ColorDropped(MainHost* /*host*/, BMessage* /*drop*/) {}
    virtual void CountChanged(MainHost* /*host*/, ListHead* /*current*/) {}
    // (5) undo or redo changed the current list's cards, tags, name or
    // field count; (6) the case button changed how it is searched.
    virtual void ListChanged(MainHost* /*host*/, ListHead* /*current*/) {}
    virtual void CaseChanged(MainHost* /*host*/, ListHead* /*current*/) {}
};

// Every part of the main window, in tab order first, then the tool windows
// (the program puts them together: ui/shell/MainParts.cpp).
std::vector<std::unique_ptr<MainPart>> MakeMainParts();
// The main window's own pages.
std::unique_ptr<MainPart> MakeTablePart();
std::unique_ptr<MainPart> MakeInfoPart();
