/*
 * Builds the editor window, ties it to its list through the workspace and turns messages into
 * moves, edits and changes of look. The constructor lays out the views, prepares and fills the
 * cells, and shows the window last. MessageReceived tries cell drags, dropped colours and
 * pictures, the pop-up's options and then the four buttons; where refresh stays set, the cells are
 * loaded again for fCardIndex. A move must save before it changes fCardIndex, because SaveShown
 * writes to the card at that index. Once ListGoing has cleared fList, the window only waits to
 * close.
 */
#include "ui/editor/SingleEdit.h"

#include <cstdio>

#include "app/Workspace.h"
#include "platform/app/Message.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/Box.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Path.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/ProgramFolder.h"
#include "store/Tagging.h"
#include "ui/MessageCodes.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/VyButA.h"
#include "ui/controls/VyVPop.h"
#include "ui/editor/private/SingleEditPrivate.h"
#include "ui/report/SelectorWin.h"

int32 SingleEdit::sOpenWindows = 0;

using namespace single_edit;

namespace {

std::vector<SingleEdit*>& OpenEditors()
{
    static std::vector<SingleEdit*> editors;
    return editors;
}

const char* const kOptionItems[] = {"Delete this", "Add as New", "Add new Field",
                                    "Drucken",     "Tag this",   nullptr};

// The values are places in kOptionItems counted from 1, as VyVPop numbers its entries: "Tag this"
// is fifth, hence 5. A new order must be made in both.
enum {
    kOptDelete = 1,
    kOptAddNew = 2,
    kOptAddField = 3,
    kOptPrint = 4,
    kOptTag = 5,
};

} // namespace

SingleEdit::SingleEdit(BRect frame, const char* title, ListHead* list, unsigned long index)
    : BWindow(frame, title, B_DOCUMENT_WINDOW, 0, B_CURRENT_WORKSPACE), fList(list),
      fHasPicture(false), fFrame(frame), fMainView(nullptr), fBottomBar(nullptr),
      fCellArea(nullptr), fCardIndex(uint32(index)), fCellCount(1), fCellAreaColor(kGrey217),
      fMaxRight(30), fMaxBottom(30), fFirst(nullptr), fLast(nullptr), fNext(nullptr),
      fPrev(nullptr), fCells{}, fOptions(nullptr), fInfoLine(nullptr), fBusyRefused(false),
      fLayoutWritten(false)
{
    sOpenWindows++;
    OpenEditors().push_back(this);
    fAttrName[0] = '\0';
    fContent[0] = '\0';
    if (fList != nullptr) {
        TheWorkspace().AddListUser(this);
        SetTitleAsIs(fList->DFName);

        // The layout lives on the data file, so it must exist.
        char path[B_PATH_NAME_LENGTH + 64];
        // snprintf returns the length the whole path needs, so a result of sizeof(path) or more
        // means it was cut; the node is then left unset.
        int n = snprintf(path, sizeof(path), "%s%s/%s", ProgramFolder(), "_DATA", fList->DFName);
        // A name that is no plain file name never leads the layout elsewhere.
        if (IsPlainListName(fList->DFName) && n > 0 && size_t(n) < sizeof(path)) {
            if (!IsNodeTypeOk(path, "text/x-dv_data"))
                SaveForLayout(path);
            fNode.SetTo(path);
        }
    }

    float W = Bounds().Width();
    float H = Bounds().Height();
    fMainView = new BView(BRect(0, 0, W + 300, H), "SViewA", B_FOLLOW_ALL, kViewFlags);
    // The bar starts 13 pixels above the bottom and the cell area ends one pixel higher: a height
    // of 370 gives 357 and 356.
    fBottomBar = new BBox(BRect(-1, H - 13, W + 300, H + 2), "SViewI",
                          B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, kViewFlags, B_NO_BORDER);
    fCellArea =
        new BBox(BRect(0, 0, W, H - 14), "SViewO", B_FOLLOW_ALL, kViewFlags, B_PLAIN_BORDER);
    fMainView->SetViewColor(kGrey217);
    fBottomBar->SetViewColor(kGrey217);
    fCellArea->SetViewColor(kGrey217);
    AddChild(fMainView);
    fMainView->AddChild(fBottomBar);
    fMainView->AddChild(fCellArea);

    BRect bar = fBottomBar->Bounds();
    float w = bar.right;
    float h = bar.bottom;
    fOptions =
        new VyVPop(BRect(0, 0, 60, h - 1), "OpMenu", "Optionen", kMsgCardOptions, kOptionItems);
    fOptions->SetFixFont(be_plain_font, 10);
    fOptions->SetViewColor(kGrey217);
    fBottomBar->AddChild(fOptions);

    struct ButtonRow
    {
        const char* label;
        const char* name;
        float left;
        uint32 command;
        VyButA** slot;
    };
    // The pop-up takes the first 60 pixels and four buttons of 50 follow, so the info line starts
    // at 260.
    const ButtonRow rows[] = {
        {"FIRST", "mbA", 60, kMsgCardFirst, &fFirst},
        {"PREV", "mbD", 110, kMsgCardPrev, &fPrev},
        {"NEXT", "mbC", 160, kMsgCardNext, &fNext},
        {"LAST", "mbB", 210, kMsgCardLast, &fLast},
    };
    for (const ButtonRow& row : rows) {
        auto* button = new VyButA(BRect(row.left, 0, row.left + 50, h - 1), row.name, row.label,
                                  false, row.command);
        button->SetFixFont(be_bold_font, 11, true);
        button->SetStyle(5, true, true);
        fBottomBar->AddChild(button);
        *row.slot = button;
    }

    fInfoLine = new InfoLine(BRect(260, 0, w, h - 1), "IL_S", "IL_S");
    fInfoLine->SetOptionals(false, TheSettings().Getsetbackcolor);
    fBottomBar->AddChild(fInfoLine);

    if (IsNodeTypeOk(TheSettings().Getsetbackimage, "image/")) {
        if (BBitmap* picture = GetImage(TheSettings().Getsetbackimage)) {
            fCellArea->SetViewBitmap(picture, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_TILE_BITMAP);
            delete picture;
        }
        fHasPicture = true;
        fCellAreaColor = kGrey217;
    } else {
        fCellAreaColor = TheSettings().Getsetbackcolor;
    }

    // FillLines writes into the cells and ends by showing the card number, so both the cells and
    // fInfoLine must exist before it.
    CallCells(fMainView);
    FillLines(fMainView, fList, fCardIndex);

    fMainView->SetViewColor(kGrey217);
    fBottomBar->SetViewColor(kGrey217);
    fCellArea->SetViewColor(fCellAreaColor);
    fCellArea->SetLowColor(fCellAreaColor);
    fCellArea->Invalidate();

    // The count already includes this window: the third one open, with a frame at 50, goes to 50 +
    // 75 = 125.
    MoveTo(frame.left + 25 * sOpenWindows, frame.top + 25 * sOpenWindows);
    // on the screen whole, its cells scrolled when they are more
    FitCells();
    // The first Show starts the message loop, so whatever the handlers use must be set up above.
    Show();
}

