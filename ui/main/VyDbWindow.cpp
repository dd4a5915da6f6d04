/*
 * Runs the main window of a card-list program: a menu bar, a column of loaded lists, a tab view
 * whose pages come from pluggable parts, and an info line. Messages enter through MessageReceived;
 * Dispatch tries desktop commands, then those that need no list, then those for the current list,
 * asking the parts after its own cases in both tables. The current list lives in the workspace,
 * and a row in the column holds a pointer to its list, so adding, closing, undoing and redoing
 * must keep rows, workspace and parts in step. Windows on a list are told to write back and let go
 * before it is closed, undone, restored or saved at quit.
 */
#include "ui/main/VyDbWindow.h"
#include "ui/MessageCodes.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

#include "app/Settings.h"
#include "app/Workspace.h"
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/ListView.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/TabView.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Path.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "platform/tracker/FilePanel.h"
#include "report/DefaultReport.h"
#include "store/DataFile.h"
#include "store/Duplicates.h"
#include "store/FieldNames.h"
#include "store/ListHistory.h"
#include "store/ListOps.h"
#include "store/ListSave.h"
#include "store/ListSort.h"
#include "store/ProgramFolder.h"
#include "store/Tagging.h"
#include "store/Versions.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/InfoLine.h"
#include "ui/main/AskReplace.h"
#include "ui/main/FormTView.h"

// The row refers to its list without owning it: deleting a row leaves the list alone, and the
// window closes the list through the workspace.
BSTList::BSTList(char* name, ListHead* list) : BStringItem(name, 0, true), fName(name), fList(list)
{
}

BSTList::~BSTList() = default;

// Keeps the stored name and the drawn text in step; ListRenamed calls it with the list's present
// name.
void BSTList::SetNewText(char* name)
{
    fName = name;
    SetText(name);
}

