/*
 * Keeps a column of rows of differing heights, draws them and turns clicks and keys into a
 * selection. Row positions come from a table of running heights, filled as far as a caller needs;
 * drawing, hit testing and the scroll range read it through ItemTop. The selected flag lives in
 * the item, while the list holds a count and an anchor index that must agree with those flags, so
 * code here that changes a flag also adjusts the count. SelectionChanged is called after that
 * bookkeeping, because it reads the result. Rows are borrowed from the caller; the two messages
 * are owned.
 */
#include "platform/interface/ListView.h"

#include <string>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/app/Message.h"
#include "platform/interface/ListItem.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/Window.h"
#include "platform/interface/private/ViewPrivate.h"

// ---------------------------------------------------------------- items

BListItem::BListItem(uint32 outlineLevel, bool expanded)
    : fOutlineLevel(outlineLevel), fExpanded(expanded)
{
}

BListItem::~BListItem() = default;

void BListItem::Update(BView*, const BFont* font)
{
    font_height h;
    font->GetHeight(&h);
    // Rounded up to whole pixels plus 2 of spacing: ascent 9.3, descent 2.4 and leading 0.5 add up
    // to 12.2, which gives a row of 15.
    fHeight = std::ceil(h.ascent + h.descent + h.leading) + 2;
}

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
    : BListItem(outlineLevel, expanded), fText(text ? text : "")
{
}

BStringItem::~BStringItem() = default;

void BStringItem::SetText(const char* text)
{
    fText = text ? text : "";
    fMeasureLater = true;
}

void BStringItem::Update(BView* owner, const BFont* font)
{
    BListItem::Update(owner, font);
    font_height h;
    font->GetHeight(&h);
    fBaseline = std::ceil(h.ascent);
    // The font is copied because Width may measure long after this call, when the caller's font
    // could have changed.
    fFont = *font;
    fMeasureLater = true;
}

float BStringItem::Width() const
{
    // Measures on the first request after Update or SetText and then keeps the result, which is
    // why the two fields are mutable.
    if (fMeasureLater) {
        fMeasured = fFont.StringWidth(fText.c_str());
        fMeasureLater = false;
    }
    return fMeasured;
}

void BStringItem::SetWidth(float width)
{
    // A width set by hand replaces the measured one until the next Update or SetText asks for
    // measuring again.
    fMeasured = width;
    fMeasureLater = false;
}

// Relies on Update having set the baseline. Without complete, an unselected row paints no
// background, so its text goes over whatever is already there.
void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
    rgb_color low = owner->LowColor();
    if (IsSelected() || complete) {
        owner->SetHighColor(IsSelected() ? tint_color(low, B_HIGHLIGHT_BACKGROUND_TINT) : low);
        owner->FillRect(frame);
    }
    owner->SetHighColor(IsEnabled() ? make_color(0, 0, 0) : make_color(128, 128, 128));
    // Each outline level indents by 10 pixels after a margin of 4: level 2 in a row starting at 0
    // puts the text at 24.
    const float x = frame.left + 4 + OutlineLevel() * 10;
    // A text wider than the row ends in an ellipsis instead of being cut
    // off at the edge; characters are never split.
    const float room = frame.right - 2 - x;
    std::string shown = fText;
    if (owner->StringWidth(shown.c_str()) > room) {
        const std::string ellipsis = "\xe2\x80\xa6";
        size_t keep = shown.size();
        // Drops one character per round and measures again with the ellipsis added. In UTF-8 the
        // bytes after a character's first have the form 10xxxxxx, so the inner loop steps back
        // over them: for the bytes 61 C3 A9, keep goes from 3 to 2, sees A9 and goes on to 1,
        // leaving the "a". If nothing fits, the ellipsis is drawn alone.
        while (keep > 0 && owner->StringWidth((shown.substr(0, keep) + ellipsis).c_str()) > room) {
            keep--;
            while (keep > 0 && (static_cast<unsigned char>(shown[keep]) & 0xC0) == 0x80)
                keep--;
        }
        shown = shown.substr(0, keep) + ellipsis;
    }
    owner->DrawString(shown.c_str(), BPoint(x, frame.top + fBaseline));
}

// ---------------------------------------------------------------- list

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags | B_WILL_DRAW), fType(type)
{
    SetViewColor(make_color(255, 255, 255));
    // Items derive their selection shade from the low colour, so it has to match the background.
    SetLowColor(ViewColor());
}

BListView::~BListView()
{
    // The items belong to the caller.
    delete fSelectionMessage;
    delete fInvocationMessage;
}

void BListView::AttachedToWindow()
{
    UpdateScrollRange();
}

void BListView::FrameResized(float, float)
{
    UpdateScrollRange();
}

