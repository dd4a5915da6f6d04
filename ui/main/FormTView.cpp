/*
 * Shows the cards of one list that match a pattern, one per line, and lets the text view read
 * those lines straight out of the list. A search clears the old lines, collects the matching nodes
 * in fShown, then watches the list's storage and hands fShown to the text view as its source of
 * lines. When the storage reports that card text is about to go, the text view takes a copy and
 * the nodes are dropped. Shown nodes and the watch belong together: nodes kept without a watch
 * could point at cards that are gone.
 */
#include "ui/main/FormTView.h"
#include "ui/MessageCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "app/Settings.h"
#include "platform/app/Message.h"
#include "platform/interface/Font.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "platform/interface/Window.h"
#include "platform/storage/Entry.h"
#include "platform/support/Diagnostics.h"
#include "store/FieldNames.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/ListStorage.h"
#include "store/Search.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/VyButA.h"
#include "ui/controls/VyVPop.h"

namespace {
const char* const kTagItems[] = {"Delete Tag", "Untag All", "Save Tag", "Tag Wildcard",
                                 "Tag All",    "Tag this",  nullptr};
} // namespace

FormTView::FormTView(BRect frame, const char* name, ListHead* list)
    : BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE | B_FRAME_EVENTS),
      fList(list)
{
    // CardsGoing reaches the text view through this pointer, so it is set before any list can be
    // shown.
    fShown.page = this;
    SetFont(be_bold_font, B_FONT_ALL);
    SetFontSize(12);
    fPageRect = Bounds();
    const float w = fPageRect.Width();
    const float h = fPageRect.Height();

    // The frame leaves room for the row of controls above and the scroll bar at the right. For a
    // page 500 wide and 300 high it runs from 7,29 to 477,292, which is 470 by 263, the same size
    // as the text rectangle below.
    fTextFrame = BRect(7, 29, w - 23, h - 8);
    fTextRect = BRect(0, 0, w - 30, h - 37);
    fTextView = new BTextView(fTextFrame, "TMTextView", fTextRect, B_FOLLOW_ALL,
                              B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE);
    fTextView->MakeEditable(true);
    fTextView->SetStylable(false);
    fTextView->SetWordWrap(false);
    fScrollView =
        new BScrollView("Tabelle", fTextView, B_FOLLOW_ALL, 0, false, true, B_FANCY_BORDER);

    fControlRect = BRect(5, 2, 50, 22);
    fCase = new VyButA(fControlRect, "TC", "a=a", false, kMsgCaseSwitch);
    fCase->SetAltText("a=A");
    fCase->SetFixFont(be_bold_font, 12, true);
    fCase->SetColors(TheSettings().Getsetbackcolor, ui_color(B_PANEL_BACKGROUND_COLOR));
    fCase->SetStyle(5, false, false);

    fControlRect = BRect(240, 2, 286, 22);
    fTagMenu = new VyVPop(fControlRect, "TaMenu", "Tag..", kMsgTagMenu, kTagItems);
    fTagMenu->SetViewColor(217, 217, 217);
    fTagMenu->SetFixFont(be_bold_font, 12);
    fTagMenu->SetResizeMode(B_FOLLOW_LEFT | B_FOLLOW_TOP);

    fControlRect = BRect(288, 2, 368, 22);
    fEdit = new VyButA(fControlRect, "TC1", "Edit", false, kMsgEditLine);
    fEdit->SetFixFont(be_bold_font, 12, true);
    fEdit->SetStyle(5, false, true);

    fControlRect = BRect(210, 2, 235, 22);
    fCheck = new VyButA(fControlRect, "TC1", "ChX", false, kMsgCheckCards);
    fCheck->SetFixFont(be_bold_font, 12, true);
    fCheck->SetStyle(0, true, true);

    fControlRect = BRect(370, 2, 448, 22);
    fOut = new VyButA(fControlRect, "TC1", "Out", true, kMsgOutWin);
    fOut->SetFixFont(be_bold_font, 12, true);
    fOut->SetStyle(5, false, true);
    fOut->SetGlobalStyle(5);

    fControlRect = BRect(50, 3, 200, 25);
    fFind = new BTextControl(fControlRect, "STX", "Find:", "v*", new BMessage(kMsgSearch),
                             B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
    BFont font(be_bold_font);
    font.SetSize(12);
    fFind->SetFont(&font, B_FONT_ALL);
    // The label width is measured in the page's own font, set to bold 12 above, the same font the
    // field has just been given.
    fFind->SetDivider(StringWidth("Find:") + 5);
    fFind->MakeFocus(true);

    AddChild(fEdit);
    AddChild(fCheck);
    AddChild(fOut);
    AddChild(fFind);
    // The scroll view already has the text view as its child, so only the scroll view is added
    // here.
    AddChild(fScrollView);
    AddChild(fCase);
    AddChild(fTagMenu);
    SetViewColor(217, 217, 217);
}

FormTView::~FormTView()
{
    // The storage holds a pointer to fShown, a member of this page, so the watch must end before
    // the members are destroyed.
    StopWatching();
}

// Returns a pointer into the card itself, not a copy; it is good only until CardsGoing. The text
// must end in a zero byte, and line must be below nodes.size(), which is not checked.
const char* FormTView::ShownCards::LineBytes(int32 line, int32* length) const
{
    const char* text = nodes[size_t(line)]->card->text;
    *length = int32(strlen(text));
    return text;
}

bool FormTView::ShownCards::IsLineMarked(int32 line) const
{
    // The tag is read at every call, so a redraw is enough to show changed tags; no new search is
    // needed.
    return nodes[size_t(line)]->tag != 0;
}

void FormTView::ShownCards::CardsGoing()
{
    // The list is about to lose a card text: the shown text becomes a copy
    // (or, without the memory for one, goes).
    watched = nullptr;
    // The nodes are cleared only after this, because LineBytes indexes them while the text view
    // still reads its lines from here.
    if (!page->fTextView->TakeOwnText())
        page->fTextView->SetText("");
    nodes.clear();
    nodes.shrink_to_fit();
}

// May be called at any time and more than once: without a watched storage it does nothing.
void FormTView::StopWatching()
{
    if (fShown.watched != nullptr)
        fShown.watched->Unwatch(&fShown);
    fShown.watched = nullptr;
}

// Expects fShown.nodes to be filled already and list not to be null; ViewListWS and ViewListAll
// see to both.
void FormTView::ShowCards(ListHead* list)
{
    std::vector<std::string> captions = ReadFieldCaptions(list->loadedFrom, list->AnzCells);
    CompleteFieldCaptions(&captions, list->AnzCells);
    // The captions as the user reads them, without the cells' ":".
    for (std::string& caption : captions) {
        // Strips from the end until another character is met: "Name : " loses a space, the colon
        // and a space and becomes "Name". A caption of nothing but these characters ends up empty.
        while (!caption.empty() && (caption.back() == ' ' || caption.back() == ':'))
            caption.pop_back();
    }
    fTextView->SetColumns('\x02', captions);
    if (fShown.nodes.empty()) {
        EraseText();
        return;
    }
    // The old watch ends before the new one starts, so fShown is registered with one storage at a
    // time and watched names the right one to leave.
    StopWatching();
    list->fStorage->Watch(&fShown);
    fShown.watched = list->fStorage;
    // If the text view does not take the lines, everything is undone: no watch, no nodes and an
    // empty page.
    if (!fTextView->SetLines(&fShown, int32(fShown.nodes.size()))) {
        StopWatching();
        fShown.nodes.clear();
        fShown.nodes.shrink_to_fit();
        EraseText();
    }
}

void FormTView::AttachedToWindow()
{
    BView::AttachedToWindow();
    MakeFocus(true);
}

// The callers make sure that fList is not null and set treffer to 0 first, since they report it
// afterwards. The status receiver is kept in a local so that the same one is shown and hidden.
void FormTView::Search()
{
    StatusReceiver* status = fList->statusView;
    if (status != nullptr)
        status->ShowStatusBar();
    ViewListWS(fList, fFind->Text());
    if (status != nullptr)
        status->HideStatusBar();
}

void FormTView::ShowList(ListHead* list)
{
    fList = list;
    if (fList == nullptr) {
        EraseText();
        return;
    }
    fList->treffer = 0;
    Search();
}

void FormTView::MessageReceived(BMessage* message)
{
    char text[64];
    switch (message->what) {
    case kMsgCaseSwitch: {
        // Only the current list is ever searched, so a closed one is never touched.
        if (fList == nullptr)
            return;
        // A message without "be:value" counts as false.
        bool value = false;
        message->FindBool("be:value", &value);
        fList->treffer = 0;
        // The flag works against its name: 1 makes ViewListWS turn the pattern to lower case and
        // ask for a search that ignores case.
        fList->casesense = value ? 1 : 0;
        Search();
        snprintf(text, sizeof(text), ".Found: %d ", int(fList->treffer));
        MsgToWin(kMsgInfoText, text, Window());
        break;
    }
    case kMsgSearch:
        if (fList == nullptr)
            return;
        fList->treffer = 0;
        Search();
        snprintf(text, sizeof(text), "Found: %d ", int(fList->treffer));
        MsgToWin(kMsgInfoText, text, Window());
        break;
    case B_SIMPLE_DATA: {
        entry_ref ref;
        if (message->FindRef("refs", &ref) == B_OK)
            DiagPrintf("%s\n", ref.name);
        break;
    }
    default:
        break;
    }
}

void FormTView::ViewListWS(ListHead* list, const char* pattern)
{
    if (list == nullptr)
        return;
    // The pattern is copied because it may be changed below; a null pattern is searched as an
    // empty one.
    std::string copy = pattern != nullptr ? pattern : "";
    const bool lower = list->casesense != 0;
    if (lower)
        for (char& c : copy)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
    // The hits are appended to fShown.nodes, so the former ones must be gone before the search
    // starts.
    EraseText();
    // The cards are matched on several threads; the hits come here in order,
    // each a card of the list (its node is noted, its text read in place).
    struct Hits
    {
        ListHead* list;
        std::vector<Knot*>* nodes;
    } hits{list, &fShown.nodes};
    // Captures nothing and gets its state through data. Running out of memory is turned into a
    // false result, so that no exception passes through the search that calls it.
    auto show = [](void* data, uint32 i, char*) {
        auto* into = static_cast<Hits*>(data);
        try {
            into->nodes->push_back(into->list->index[i]);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    };
    ZeigeWildSrchAll(list, copy.c_str(), lower, show, &hits);
    ShowCards(list);
}

// Shows every card without matching: the nodes index[0] to index[anzahl - 1] are taken over as
// pointers in list order.
void FormTView::ViewListAll(ListHead* list)
{
    EraseText();
    if (list == nullptr || list->index == nullptr)
        return;
    fShown.nodes.assign(list->index, list->index + list->anzahl);
    ShowCards(list);
}

void FormTView::TextIn(const char* text, bool newline)
{
    if (text == nullptr)
        return;
    // One insertion per line: a search adds a million of them.
    fLine.assign(text);
    if (newline)
        fLine += '\n';
    fTextView->Insert(fLine.data(), int32(fLine.size()));
}

void FormTView::EraseText()
{
    StopWatching();
    fShown.nodes.clear();
    fShown.nodes.shrink_to_fit();
    fTextView->SelectAll();
    fTextView->Clear();
    // The text is empty by now, so its length is 0 and the view scrolls back to the start.
    fTextView->ScrollToOffset(fTextView->TextLength());
}

int32 FormTView::GetLines()
{
    return fTextView->CountLines();
}

void FormTView::ResizeFrame(float width, float height)
{
    ResizeTo(width, height);
}

// Finds the card by its text, since the view knows only lines, and of several equal cards returns
// the one with the lowest index. A null argument also gives 0, so 0 alone does not tell card 0
// from no card.
uint32 CardOfSelectedLine(ListHead* list, const BTextView* textView)
{
    if (list == nullptr || textView == nullptr)
        return 0;
    int32 start = 0, end = 0;
    textView->GetSelection(&start, &end);
    // The whole line that holds the selection's start, read where it lies.
    int32 size = 0;
    const char* line = textView->LineText(start, &size);
    // A line longer than kMaxCardScan is cut, so it no longer equals its own card and is left to
    // the search for a containing card below.
    size = std::min(size, int32(kMaxCardScan));
    std::string wanted(line, size_t(size));
    for (uint32 i = 0; i < list->anzahl && list->index != nullptr; i++) {
        if (wanted == list->index[i]->card->text)
            return i;
    }
    return IndexFindSrch(list, wanted.c_str());
}