SingleEdit::~SingleEdit()
{
    sOpenWindows--;
    auto& open = OpenEditors();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    // This also runs after ListGoing has already removed the window, and for a window opened
    // without a list.
    TheWorkspace().RemoveListUser(this);
}

SingleEdit* SingleEdit::WindowAt(int32 i)
{
    auto& open = OpenEditors();
    return i >= 0 && size_t(i) < open.size() ? open[size_t(i)] : nullptr;
}

VyButA* SingleEdit::Button(int which) const
{
    VyButA* buttons[] = {fFirst, fPrev, fNext, fLast};
    return which >= 0 && which < 4 ? buttons[which] : nullptr;
}

bool SingleEdit::QuitRequested()
{
    SaveShown();
    WriteLayoutOnce();
    return true;
}

void SingleEdit::ListGoing(ListHead* list)
{
    if (list == nullptr || list != fList)
        return;
    // Saving needs fList, so the pointer is cleared only afterwards. The later QuitRequested calls
    // SaveShown again, which returns at once on the null list.
    SaveShown();
    WriteLayoutOnce();
    TheWorkspace().RemoveListUser(this);
    fList = nullptr;
    // Closed through the queue: this window may be inside a handler of
    // its own (an alert, a menu) right now.
    PostMessage(B_QUIT_REQUESTED);
}

// ---------------------------------------------------------------- messages