// Extends the table from the last valid entry up to index, adding one height at a time: heights
// 15, 15 and 20 give the tops 0, 15, 30 and the end 50. Entry 0 is fixed at 0 and fTopsValid never
// falls below 1, so looking at the entry before is in range. An index outside the list is clamped
// to its start or end.
float BListView::ItemTop(int32 index) const
{
    index = std::clamp(index, int32(0), CountItems());
    if (index >= fTopsValid) {
        fTops.resize(fItems.size() + 1);
        for (int32 i = fTopsValid; i <= index; i++)
            fTops[size_t(i)] = fTops[size_t(i) - 1] + fItems[size_t(i) - 1]->Height();
        fTopsValid = index + 1;
    }
    return fTops[size_t(index)];
}

// Call after fItems has changed. With five valid entries, a change at 2 leaves min(5, 3) = 3 of
// them, the tops of items 0 to 2. The resize keeps the table one entry longer than the list even
// when ItemTop finds nothing to recompute.
void BListView::TopsChangedFrom(int32 index)
{
    // Item index keeps its top; those below it move.
    fTopsValid = std::min(fTopsValid, std::max(int32(1), index + 1));
    fTops.resize(fItems.size() + 1);
}

// The bottom is the last pixel row inside the item, hence the 1 taken off: top 15 and height 15
// end at 29, and the next row starts at 30. An index outside the list gives a rectangle whose
// bottom lies above its top.
BRect BListView::ItemFrame(int32 index) const
{
    BRect b = Bounds();
    if (index < 0 || index >= CountItems())
        return BRect(b.left, ItemTop(index), b.right, ItemTop(index) - 1);
    float top = ItemTop(index);
    return BRect(b.left, top, b.right, top + fItems[size_t(index)]->Height() - 1);
}

int32 BListView::IndexOf(BPoint point) const
{
    int32 n = CountItems();
    // Asking for the end of the list also fills the whole table, which the binary search below
    // needs.
    if (n == 0 || point.y < 0 || point.y >= ItemTop(n))
        return -1;
    // The last item whose top is at or above the point.
    auto end = fTops.begin() + n;
    // Finds the first top beyond the point and steps back one: with tops 0, 15 and 30, y = 15
    // stops at the 30 and gives item 1, so a row owns its own top edge.
    auto at = std::upper_bound(fTops.begin(), end, point.y);
    return int32(at - fTops.begin()) - 1;
}

void BListView::InvalidateFrom(float top)
{
    BRect b = Bounds();
    if (top > b.bottom || Window() == nullptr)
        return;
    Invalidate(BRect(b.left, std::max(top, b.top), b.right, b.bottom));
}

void BListView::InvalidateItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return;
    BRect frame = ItemFrame(index);
    if (frame.Intersects(Bounds()))
        Invalidate(frame);
}

void BListView::Draw(BRect updateRect)
{
    SetHighColor(LowColor());
    FillRect(updateRect);
    int32 n = CountItems();
    // No row is found when the list is empty or the area starts below the last row; the background
    // painted above is then all there is to draw.
    int32 first = IndexOf(BPoint(updateRect.left, std::max(0.0f, updateRect.top)));
    if (first < 0)
        return;
    for (int32 i = first; i < n; i++) {
        BRect frame = ItemFrame(i);
        if (frame.top > updateRect.bottom)
            break;
        fItems[size_t(i)]->DrawItem(this, frame, true);
    }
}