// Builds the views from top to bottom, then the pages, and sets the menu states last, because
// MenuTrigger and UpdateEditMenu use the menu bar, the sort menu and the Undo and Redo items made
// here.
VyDbWindow::VyDbWindow(BRect frame) : BWindow(frame, "DravoPreview0.47", B_TITLED_WINDOW, 0)
{
    SetType(B_DOCUMENT_WINDOW);
    SetFeel(B_NORMAL_WINDOW_FEEL);
    fWindowRect = Bounds();
    const float W = fWindowRect.Width();
    const float H = fWindowRect.Height();

    fMenuRect = BRect(0, 0, W, 14);
    fMenuBar = new BMenuBar(fMenuRect, "main menu", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
                            B_ITEMS_IN_ROW, true);
    BMenu* file = new BMenu("File");
    file->AddItem(new BMenuItem("Open...", new BMessage(kMsgOpen), 'O', B_CONTROL_KEY));
    file->AddSeparatorItem();
    file->AddItem(new BMenuItem("Save...", new BMessage(kMsgSave), 'S', B_CONTROL_KEY));
    file->AddItem(new BMenuItem("Close", new BMessage(kMsgClose), 'C', B_CONTROL_KEY));
    file->AddSeparatorItem();
    file->AddItem(new BMenuItem("New", new BMessage(kMsgNew), 'N', B_CONTROL_KEY));
    file->AddSeparatorItem();
    file->AddItem(new BMenuItem("About", new BMessage(kMsgAbout), 'I'));
    file->AddSeparatorItem();
    file->AddItem(new BMenuItem("Quit", new BMessage(kMsgQuit), 'Q'));
    file->SetTargetForItems(this);
    AddDesktopHabits(file);
    fMenuBar->AddItem(file);
    BMenu* pool = new BMenu("Pool");
    pool->AddItem(new BMenuItem("SingleEdit", new BMessage(kMsgSingleEdit), '1'));
    pool->AddItem(new BMenuItem("Out-Win", new BMessage(kMsgOutWin), 'P'));
    pool->AddSeparatorItem();
    pool->AddItem(new BMenuItem("Delete Equals", new BMessage(kMsgDeleteEquals), '='));
    pool->AddSeparatorItem();
    // Stays empty here; FillSortMenu fills it with one item for each field of the current list.
    fSortMenu = new BMenu("Sort by");
    pool->AddItem(fSortMenu);
    pool->SetTargetForItems(this);
    fMenuBar->AddItem(pool);
    // Beside the system's menus: every change to a list can be taken back.
    BMenu* edit = new BMenu("Edit");
    // Kept as a member, like the Redo item, because UpdateEditMenu rewrites its label and enabled
    // state as the history moves.
    fUndoItem = new BMenuItem("Undo", new BMessage(kMsgUndo));
    fUndoItem->SetShortcutAsTyped('Z', 0);
    edit->AddItem(fUndoItem);
    fRedoItem = new BMenuItem("Redo", new BMessage(kMsgRedo));
    fRedoItem->SetShortcutAsTyped('Z', B_SHIFT_KEY);
    edit->AddItem(fRedoItem);
    edit->AddSeparatorItem();
    edit->AddItem(new BMenuItem("Earlier versions\xe2\x80\xa6", new BMessage(kMsgVersions)));
    edit->SetTargetForItems(this);
    fMenuBar->AddItem(edit);
    AddChild(fMenuBar);

    fBackA = new BView(BRect(0, 19, W, H - 14), "VbackA", B_FOLLOW_ALL, B_WILL_DRAW);
    fBackA->SetViewColor(217, 217, 217, 255);
    fBackA->SetLowColor(217, 217, 217, 255);

    fInfoRect = BRect(-1, H - 13, W, H + 1);
    fInfoLine = new InfoLine(fInfoRect, "MIL_A", "MIL");
    fInfoLine->SetOptionals(true, TheSettings().Getsetbackcolor);

    fListView = new BListView(BRect(5, 7, 75, H - 40), "DbList", B_SINGLE_SELECTION_LIST,
                              B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM,
                              B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    // A change of selection comes back as this message and ends in SelectList, which makes the
    // chosen list current and tells the parts.
    fListView->SetSelectionMessage(new BMessage(kMsgListSelected));
    fBackA->AddChild(fListView);
    fListView->SetViewColor(TheSettings().Getsetbackcolor);
    fListView->SetLowColor(TheSettings().Getsetbackcolor);

    fBackB = new BView(BRect(80, 6, W - 3, H - 40), "VbackB", B_FOLLOW_ALL,
                       B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE | B_FRAME_EVENTS);
    fTabRect = fBackB->Bounds();
    fTabView = new BTabView(fTabRect, "_tab_view", B_WIDTH_AS_USUAL, B_FOLLOW_ALL,
                            B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE | B_FRAME_EVENTS);
    // The pages get the tab view's frame less the height of the tab strip, so that the labels do
    // not take room a page counts on.
    fPageRect = fTabView->Frame();
    fPageRect.bottom -= fTabView->TabHeight();

    // The pages, in tab order; a part without a page takes no tab.
    fParts = MakeMainParts();
    for (auto& part : fParts) {
        const char* label = part->TabLabel();
        if (label == nullptr)
            continue;
        BView* page = part->MakePage(this, fPageRect);
        if (page == nullptr)
            continue;
        fTab = new BTab();
        fTabView->AddTab(page, fTab);
        fTab->SetLabel(label);
        // CardOfTableSelection reads its text view through this pointer, so one of the parts has
        // to supply a FormTView page.
        if (FormTView* table = dynamic_cast<FormTView*>(page))
            fTableView = table;
        // The index counts the tabs really added, not the parts: if the second of three parts has
        // no label, the third part is told 1.
        part->PageAdded(this, fTabView->CountTabs() - 1);
    }

    fBackB->AddChild(fTabView);
    fTabView->SetHighColor(17, 217, 17, 255);
    fBackA->AddChild(fBackB);
    AddChild(fBackA);
    AddChild(fInfoLine);

    if (IsNodeTypeOk(TheSettings().Getsetbackimage, "image/")) {
        if (BBitmap* picture = GetImage(TheSettings().Getsetbackimage)) {
            fBackA->SetViewBitmap(picture, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_TILE_BITMAP);
            delete picture;
        }
    }

    // No list is loaded yet, so the commands that need one start disabled and the sort menu starts
    // empty.
    MenuTrigger(false);
    UpdateEditMenu();

    // Both panels open in the folder where QuitRequested saves modified lists. No slash is put
    // between the two names, so the program folder has to end in one for _DATA to lie inside it.
    std::string data = std::string(ProgramFolder()) + "_DATA";
    entry_ref dataRef(data.c_str());
    BMessenger self(this);
    fOpenPanel = new BFilePanel(B_OPEN_PANEL, &self, &dataRef, B_FILE_NODE, false,
                                new BMessage(kMsgOpenFile), nullptr, false, true);
    fOpenPanel->SetButtonLabel(B_CANCEL_BUTTON, "Quatsch");
    // The panel is not modal: the user can select or close lists while it is open, which is why
    // fSavingList and fSavingClosed remember what it was opened for.
    fSavePanel = new BFilePanel(B_SAVE_PANEL, &self, &dataRef, B_FILE_NODE, false,
                                new BMessage(kMsgSaveAs), nullptr, false, true);

    ToInfoLine(" ready ");
    Sync();
}

VyDbWindow::~VyDbWindow()
{
    // The lists go with the window; their users are told first.
    while (fListView->CountItems() > 0) {
        // Taking the last row each time keeps the remaining indexes unchanged, and the loop ends
        // when the column is empty.
        BSTList* item = static_cast<BSTList*>(fListView->RemoveItem(fListView->CountItems() - 1));
        if (item == nullptr)
            break;
        TheWorkspace().CloseList(item->fList);
        delete item;
    }
    // After a successful QuitRequested both panels are already deleted and set to null, and
    // deleting null does nothing.
    delete fOpenPanel;
    delete fSavePanel;
}

ListHead* VyDbWindow::CurrentList() const
{
    return TheWorkspace().liste();
}

ListHead* VyDbWindow::FindLoaded(const char* name) const
{
    return TheWorkspace().FindLoaded(name);
}

// Takes a finished list into the window and makes it current. The workspace must know the list
// before its row is selected, since the selection message leads to SelectList, which sets the
// current list and informs the parts; that is why they are not told here.
void VyDbWindow::AddLoadedList(ListHead* list)
{
    if (list == nullptr)
        return;
    // A list enters with a report of its own, before its pages look for it.
    EnsureReportOfList(list);
    TheWorkspace().AddList(list);
    TheWorkspace().SetCurrent(list);
    fListView->AddItem(new BSTList(list->DFName, list));
    fListView->Select(fListView->CountItems() - 1);
    fListView->Invalidate();
}

// Copies the list's present name to its row. A list without a row is passed over.
void VyDbWindow::ListRenamed(ListHead* list)
{
    int32 index = ItemOfList(list);
    if (index < 0)
        return;
    static_cast<BSTList*>(fListView->ItemAt(index))->SetNewText(list->DFName);
    fListView->InvalidateItem(index);
}

uint32 VyDbWindow::CardOfTableSelection(ListHead* list)
{
    return CardOfSelectedLine(list, fTableView->TextView());
}

void VyDbWindow::SetFocusTab(int32 index)
{
    fTabView->SetFocusTab(index, true);
}

// Finds the row by the list's address rather than its name, and gives -1 when no row holds it;
// callers test for that before they touch the row.
int32 VyDbWindow::ItemOfList(const ListHead* list) const
{
    for (int32 i = 0; i < fListView->CountItems(); i++)
        if (static_cast<BSTList*>(fListView->ItemAt(i))->fList == list)
            return i;
    return -1;
}

// Switches the commands that need a list and rebuilds the sort menu in the same step. Call it
// whenever the current list or its fields may have changed, not just when the enabled state does.
void VyDbWindow::MenuTrigger(bool on)
{
    const uint32 commands[] = {kMsgSave,         kMsgClose,  kMsgSingleEdit,
                               kMsgDeleteEquals, kMsgOutWin, kMsgVersions};
    for (uint32 command : commands)
        if (BMenuItem* item = fMenuBar->FindItem(command))
            item->SetEnabled(on);
    FillSortMenu(on ? CurrentList() : nullptr);
}

// Rebuilds the menu from nothing, so captions of the list shown before cannot remain. Without a
// list, or with a list of no fields, it ends up empty and disabled.
void VyDbWindow::FillSortMenu(ListHead* current)
{
    while (fSortMenu->CountItems() > 0)
        delete fSortMenu->RemoveItem(fSortMenu->CountItems() - 1);
    const int32 count = current != nullptr ? current->AnzCells : 0;
    if (count > 0) {
        // The captions come from the file the list was loaded from and are then completed to the
        // field count, because the loop below indexes one caption for each field.
        std::vector<std::string> captions = ReadFieldCaptions(current->loadedFrom, count);
        CompleteFieldCaptions(&captions, count);
        for (int32 i = 0; i < count; i++) {
            BMessage* sort = new BMessage(kMsgSortBy);
            // The field number travels in the item's own message; Dispatch reads it back and
            // passes it to SortBy.
            sort->AddInt32("field", i);
            fSortMenu->AddItem(new BMenuItem(captions[size_t(i)].c_str(), sort));
        }
        // The target set in the constructor reached just the items that existed then, so freshly
        // made ones need it again.
        fSortMenu->SetTargetForItems(this);
    }
    fSortMenu->SetEnabled(count > 0);
}

// Sorts through the list's history when it has one, so that the step can be undone, and directly
// otherwise. Parts and menus are refreshed after a successful sort; on failure the info line says
// so and nothing else is touched.
void VyDbWindow::SortBy(ListHead* current, int32 field)
{
    // Fields count from 0: with AnzCells 5, fields 0 to 4 pass and 5 is refused. The number comes
    // from a message, so it is checked against the list as it is now.
    if (field < 0 || field >= current->AnzCells)
        return;
    // Stable, by the field's bytes; Undo takes the order back.
    ListHistory* history = TheWorkspace().History(current);
    const bool sorted = history != nullptr ? history->Sort({field}, kSortBytes, false)
                                           : SortList(current, {field}, kSortBytes, false);
    if (!sorted) {
        ToInfoLine(" Not sorted: not enough memory");
        return;
    }
    for (auto& part : fParts)
        part->ListChanged(this, current);
    MenuTrigger(true);
    std::vector<std::string> captions = ReadFieldCaptions(current->loadedFrom, current->AnzCells);
    CompleteFieldCaptions(&captions, current->AnzCells);
    char text[128];
    // The caption is cut at 100 bytes, which keeps the closing quote: 12 bytes before it, 100 of
    // caption and 1 after make 113, within the 128 of the buffer.
    snprintf(text, sizeof(text), " Sorted by '%.100s'", captions[size_t(field)].c_str());
    ToInfoLine(text);
}

void VyDbWindow::FrameMoved(BPoint origin)
{
    Lock();
    TheSettings().GetsetWIN_X = origin.x;
    TheSettings().GetsetWIN_Y = origin.y;
    Unlock();
}

void VyDbWindow::FrameResized(float width, float height)
{
    Lock();
    TheSettings().GetsetWIN_W = width;
    TheSettings().GetsetWIN_H = height;
    DiagPrintf("'%d'|'%d'  '%.2lf' '%.2lf'\n", int(fTabView->CountTabs() - 1),
               int(fTabView->Selection()), double(width), double(height));
    // Starts at -1 to print the selected page first, then goes through the tabs by index; with
    // three tabs there are up to four lines, and the selected page appears twice.
    for (int32 i = -1; i < fTabView->CountTabs(); i++) {
        BTab* tab = fTabView->TabAt(i < 0 ? fTabView->Selection() : i);
        if (tab == nullptr || tab->View() == nullptr)
            continue;
        BRect b = tab->View()->Bounds();
        DiagPrintf("'%.2lf' '%.2lf' '%.2lf' '%.2lf'\n", double(b.left), double(b.top),
                   double(b.right), double(b.bottom));
    }
    Unlock();
}

// Sends the text as a kMsgInfoText message, which Dispatch hands to the info line, instead of
// writing to the view directly.
void VyDbWindow::ToInfoLine(const char* text)
{
    MsgToWin(kMsgInfoText, text, this);
}

// Adds the card and tag counts of the current list: "Found" with 12 cards, 3 of them tagged,
// becomes "  Found [N:12][Taged:3]". Without a current list nothing is shown, and a null text
// counts as empty.
void VyDbWindow::ToInfoLineB(const char* text)
{
    ListHead* current = CurrentList();
    if (current == nullptr)
        return;
    char buffer[256];
    Lock();
    snprintf(buffer, sizeof(buffer), "  %s [N:%lu][Taged:%ld]", text != nullptr ? text : "",
             static_cast<unsigned long>(current->anzahl), static_cast<long>(TaggerAnzahl(current)));
    Unlock();
    ToInfoLine(buffer);
}

void VyDbWindow::RefsReceived(BMessage* message)
{
    if (message->HasRef("refs"))
        DiagPrintf("WIN-RR->OPENING File\n");
}

// Reads a file into a fresh list and hands it to AddLoadedList only when the whole read succeeded.
// Lost attributes or dropped tags do not stop the loading: the list is already in the window when
// the user is told, and both notices can appear for one file.
void VyDbWindow::Load_Dravo(BPath path)
{
    const char* full = path.Path();
    if (full == nullptr)
        return;
    const char* leaf = path.Leaf() != nullptr ? path.Leaf() : "";
    // Loaded lists are looked up by the file's last name alone, so a file of the same name from
    // another folder is refused as well.
    if (FindLoaded(leaf) != nullptr) {
        ToInfoLine("soon in list..");
        return;
    }
    ListHead* list = ListCreate();
    if (list == nullptr)
        return;
    ListFileProblem problem;
    int result = OpenFileInList(list, full, 0, &problem);
    if (result != 1) {
        // A file read in part or not at all must not become a list that
        // could be saved over it.
        ListDelAll(list);
        // The fixed words and the name cut at 40 bytes take at most 57 bytes, so the 64 added here
        // leave the problem text uncut.
        char text[sizeof(problem.text) + 64];
        snprintf(text, sizeof(text), " not loaded: '%.40s': %s", leaf, problem.text);
        ToInfoLine(text);
        return;
    }
    AddLoadedList(list);
    NoteRecent(full);
    ToInfoLine(" ...2beCont..");
    if (DataFileAttributesLost(full)) {
        char text[B_PATH_NAME_LENGTH + 160];
        snprintf(text, sizeof(text), " '%.40s': its type and layout are lost", leaf);
        ToInfoLine(text);
        snprintf(text, sizeof(text),
                 "The type and layout beside '%s' belong to another version of it:\n"
                 "the list is shown without them.",
                 full);
        DoAlert(text);
    }
    if (problem.tagsDropped) {
        char text[B_PATH_NAME_LENGTH + 160];
        snprintf(text, sizeof(text), " '%.40s': its tags are lost", leaf);
        ToInfoLine(text);
        snprintf(text, sizeof(text),
                 "The tags kept with '%s' were set on other cards\n"
                 "(another program changed it): the list is shown untagged.",
                 full);
        DoAlert(text);
    }
}

void VyDbWindow::Import_Other(BPath path)
{
    Load_Dravo(path);
}

// The first part that accepts the file ends the search; if none does, nothing happens.
void VyDbWindow::Import_DBase(BPath path)
{
    for (auto& part : fParts)
        if (part->ImportDBase(this, path))
            return;
}

// Tells three kinds of drop apart, in this order: a colour that cannot be read, a new colour, and
// a file. A drop that is none of these is ignored.
void VyDbWindow::HandleDrop(BMessage* message)
{
    bool unreadable = false;
    if (message->FindBool(B_UNREADABLE_COLOR_FIELD, &unreadable) == B_OK && unreadable) {
        ToInfoLine(" Drop: the colour could not be read; nothing changed");
        return;
    }
    // A result equal to the present background counts as no colour at all, and the message is then
    // searched for a file.
    rgb_color c = HasMsgColor(message, TheSettings().Getsetbackcolor);
    if (c != TheSettings().Getsetbackcolor) {
        fListView->SetViewColor(c);
        fListView->SetLowColor(c);
        // A picture would cover the new colour, so it is removed from the list column.
        fListView->ClearViewBitmap();
        fListView->Invalidate();
        ToInfoLine(".. Coloring..");
        for (auto& part : fParts)
            part->ColorDropped(this, message);
        fInfoLine->SetDefsColors(c);
        // Stored last: while the parts handle the drop, the setting still holds the old colour.
        TheSettings().Getsetbackcolor = c;
        return;
    }
    entry_ref ref;
    if (message->FindRef("refs", &ref) != B_OK)
        return;
    // A link is not followed here, so the path is that of the dropped entry itself; the
    // kMsgOpenFile case follows it when the file is opened.
    BEntry entry(&ref, false);
    BPath path;
    if (entry.GetPath(&path) != B_OK || path.Path() == nullptr)
        return;
    if (IsNodeTypeOk(path.Path(), "image/")) {
        // The picture lasts for this run: the setting keeps its own.
        char kept[sizeof(TheSettings().Getsetbackimage)];
        // The setting is copied before GetImage and written back after it, so whatever that call
        // leaves there does not outlast the drop.
        BoundedCopy(kept, TheSettings().Getsetbackimage);
        BBitmap* picture = GetImage(path.Path());
        BoundedCopy(TheSettings().Getsetbackimage, kept);
        if (picture != nullptr) {
            fBackA->SetViewBitmap(picture, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_TILE_BITMAP);
            delete picture;
            fBackA->Invalidate();
        } else {
            ToInfoLine(" Drop: the picture could not be read; nothing changed");
        }
    } else {
        // A data file loads; any other file is offered to the importer.
        BMessage open(kMsgOpenFile);
        // The drop takes the same way as a choice in the open panel. No "import" flag is added, so
        // Dispatch passes the path to OpenOrOffer.
        open.AddRef("refs", &ref);
        PostMessage(&open);
    }
}

// Makes the selected row's list current and tells each part, with null if there is no current
// list. The row is taken from the view's selection, not from the index in the message, because the
// lines before may just have changed the selection.
void VyDbWindow::SelectList(BMessage* message)
{
    int32 index = 0;
    if (message->FindInt32("index", &index) != B_OK)
        return;
    // A negative index means that the selection was cleared. The first row is selected again, so
    // that a list stays chosen as long as there are rows.
    if (index < 0 && fListView->CountItems() > 0)
        fListView->Select(0);
    for (int32 i = 0; i < fListView->CountItems(); i++) {
        if (!fListView->IsItemSelected(i))
            continue;
        ListHead* list = static_cast<BSTList*>(fListView->ItemAt(i))->fList;
        TheWorkspace().SetCurrent(list);
        // Points the list at this window's info line; each place that makes a list current sets
        // this along with it.
        list->statusView = fInfoLine;
    }
    fListView->Invalidate();
    ListHead* current = CurrentList();
    for (auto& part : fParts)
        part->CurrentListChanged(this, current);
    MenuTrigger(current != nullptr);
}

void VyDbWindow::NewList()
{
    ListHead* list = ListCreate();
    if (list == nullptr)
        return;
    if (!InitNewList(list, "NoName")) {
        // The list is not in the workspace yet, so it is freed directly instead of being closed
        // there.
        ListDelAll(list);
        return;
    }
    AddLoadedList(list);
}

// Closes the current list, after a warning if it has unsaved changes, and makes the first
// remaining row current. The parts are told last, when row, workspace and selection already agree.
void VyDbWindow::CloseList()
{
    Workspace& space = TheWorkspace();
    ListHead* list = space.liste();
    // Every window on the list lets go of it before it is closed; what
    // they write back counts as a change in the warning.
    space.ListGoing(list);
    if (list->ismodify) {
        // The warning stays, with a way out: " Outch " closes without
        // saving (Undo brings the list back), Enter and Escape cancel.
        BAlert* alert = new BAlert("#E1401 Alert", "Losing Changing's - NoSaving List!", " Outch ",
                                   "Save\xe2\x80\xa6", "Cancel", B_WIDTH_AS_USUAL, B_STOP_ALERT);
        // The result is the button's position: 0 closes without saving, 1 saves, and whatever else
        // comes back keeps the list open.
        const int32 choice = alert->Go();
        if (choice == 1) {
            // Opens the save panel and gives up this close; once the list is saved, the user has
            // to choose Close again.
            PostMessage(kMsgSave);
            return;
        }
        if (choice != 0)
            return;
    }
    int32 index = ItemOfList(list);
    if (fSavingList == list) {
        fSavingList = nullptr;
        // A null fSavingList alone would make SaveUnderName fall back to the current list and
        // write a different list under the chosen name. This flag makes it refuse instead.
        fSavingClosed = true;
    }
    if (index >= 0)
        delete fListView->RemoveItem(index);
    // Unlike the CloseList used in the destructor, this keeps the list in the workspace, where
    // ReopenClosed can fetch it for Undo.
    space.CloseListKept(list);
    ListHead* current = nullptr;
    if (fListView->CountItems() > 0) {
        current = static_cast<BSTList*>(fListView->ItemAt(0))->fList;
        // Set at once, without waiting for the selection message, because the parts and the menus
        // are updated a few lines below.
        space.SetCurrent(current);
        current->statusView = fInfoLine;
        fListView->Select(0);
    }
    fListView->Invalidate();
    for (auto& part : fParts)
        part->ListClosed(this, current);
    MenuTrigger(current != nullptr);
}

void VyDbWindow::SaveUnderName(BMessage* message)
{
    entry_ref directory;
    if (message->FindRef("directory", &directory) != B_OK)
        return;
    const char* name = nullptr;
    if (message->FindString("name", &name) != B_OK || name == nullptr) {
        DoAlert("Not Saved!");
        return;
    }
    std::string path = directory.Path();
    // The separator is added only where it is needed: "/data" and "/data/" both lead to
    // "/data/name".
    if (path.empty() || path.back() != '/')
        path += "/";
    path += name;
    if (!IsPlainListName(name)) {
        DoAlert(
            ("Not Saved!\n\t'" + std::string(name) + "': the name is no usable file name").c_str());
        return;
    }
    // The list the panel was opened for, though another may be current now.
    if (fSavingClosed) {
        DoAlert("Not Saved!\n\tthe list was closed meanwhile");
        return;
    }
    // The fallback is for a save message with no list remembered from the panel. There is a
    // current list then, since Dispatch gets here only with one.
    SaveAndTell(fSavingList != nullptr ? fSavingList : CurrentList(), path);
}

// Saves the list and reports the outcome: a file kept on purpose gives just a line of text, a
// failure gives an alert with the reason. Only a real save enters the recent files and returns
// true.
bool VyDbWindow::SaveAndTell(ListHead* list, const std::string& path)
{
    std::string reason;
    AskReplace ask;
    switch (SaveList(list, path.c_str(), ask, &reason)) {
    case kListSaved:
        break;
    case kListKept:
        ToInfoLine(" not saved: the file is kept");
        return false;
    case kListNotSaved:
        DoAlert(("Not Saved!\n\t'" + path + "': " + reason).c_str());
        return false;
    }
    NoteRecent(path.c_str());
    fListView->Invalidate();
    InvalidatePages();
    return true;
}

void VyDbWindow::InvalidatePages()
{
    for (int32 i = 0; i < fTabView->CountTabs(); i++)
        if (BView* page = fTabView->TabAt(i)->View())
            page->Invalidate();
}

void VyDbWindow::WindowActivated(bool active)
{
    // A card editor may have changed the list meanwhile.
    if (active)
        UpdateEditMenu();
}

// Names what Undo and Redo would do next, choosing between the current list's history and the last
// closed list. Undo() and Redo() make the same comparisons before they act; change them together,
// or the menu would announce one step and another would be taken.
void VyDbWindow::UpdateEditMenu()
{
    Workspace& space = TheWorkspace();
    ListHistory* history = space.History(space.liste());
    const char* undo = nullptr;
    const char* redo = nullptr;
    // The larger stamp is the later step, and it is undone first. With a change at 5 and a Close
    // at 7 the item reads "Undo Close"; with the change at 9 it names the change. If both are 0,
    // nothing can be undone.
    if (history != nullptr && history->UndoStamp() > space.ClosedStamp())
        undo = history->UndoName();
    else if (space.ClosedStamp() != 0)
        undo = "Close";
    const uint64 reopened = space.ReopenedStamp();
    // Redo goes the other way, smaller stamp first: a change at 4 is offered before a Close at 6.
    // Zero means that there is nothing to redo on that side.
    if (history != nullptr && history->RedoStamp() != 0 &&
        (reopened == 0 || history->RedoStamp() < reopened))
        redo = history->RedoName();
    else if (reopened != 0)
        redo = "Close";
    // Every message ends here: the items change only when their text does.
    auto show = [](BMenuItem* item, const char* verb, const char* what) {
        // A step called "Close" gives "Undo Close"; without a step the bare verb remains and the
        // item is disabled.
        const std::string label = what != nullptr ? std::string(verb) + " " + what : verb;
        if (label != item->Label())
            item->SetLabel(label.c_str());
        if (item->IsEnabled() != (what != nullptr))
            item->SetEnabled(what != nullptr);
    };
    show(fUndoItem, "Undo", undo);
    show(fRedoItem, "Redo", redo);
}

// Brings the window up to date after a history step or a restored version. Name and fields are
// refreshed along with the cards, so that row and sort menu match the list's content again.
void VyDbWindow::ListChangedByHistory(ListHead* list)
{
    ListRenamed(list);
    fListView->Invalidate();
    for (auto& part : fParts)
        part->ListChanged(this, CurrentList());
    MenuTrigger(CurrentList() != nullptr);
}

void VyDbWindow::Said(const std::string& text)
{
    // In the info line, and in the diagnostics for whoever follows them.
    DiagPrintf("%s\n", text.c_str());
    ToInfoLine(text.c_str());
}

// Takes back the later of two things: the last change to the current list or the last Close. A
// reopened list gets a new row, because its old one was deleted when it was closed.
void VyDbWindow::Undo()
{
    Workspace& space = TheWorkspace();
    ListHead* current = space.liste();
    // Windows on the list write back what they hold first (itself a change
    // to take back) and let go: their cards are about to change.
    if (current != nullptr)
        space.ListGoing(current);
    // Fetched after the windows have let go, so that a change they have just written back is
    // already in the stamps compared below and is the one undone.
    ListHistory* history = space.History(current);
    if (history != nullptr && history->UndoStamp() > space.ClosedStamp()) {
        // Copied before the step is taken, because afterwards the history names the next older
        // step.
        const std::string name = history->UndoName();
        if (history->Undo())
            Said(" Undone: " + name);
        ListChangedByHistory(current);
        return;
    }
    if (space.ClosedStamp() == 0)
        return;
    ListHead* list = space.ReopenClosed();
    if (list == nullptr) {
        ToInfoLine(" Undo Close: a list of that name is loaded");
        return;
    }
    list->statusView = fInfoLine;
    space.SetCurrent(list);
    fListView->AddItem(new BSTList(list->DFName, list));
    // The parts are not told directly on this path; the selection message does it through
    // SelectList.
    fListView->Select(fListView->CountItems() - 1);
    fListView->Invalidate();
    Said(" Undone: Close");
}

// Repeats the earlier of two undone things: a change to the current list or a Close. Repeating a
// Close goes through the same steps as CloseList, but without the warning about unsaved changes.
void VyDbWindow::Redo()
{
    Workspace& space = TheWorkspace();
    ListHead* current = space.liste();
    // Windows on the list write back what they hold first (itself a change
    // to take back) and let go: their cards are about to change.
    if (current != nullptr)
        space.ListGoing(current);
    ListHistory* history = space.History(current);
    const uint64 reopened = space.ReopenedStamp();
    if (history != nullptr && history->RedoStamp() != 0 &&
        (reopened == 0 || history->RedoStamp() < reopened)) {
        const std::string name = history->RedoName();
        if (history->Redo())
            Said(" Redone: " + name);
        ListChangedByHistory(current);
        return;
    }
    if (reopened == 0)
        return;
    // Redo of a Close: the list it brought back goes again, as it did.
    ListHead* list = space.CloseReopened();
    if (list == nullptr)
        return;
    if (fSavingList == list) {
        fSavingList = nullptr;
        // As in CloseList: a save panel still open for this list must not save another one in its
        // place.
        fSavingClosed = true;
    }
    const int32 index = ItemOfList(list);
    if (index >= 0)
        delete fListView->RemoveItem(index);
    ListHead* next = nullptr;
    if (fListView->CountItems() > 0) {
        next = static_cast<BSTList*>(fListView->ItemAt(0))->fList;
        space.SetCurrent(next);
        next->statusView = fInfoLine;
        fListView->Select(0);
    } else {
        // With no row left the workspace must not go on naming the list that has just been closed.
        space.SetCurrent(nullptr);
    }
    fListView->Invalidate();
    for (auto& part : fParts)
        part->ListClosed(this, next);
    MenuTrigger(next != nullptr);
    Said(" Redone: Close");
}

namespace {

// The file whose versions stand for the list: the one it was read from or
// saved to, else the one it is saved to at quit.
std::string FileOfList(const ListHead* list)
{
    if (list->loadedFrom[0] != '\0')
        return list->loadedFrom;
    return std::string(ProgramFolder()) + "_DATA/" + list->DFName;
}

} // namespace

// Serves two uses of one message: with a "version" number it restores that version at once,
// without one it shows the kept versions in a pop-up menu and restores the one picked.
void VyDbWindow::EarlierVersions(BMessage* message)
{
    ListHead* list = CurrentList();
    int32 number = 0;
    if (message->FindInt32("version", &number) == B_OK) {
        RestoreVersionOf(list, number);
        return;
    }
    const std::string path = FileOfList(list);
    const std::vector<FileVersion> versions = ListVersions(path.c_str());
    if (versions.empty()) {
        ToInfoLine(" Earlier versions: none kept of this list's file");
        return;
    }
    BPopUpMenu* menu = new BPopUpMenu("versions", false, false);
    for (size_t i = 0; i < versions.size(); i++) {
        char when[40];
        struct tm local;
        localtime_r(&versions[i].time, &local);
        strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S", &local);
        char label[160];
        snprintf(label, sizeof(label), "%d:  %s   %lu cards   %lld bytes", int(i + 1), when,
                 static_cast<unsigned long>(versions[i].cards),
                 static_cast<long long>(versions[i].size));
        BMessage* choose = new BMessage(kMsgVersions);
        // Versions are numbered from 1, so 0 can stand for no choice: the first entry, index 0,
        // carries 1.
        choose->AddInt32("version", int32(i + 1));
        menu->AddItem(new BMenuItem(label, choose));
    }
    BPoint where = fMenuBar->ConvertToScreen(BPoint(90, 16));
    // Waits for the user and returns the chosen item without sending its message, so the number is
    // read from the item here.
    BMenuItem* chosen = menu->Go(where, false, true);
    int32 picked = 0;
    if (chosen != nullptr && chosen->Message() != nullptr)
        chosen->Message()->FindInt32("version", &picked);
    // The menu owns its items, so the number has to be read out before this.
    delete menu;
    if (picked > 0)
        RestoreVersionOf(list, picked);
}

// Puts an earlier version back as the list's file, reads that file into a separate list and then
// replaces the shown content as one history step. If a step fails, the shown cards stay as they
// are, though the file may already have been exchanged, as the second alert says.
void VyDbWindow::RestoreVersionOf(ListHead* list, int32 number)
{
    if (list == nullptr || !TheWorkspace().IsLoaded(list))
        return;
    // Windows on the list write back first: that too is kept, in the list.
    TheWorkspace().ListGoing(list);
    const std::string path = FileOfList(list);
    std::string reason;
    bool restored = RestoreVersion(path.c_str(), size_t(number), &reason);
    // This tests whether the reason begins with these words, the sign that the present file could
    // not be kept. The wording is tied to RestoreVersion: if it changes there, the question below
    // is no longer asked.
    if (!restored && reason.rfind("the file now in place", 0) == 0) {
        AskReplace ask;
        const std::string text = "The file now in place could not be kept as a version:\n\t" +
                                 reason + "\nPut the earlier version back all the same?";
        // Only after the user agrees is the restore tried again, this time with false as its last
        // argument.
        if (ask.Replace(text.c_str()))
            restored = RestoreVersion(path.c_str(), size_t(number), &reason, false);
        else
            reason = "the file now in place is kept";
    }
    if (!restored) {
        DoAlert(("Not restored:\n\t" + reason).c_str());
        return;
    }
    // Reading into a list of its own keeps a failed or partial read away from the cards on screen.
    ListHead* loaded = ListCreate();
    ListFileProblem problem;
    if (loaded == nullptr || LoadFileInList(loaded, path.c_str(), &problem) != 1) {
        if (loaded != nullptr)
            ListDelAll(loaded);
        DoAlert(("The version is back in '" + path + "', but could not be read:\n\t" + problem.text)
                    .c_str());
        return;
    }
    ListHistory* history = TheWorkspace().History(list);
    if (history == nullptr) {
        // Without a history there is nothing to hand the new list to, so it is freed here.
        ListDelAll(loaded);
        return;
    }
    history->ReplaceContent(loaded, "Restore Version");
    // The list stands for its file as it is now.
    ListAcceptChangedFile(list, path.c_str());
    char text[80];
    snprintf(text, sizeof(text), " Restored version %d: %lu cards", int(number),
             static_cast<unsigned long>(list->anzahl));
    ListChangedByHistory(list);
    Said(text);
}

// Dispatch returns from many places; refreshing the Edit menu here covers them all, whichever
// branch handled the message.
void VyDbWindow::MessageReceived(BMessage* message)
{
    Dispatch(message);
    UpdateEditMenu();
}

// Sends a message to the first taker. A case that needs a list belongs in the second table, where
// current is not null; a part sees a message only if no case above it has returned.
void VyDbWindow::Dispatch(BMessage* message)
{
    // First table: whether or not a list is loaded.
    if (DesktopMessage(message))
        return;
    switch (message->what) {
    case kMsgUndo:
        Undo();
        return;
    case kMsgRedo:
        Redo();
        return;
    case B_SIMPLE_DATA:
    case B_PASTE:
        HandleDrop(message);
        return;
    case kMsgInfoText:
        fInfoLine->MessageReceived(message);
        return;
    case kMsgListSelected:
        SelectList(message);
        return;
    case kMsgQuit:
        if (be_app != nullptr)
            be_app->PostMessage(B_QUIT_REQUESTED);
        else
            PostMessage(B_QUIT_REQUESTED);
        return;
    case kMsgNew:
        NewList();
        return;
    case kMsgOpen:
        if (fOpenPanel != nullptr)
            fOpenPanel->Show();
        return;
    case kMsgOpenFile: {
        entry_ref ref;
        if (message->FindRef("refs", &ref) != B_OK)
            return;
        BEntry entry(&ref, true);
        BPath path;
        bool import = false;
        message->FindBool("import", &import);
        // With the "import" flag the file is loaded directly; without it OpenOrOffer decides what
        // becomes of it.
        if (entry.GetPath(&path) == B_OK)
            import ? Load_Dravo(path) : OpenOrOffer(path);
        return;
    }
    case B_REFS_RECEIVED:
        RefsReceived(message);
        return;
    default:
        break;
    }
    for (auto& part : fParts)
        if (part->FirstTable(this, message))
            return;

    // Second table: only with a current list.
    ListHead* current = CurrentList();
    if (current == nullptr)
        return;
    current->statusView = fInfoLine;
    switch (message->what) {
    case kMsgDeleteEquals:
        // The hit count starts from zero for this run, before the search and before the parts are
        // told of the new count.
        current->treffer = 0;
        ToInfoLine(" CHCK_DUPL:");
        fInfoLine->ShowStatusBar();
        // Through the history the deletion can be undone; a list without one is searched directly.
        if (ListHistory* history = TheWorkspace().History(current))
            history->DeleteEquals();
        else
            ListChkDupl(current);
        fInfoLine->HideStatusBar();
        for (auto& part : fParts)
            part->CountChanged(this, current);
        return;
    case kMsgSortBy: {
        int32 field = -1;
        if (message->FindInt32("field", &field) == B_OK)
            SortBy(current, field);
        return;
    }
    case kMsgListDump:
        ToInfoLine(" PRNT_SEL  n/a");
        ListShow(current);
        return;
    case kMsgClose:
        CloseList();
        return;
    case kMsgSave:
        if (fSavePanel != nullptr) {
            // Remembered now because SaveUnderName runs later, when another list may be current.
            // Clearing the flag forgets a list closed during an earlier save.
            fSavingList = current;
            fSavingClosed = false;
            fSavePanel->SetSaveText(current->DFName);
            fSavePanel->Show();
        }
        return;
    case kMsgSaveAs:
        SaveUnderName(message);
        return;
    case kMsgVersions:
        EarlierVersions(message);
        return;
    default:
        break;
    }
    for (auto& part : fParts) {
        if (part->SecondTable(this, current, message)) {
            // The part that handled the switch is told too, along with all the others.
            if (message->what == kMsgCaseSwitch)
                for (auto& other : fParts)
                    other->CaseChanged(this, current);
            return;
        }
    }
}

// Saves each modified list that has cards and lets the window close only if none failed. Failures
// are collected and shown in one alert, so one bad file does not keep the remaining lists from
// being saved.
bool VyDbWindow::QuitRequested()
{
    // The windows on the lists write back what they hold and let go first.
    for (int32 i = 0; i < fListView->CountItems(); i++)
        TheWorkspace().ListGoing(static_cast<BSTList*>(fListView->ItemAt(i))->fList);

    std::string failures;
    std::set<std::string> saved;
    AskReplace ask;
    for (int32 i = 0; i < fListView->CountItems(); i++) {
        ListHead* list = static_cast<BSTList*>(fListView->ItemAt(i))->fList;
        if (!list->ismodify) {
            DiagPrintf(" NoModyfied:'%s'\n", list->DFName);
            continue;
        }
        DiagPrintf("   Modyfied:'%s'\n", list->DFName);
        // An empty list writes nothing and loses nothing: the file stays.
        if (list->anzahl == 0)
            continue;
        std::string reason;
        // At quit a list goes to _DATA under its own name, whatever file it was read from.
        const std::string path = std::string(ProgramFolder()) + "_DATA/" + list->DFName;
        // Two lists of one name share this path: of two modified lists called "NoName" the first
        // is saved and the second is reported, since it would replace the file just written.
        if (saved.count(list->DFName) != 0) {
            reason = "another list of this name was saved just now";
        } else if (SaveList(list, path.c_str(), ask, &reason) == kListSaved) {
            saved.insert(list->DFName);
            continue;
        }
        failures += "\n\t'" + std::string(list->DFName) + "': " + reason;
    }
    if (!failures.empty()) {
        // Nothing is lost: the window stays with its lists, still modified.
        std::string text = "Not saved, the program goes on:" + failures +
                           "\nSave these lists with \"Save...\", then quit again.";
        DoAlert(text.c_str());
        fListView->Invalidate();
        InvalidatePages();
        return false;
    }

    delete fOpenPanel;
    // Set to null because the destructor deletes both panels again, and because the Open and Save
    // commands test for null.
    fOpenPanel = nullptr;
    delete fSavePanel;
    fSavePanel = nullptr;
    if (be_app != nullptr)
        be_app->PostMessage(B_QUIT_REQUESTED);
    return true;
}
