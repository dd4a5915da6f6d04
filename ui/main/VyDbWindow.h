#pragma once
// The one document window: menu bar, the list of loaded lists ("DbList"),
// the tab view with the pages, and the info line. It is the switchboard: it
// carries out menu and list commands and hands the rest to its parts
// (MainPart.h), which bring the pages and the tool windows.

#include <memory>
#include <string>
#include <vector>

#include "platform/interface/ListItem.h"
#include "platform/interface/Window.h"
#include "platform/storage/Path.h"
#include "ui/main/MainPart.h"

class BFilePanel;
class BListView;
class BMenu;
class BMenuBar;
class BMenuItem;
class BTab;
class BTabView;
class FormTView;
class InfoLine;
struct ListHead;

// One item of "DbList": a loaded list under its name.
class BSTList : public BStringItem
{
  public:
    BSTList(char* name, ListHead* list);
    ~BSTList() override;

    virtual void SetNewText(char* name);

    char* fName; // the list's DFName, not a copy
    ListHead* fList;
};

class VyDbWindow : public BWindow, public MainHost
{
  public:
    explicit VyDbWindow(BRect frame);
    ~VyDbWindow() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;
    void FrameMoved(BPoint origin) override;
    void FrameResized(float width, float height) override;
    void WindowActivated(bool active) override;

    virtual void RefsReceived(BMessage* message);
    virtual void MenuTrigger(bool on);
    virtual void Load_Dravo(BPath path);
    virtual void Import_Other(BPath path);
    virtual void Import_DBase(BPath path);

    // What F1 shows: the usage, the keys, then the manual dravo(1).
    static std::string HelpText();

    // The host of the parts.
    ListHead* CurrentList() const override;
    ListHead* FindLoaded(const char* name) const override;
    void AddLoadedList(ListHead* list) override;
    void ListRenamed(ListHead* list) override;
    uint32 CardOfTableSelection(ListHead* list) override;
    void SetFocusTab(int32 index) override;
    void ToInfoLine(const char* text) override;
    void ToInfoLineB(const char* text) override;
    InfoLine* InfoLineView() const override { return fInfoLine; }

    // Read by tests.
    BListView* ListView() const { return fListView; }
    BTabView* TabView() const { return fTabView; }
    FormTView* TablePage() const { return fTableView; }

  private:
    // Saves the list to path as the user asked, and tells how it ended; true
    // when it was saved.
    bool SaveAndTell(ListHead* list, const std::string& path);
    // The fields of the current list in the "Sort by" menu.
    void FillSortMenu(ListHead* current);
    void SortBy(ListHead* current, int32 field);
    int32 ItemOfList(const ListHead* list) const;
    void HandleDrop(BMessage* message);
    void SelectList(BMessage* message);
    void NewList();
    void CloseList();
    void Dispatch(BMessage* message);
    // Undo and Redo: the current list's last change, or the last Close.
    void Undo();
    void Redo();
    void UpdateEditMenu();
    void Said(const std::string& text);
    // "Earlier versions…": the current list's file's versions to choose
    // from, or with an int32 "version" (1 the newest), that one put back.
    void EarlierVersions(BMessage* message);
    void RestoreVersionOf(ListHead* list, int32 number);
    // The current list (or the one brought back) changed beyond the pages' view.
    void ListChangedByHistory(ListHead* list);
    void SaveUnderName(BMessage* message);
    void InvalidatePages();

    // The desktop's habits beside the system's menus (DesktopHabits.cpp).
    void AddDesktopHabits(BMenu* file);
    bool DesktopMessage(BMessage* message);
    void FillRecentMenu();
    void NoteRecent(const char* path);
    void SaveToOwnFile(ListHead* list);
    void ShowAbout();
    // Loads a list; any other file is offered to the importer.
    void OpenOrOffer(const BPath& path);
    void OfferImport(const BPath& path, FileGuess guess);

    BMenuBar* fMenuBar = nullptr;
    BMenuItem* fUndoItem = nullptr;
    BMenuItem* fRedoItem = nullptr;
    // "Sort by": one item a field of the current list.
    BMenu* fSortMenu = nullptr;
    BView* fBackA = nullptr;
    BView* fBackB = nullptr;
    BTabView* fTabView = nullptr;
    BTab* fTab = nullptr;
    BRect fWindowRect;
    BRect fMenuRect;
    BRect fPageRect;
    BRect fSpareRect;
    BRect fInfoRect;
    BRect fTabRect;
    BListView* fListView = nullptr;
    InfoLine* fInfoLine = nullptr;
    FormTView* fTableView = nullptr;
    BFilePanel* fOpenPanel = nullptr;
    BFilePanel* fSavePanel = nullptr;
    // The list the save panel was last opened for; a closed one saves nothing.
    ListHead* fSavingList = nullptr;
    bool fSavingClosed = false;
    std::vector<std::unique_ptr<MainPart>> fParts;
    BMenu* fRecentMenu = nullptr;
};