void BListView::MouseDown(BPoint where)
{
    MakeFocus(true);
    int32 index = IndexOf(where);
    // Without a current message the press counts as a single click with no modifiers.
    int32 clicks = 1, modifiers = 0;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr) {
        Window()->CurrentMessage()->FindInt32("clicks", &clicks);
        Window()->CurrentMessage()->FindInt32("modifiers", &modifiers);
    }
    if (index < 0) {
        DeselectAll();
        return;
    }
    // In a single selection list Command and Shift are ignored and the click falls through to the
    // plain Select below.
    if (fType == B_MULTIPLE_SELECTION_LIST && (modifiers & B_COMMAND_KEY)) {
        // Command toggles the item and keeps the others.
        if (IsItemSelected(index))
            Deselect(index);
        else
            Select(index, true);
        return;
    }
    if (fType == B_MULTIPLE_SELECTION_LIST && (modifiers & B_SHIFT_KEY) && fAnchor >= 0) {
        // Shift selects the range from the last selected item.
        int32 anchor = fAnchor;
        int32 from = std::min(anchor, index), to = std::max(anchor, index);
        // Everything is cleared first and the range is then selected row by row without Select, so
        // that one message covers the whole change. An anchor of 5 and a click on 2 select 2 to 5.
        bool changed = DeselectOthers(-1);
        for (int32 i = from; i <= to; i++) {
            if (!fItems[size_t(i)]->IsSelected()) {
                fItems[size_t(i)]->Select();
                fSelectedCount++;
                InvalidateItem(i);
                changed = true;
            }
        }
        // The range pivots on the same item next time: after 2 to 5 from anchor 5, a Shift click
        // on 8 selects 5 to 8.
        fAnchor = anchor;
        if (changed)
            SelectionChanged();
        return;
    }
    // Selecting comes before invoking, so that the invocation message carries the index of the row
    // clicked.
    Select(index);
    if (clicks >= 2)
        Invoke();
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && (bytes[0] == B_UP_ARROW || bytes[0] == B_DOWN_ARROW)) {
        // Moves from the anchor, or from the first selected item if there is none; with no
        // selection either key goes to item 0. At both ends the key is swallowed without wrapping
        // round.
        int32 from = fAnchor >= 0 ? fAnchor : CurrentSelection();
        int32 next = from < 0 ? 0 : from + (bytes[0] == B_UP_ARROW ? -1 : 1);
        if (next >= 0 && next < CountItems()) {
            Select(next);
            ScrollToSelection();
        }
        return;
    }
    if (numBytes == 1 && bytes[0] == B_ENTER) {
        Invoke();
        return;
    }
    BView::KeyDown(bytes, numBytes);
}

bool BListView::AddItem(BListItem* item)
{
    return AddItem(item, CountItems());
}

bool BListView::AddItem(BListItem* item, int32 index)
{
    if (item == nullptr || index < 0 || index > CountItems())
        return false;
    // The item needs its height before it goes in, because UpdateScrollRange below adds up the
    // heights.
    item->Update(this, &Private()->state.font);
    fItems.insert(fItems.begin() + index, item);
    TopsChangedFrom(index);
    // An item may arrive already selected. It must be counted, since DeselectOthers and
    // CurrentSelection trust the count; no selection message is posted for it.
    if (item->IsSelected())
        fSelectedCount++;
    // The anchor follows its item: an anchor of 3 becomes 4 when a row goes in at 1.
    if (fAnchor >= index)
        fAnchor++;
    UpdateScrollRange();
    // The new row and those below it move; rows above stay as drawn.
    InvalidateFrom(ItemTop(index));
    return true;
}

BListItem* BListView::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    // Taken before the erase, while index still names this row; repainting starts from here.
    float top = ItemTop(index);
    BListItem* item = fItems[size_t(index)];
    fItems.erase(fItems.begin() + index);
    TopsChangedFrom(index);
    bool wasSelected = item->IsSelected();
    item->Deselect();
    if (wasSelected)
        fSelectedCount--;
    if (fAnchor == index)
        fAnchor = -1;
    else if (fAnchor > index)
        fAnchor--;
    UpdateScrollRange();
    InvalidateFrom(top);
    // Removing a selected item changes the selection.
    if (wasSelected)
        SelectionChanged();
    return item;
}

bool BListView::RemoveItem(BListItem* item)
{
    int32 index = IndexOf(item);
    return index >= 0 && RemoveItem(index) != nullptr;
}

// Clears the flags before letting go of the items, as they live on with the caller and could be
// added again.
void BListView::MakeEmpty()
{
    bool had = fSelectedCount > 0;
    for (BListItem* item : fItems)
        item->Deselect();
    fItems.clear();
    TopsChangedFrom(0);
    fSelectedCount = 0;
    fAnchor = -1;
    UpdateScrollRange();
    Invalidate();
    if (had)
        SelectionChanged();
}

BListItem* BListView::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return fItems[size_t(index)];
}

int32 BListView::IndexOf(const BListItem* item) const
{
    auto at = std::find(fItems.begin(), fItems.end(), item);
    return at == fItems.end() ? -1 : int32(at - fItems.begin());
}

// Leaves the anchor alone and posts nothing; both are up to the caller. The loop ends once only
// the kept item is still counted: with 3 and 7 selected and 7 kept, it stops right after clearing
// 3, however long the list is.
bool BListView::DeselectOthers(int32 keep)
{
    if (fSelectedCount == 0 || (fSelectedCount == 1 && IsItemSelected(keep)))
        return false;
    bool changed = false;
    for (int32 i = 0; i < CountItems() && fSelectedCount > (IsItemSelected(keep) ? 1 : 0); i++) {
        if (i != keep && fItems[size_t(i)]->IsSelected()) {
            fItems[size_t(i)]->Deselect();
            fSelectedCount--;
            InvalidateItem(i);
            changed = true;
        }
    }
    return changed;
}

