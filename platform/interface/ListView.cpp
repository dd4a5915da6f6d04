#include "platform/interface/ListView.h"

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
}

void BStringItem::Update(BView* owner, const BFont* font)
{
    BListItem::Update(owner, font);
    font_height h;
    font->GetHeight(&h);
    fBaseline = std::ceil(h.ascent);
    SetWidth(font->StringWidth(fText.c_str()));
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
    rgb_color low = owner->LowColor();
    if (IsSelected() || complete) {
        owner->SetHighColor(IsSelected() ? tint_color(low, B_HIGHLIGHT_BACKGROUND_TINT) : low);
        owner->FillRect(frame);
    }
    owner->SetHighColor(IsEnabled() ? make_color(0, 0, 0) : make_color(128, 128, 128));
    owner->DrawString(fText.c_str(),
                      BPoint(frame.left + 4 + OutlineLevel() * 10, frame.top + fBaseline));
}

// ---------------------------------------------------------------- list

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags | B_WILL_DRAW), fType(type)
{
    SetViewColor(make_color(255, 255, 255));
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

BRect BListView::ItemFrame(int32 index) const
{
    float top = 0;
    for (int32 i = 0; i < index && i < CountItems(); i++)
        top += fItems[size_t(i)]->Height();
    float h = index >= 0 && index < CountItems() ? fItems[size_t(index)]->Height() : 0;
    BRect b = Bounds();
    return BRect(b.left, top, b.right, top + h - 1);
}

int32 BListView::IndexOf(BPoint point) const
{
    float top = 0;
    for (int32 i = 0; i < CountItems(); i++) {
        float h = fItems[size_t(i)]->Height();
        if (point.y >= top && point.y < top + h)
            return i;
        top += h;
    }
    return -1;
}

void BListView::Draw(BRect)
{
    BRect b = Bounds();
    SetHighColor(LowColor());
    FillRect(b);
    BFont font;
    GetFont(&font);
    for (int32 i = 0; i < CountItems(); i++) {
        BRect frame = ItemFrame(i);
        if (frame.bottom < b.top || frame.top > b.bottom)
            continue;
        fItems[size_t(i)]->DrawItem(this, frame, true);
    }
}

void BListView::MouseDown(BPoint where)
{
    MakeFocus(true);
    int32 index = IndexOf(where);
    int32 clicks = 1;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
        Window()->CurrentMessage()->FindInt32("clicks", &clicks);
    if (index < 0) {
        DeselectAll();
        return;
    }
    Select(index);
    if (clicks >= 2)
        Invoke();
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && (bytes[0] == B_UP_ARROW || bytes[0] == B_DOWN_ARROW)) {
        int32 next = fSelected < 0 ? 0 : fSelected + (bytes[0] == B_UP_ARROW ? -1 : 1);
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
    BFont font;
    GetFont(&font);
    item->Update(this, &font);
    fItems.insert(fItems.begin() + index, item);
    if (fSelected >= index)
        fSelected++;
    UpdateScrollRange();
    Invalidate();
    return true;
}

BListItem* BListView::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    BListItem* item = fItems[size_t(index)];
    fItems.erase(fItems.begin() + index);
    item->Deselect();
    bool wasSelected = index == fSelected;
    if (wasSelected)
        fSelected = -1;
    else if (fSelected > index)
        fSelected--;
    UpdateScrollRange();
    Invalidate();
    // Removing the selected item removes the selection.
    if (wasSelected)
        SelectionChanged();
    return item;
}

bool BListView::RemoveItem(BListItem* item)
{
    int32 index = IndexOf(item);
    return index >= 0 && RemoveItem(index) != nullptr;
}

void BListView::MakeEmpty()
{
    bool had = fSelected >= 0;
    for (BListItem* item : fItems)
        item->Deselect();
    fItems.clear();
    fSelected = -1;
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

void BListView::Select(int32 index, bool)
{
    if (index < 0 || index >= CountItems()) {
        DeselectAll();
        return;
    }
    if (index == fSelected)
        return; // no change, no message
    if (fSelected >= 0)
        fItems[size_t(fSelected)]->Deselect();
    fSelected = index;
    fItems[size_t(index)]->Select();
    Invalidate();
    SelectionChanged();
}

void BListView::DeselectAll()
{
    if (fSelected < 0)
        return;
    fItems[size_t(fSelected)]->Deselect();
    fSelected = -1;
    Invalidate();
    SelectionChanged();
}

bool BListView::IsItemSelected(int32 index) const
{
    return index >= 0 && index == fSelected;
}

int32 BListView::CurrentSelection(int32 index) const
{
    return index == 0 ? fSelected : -1;
}

void BListView::InvalidateItem(int32)
{
    Invalidate();
}

void BListView::ScrollToSelection()
{
    if (fSelected < 0)
        return;
    BRect item = ItemFrame(fSelected);
    BRect b = Bounds();
    if (item.top < b.top)
        ScrollTo(BPoint(b.left, item.top));
    else if (item.bottom > b.bottom)
        ScrollTo(BPoint(b.left, item.bottom - b.Height()));
    if (BScrollBar* bar = ScrollBar(B_VERTICAL))
        bar->SetValue(Bounds().top);
}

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

status_t BListView::Invoke(BMessage* message)
{
    BMessage* source = message ? message : fInvocationMessage;
    if (source == nullptr || Window() == nullptr)
        return B_BAD_VALUE;
    BMessage copy(*source);
    copy.AddInt32("index", fSelected);
    copy.AddPointer("source", this);
    return Window()->PostMessage(&copy);
}

void BListView::SelectionChanged()
{
    if (fSelectionMessage == nullptr || Window() == nullptr)
        return;
    BMessage copy(*fSelectionMessage);
    using namespace std::chrono;
    copy.AddInt64("when",
                  duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    copy.AddPointer("source", this);
    copy.AddInt32("index", fSelected);
    Window()->PostMessage(&copy);
}

void BListView::UpdateScrollRange()
{
    BScrollBar* bar = ScrollBar(B_VERTICAL);
    if (bar == nullptr)
        return;
    float total = 0;
    for (BListItem* item : fItems)
        total += item->Height();
    float visible = Bounds().Height() + 1;
    bar->SetRange(0, std::max(0.0f, total - visible));
    bar->SetSteps(fItems.empty() ? 14 : fItems[0]->Height(), std::max(1.0f, visible - 14));
}