void SingleEdit::MessageReceived(BMessage* message)
{
    // handled stops the later stages from looking at the message. refresh loads the stored card
    // into the cells at the end, which overwrites unsaved typing, so branches that must keep the
    // typing clear it.
    bool handled = false;
    bool refresh = true;
    const uint32 what = message->what;

    if (what == kMsgCellDragged) {
        void* source = nullptr;
        if (message->FindPointer("sourceS", &source) == B_OK)
            CellDragged(static_cast<VyTextBox*>(source));
        return;
    }
    if (what == kMsgCellCaptionEdited) {
        DiagPrintf("SingleEdit::EDITAT\n");
        int32 nr = 0;
        message->FindInt32("ETB_NR", &nr);
        return;
    }
    if (what == kMsgCardFirst || what == kMsgCardLast || what == kMsgCardNext ||
        what == kMsgCardPrev) {
        fFirst->SetBValue(false);
        fPrev->SetBValue(false);
        fNext->SetBValue(false);
        fLast->SetBValue(false);
    }
    // The list has gone: the window is closing.
    if (fList == nullptr)
        return;

    // A drop changes the look only and keeps what was typed.
    rgb_color color = HasMsgColor(message, fCellAreaColor);
    // A colour equal to the present one is not counted as handled, so the message goes on to the
    // later stages.
    if (color != fCellAreaColor) {
        fCellArea->SetViewColor(color);
        fCellArea->SetLowColor(color);
        // The tiled picture would otherwise still cover the new colour.
        fCellArea->ClearViewBitmap();
        fCellArea->Invalidate();
        fCellAreaColor = color;
        handled = true;
        refresh = false;
    }
    entry_ref ref;
    if (!handled && message->FindRef("refs", &ref) == B_OK) {
        BPath path(&ref);
        if (path.InitCheck() == B_OK && IsNodeTypeOk(path.Path(), "image/")) {
            // The picture lasts for this window only, so the setting stays.
            char setting[sizeof(TheSettings().Getsetbackimage)];
            BoundedCopy(setting, TheSettings().Getsetbackimage);
            BBitmap* picture = GetImage(path.Path());
            BoundedCopy(TheSettings().Getsetbackimage, setting);
            fCellArea->SetViewColor(kGrey217);
            if (picture != nullptr) {
                fCellArea->SetViewBitmap(picture, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_TILE_BITMAP);
                delete picture;
            }
            fCellArea->Invalidate();
            handled = true;
            refresh = false;
        }
    }

    int32 option = 0;
    // The pop-up's messages are known by their CellNr field, not by their code.
    if (!handled && message->FindInt32("CellNr", &option) == B_OK) {
        DiagPrintf("Find CellNr...\n");
        // The options' changes go through the list's history (undo).
        ListHistory* history = TheWorkspace().History(fList);
        switch (option) {
        case kOptDelete:
            if (fCardIndex < fList->anzahl && history != nullptr)
                history->RemoveCard(fCardIndex);
            else if (fCardIndex < fList->anzahl)
                ListRemoveIndex(fList, fCardIndex);
            // The card before the deleted one is shown: removing index 4 leads to 3, while
            // removing index 0 stays at 0 and shows the next card. The index is unsigned, hence
            // the test before lowering it, and an empty list is checked before anzahl - 1 is used.
            if (fCardIndex > 0)
                fCardIndex--;
            if (fList->anzahl == 0)
                fCardIndex = 0;
            else if (fCardIndex > fList->anzahl - 1)
                fCardIndex = fList->anzahl - 1;
            break;
        case kOptAddNew:
            // The form becomes a new card, and the card it came from keeps its stored text, since
            // SaveShown is not called.
            if (IsNewCard() && fList != nullptr)
                fCardIndex = fList->anzahl - 1;
            break;
        case kOptAddField:
            // The new cell is empty: refilling would only throw the typing away.
            if (const int32 fields = fList->AnzCells; AddCell(fMainView) && history != nullptr)
                history->FieldCountChanged(fields);
            refresh = false;
            ShowCounter();
            break;
        case kOptPrint:
            SelectorWinInit(fList, fCardIndex, 0);
            refresh = false;
            break;
        case kOptTag:
            if (history != nullptr)
                history->TagCard(fCardIndex);
            else
                SetTag(fList, 1, fCardIndex, "");
            refresh = false;
            // The number's colour depends on the card's tag, so it is shown again without
            // reloading the cells.
            ShowCounter();
            break;
        default:
            break;
        }
        handled = true;
    }

    if (!handled) {
        switch (what) {
        case kMsgCardFirst:
            // At the first card nothing is saved or reloaded, so typed text stays in the cells.
            if (fCardIndex == 0) {
                refresh = false;
            } else {
                SaveShown();
                fCardIndex = 0;
            }
            break;
        case kMsgCardPrev:
            if (fCardIndex == 0) {
                refresh = false;
            } else {
                SaveShown();
                fCardIndex--;
            }
            break;
        case kMsgCardNext:
            // Adding to the index, rather than subtracting from the count, also covers an empty
            // list: 0 + 1 >= 0 stops the move. With 5 cards, index 4 stops too.
            if (fCardIndex + 1 >= fList->anzahl) {
                refresh = false;
            } else {
                SaveShown();
                fCardIndex++;
            }
            break;
        case kMsgCardLast:
            if (fList->anzahl == 0) {
                refresh = false;
            } else {
                SaveShown();
                // SaveShown can put up an alert, and the list may go while it is open.
                if (fList != nullptr)
                    fCardIndex = fList->anzahl - 1;
            }
            break;
        default:
            refresh = false;
            break;
        }
    }

    // After a save refused by a busy list, the ShowCounter call inside FillLines adds the notice
    // to the card number once and clears fBusyRefused.
    if (refresh && fList != nullptr)
        FillLines(fMainView, fList, fCardIndex);
}