void BListView::Select(int32 index, bool extend)
{
    bool multiple = fType == B_MULTIPLE_SELECTION_LIST;
    // An index outside the list clears the selection, unless the call would have extended it; then
    // nothing happens.
    if (index < 0 || index >= CountItems()) {
        if (!(extend && multiple))
            DeselectAll();
        return;
    }
    bool changed = false;
    if (!(extend && multiple))
        changed = DeselectOthers(index);
    if (!fItems[size_t(index)]->IsSelected()) {
        fItems[size_t(index)]->Select();
        fSelectedCount++;
        InvalidateItem(index);
        changed = true;
    }
    // Moves even when the item was selected already, so that later keys and ranges start from it.
    fAnchor = index;
    if (changed)
        SelectionChanged(); // no change, no message
}

void BListView::Deselect(int32 index)
{
    if (!IsItemSelected(index))
        return;
    fItems[size_t(index)]->Deselect();
    fSelectedCount--;
    if (fAnchor == index)
        fAnchor = -1;
    InvalidateItem(index);
    SelectionChanged();
}

void BListView::DeselectAll()
{
    fAnchor = -1;
    if (DeselectOthers(-1))
        SelectionChanged();
}

bool BListView::IsItemSelected(int32 index) const
{
    return index >= 0 && index < CountItems() && fItems[size_t(index)]->IsSelected();
}

int32 BListView::CurrentSelection(int32 index) const
{
    if (index < 0 || index >= fSelectedCount)
        return -1;
    for (int32 i = 0; i < CountItems(); i++) {
        // The countdown runs for selected items alone, as the left side is tested first. With 2, 5
        // and 9 selected, index 1 drops to 0 at item 2 and matches at item 5.
        if (fItems[size_t(i)]->IsSelected() && index-- == 0)
            return i;
    }
    return -1;
}

void BListView::ScrollToSelection()
{
    // Prefers the anchor, because in a multiple selection the first selected item may be far from
    // the one just reached.
    int32 shown = IsItemSelected(fAnchor) ? fAnchor : CurrentSelection();
    if (shown < 0)
        return;
    BRect item = ItemFrame(shown);
    BRect b = Bounds();
    if (item.top < b.top)
        ScrollTo(BPoint(b.left, item.top));
    else if (item.bottom > b.bottom)
        ScrollTo(BPoint(b.left, item.bottom - b.Height()));
    // Bounds is read afresh, since ScrollTo may have moved it, to bring the bar in line with the
    // view.
    if (BScrollBar* bar = ScrollBar(B_VERTICAL))
        bar->SetValue(Bounds().top);
}

// Takes ownership and deletes the message held before. Setting the same one again must change
// nothing, or the list would keep a deleted message.
void BListView::SetSelectionMessage(BMessage* message)
{
    if (message == fSelectionMessage)
        return;
    delete fSelectionMessage;
    fSelectionMessage = message;
}

void BListView::SetInvocationMessage(BMessage* message)
{
    if (message == fInvocationMessage)
        return;
    delete fInvocationMessage;
    fInvocationMessage = message;
}

// A message passed in takes precedence over the stored one and stays with the caller, as a copy is
// posted. The index is -1 when nothing is selected.
status_t BListView::Invoke(BMessage* message)
{
    BMessage* source = message ? message : fInvocationMessage;
    if (source == nullptr || Window() == nullptr)
        return B_BAD_VALUE;
    BMessage copy(*source);
    copy.AddInt32("index", CurrentSelection());
    copy.AddPointer("source", this);
    return Window()->PostMessage(&copy);
}

void BListView::SelectionChanged()
{
    if (fSelectionMessage == nullptr || Window() == nullptr)
        return;
    BMessage copy(*fSelectionMessage);
    using namespace std::chrono;
    // Microseconds of a monotonic clock: good for comparing two messages, not for telling the
    // date.
    copy.AddInt64("when",
                  duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    copy.AddPointer("source", this);
    copy.AddInt32("index", CurrentSelection());
    Window()->PostMessage(&copy);
}

void BListView::UpdateScrollRange()
{
    BScrollBar* bar = ScrollBar(B_VERTICAL);
    if (bar == nullptr)
        return;
    float total = ItemTop(CountItems());
    // Height is bottom minus top, so the number of visible pixels is one more. A list of 300 in a
    // view of 100 scrolls from 0 to 200; a list that fits gets an empty range.
    float visible = Bounds().Height() + 1;
    bar->SetRange(0, std::max(0.0f, total - visible));
    // The large step leaves 14 pixels of the previous page in sight, and is at least 1 in a very
    // low view.
    bar->SetSteps(fItems.empty() ? 14 : fItems[0]->Height(), std::max(1.0f, visible - 14));
}
