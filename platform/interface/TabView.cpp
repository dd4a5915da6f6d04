/*
 * Shows one page at a time below a row of tabs. AddTab hides each page and puts it in fContainer;
 * Select hides the old page, shows the new one and records it in fSelection, which Draw and
 * IsSelected read. TabFrame works out the tab rectangles for both Draw and MouseDown, so clicks
 * land on what is drawn. fOwner tells who deletes a page: while it is set the page belongs to the
 * container, and RemoveTab clears it to hand tab and page back to the caller.
 */
#include "platform/interface/TabView.h"

#include <algorithm>
#include <cmath>

#include "platform/interface/private/ViewPrivate.h"
#include "platform/translation/Catalogue.h"

BTab::BTab(BView* target) : fView(target)
{
    if (target != nullptr)
        fLabel = target->Name();
}

BTab::~BTab()
{
    if (fOwner == nullptr)
        delete fView;
}

void BTab::SetLabel(const char* label)
{
    fLabel = label ? label : "";
    if (fOwner != nullptr)
        fOwner->Invalidate();
}

bool BTab::IsSelected() const
{
    // With nothing selected TabAt(-1) answers null, so no tab counts as selected.
    return fOwner != nullptr && fOwner->TabAt(fOwner->Selection()) == this;
}

BTabView::BTabView(BRect frame, const char* name, button_width, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags | B_WILL_DRAW)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
    BRect b = Bounds();
    fContainer = new BView(BRect(b.left, b.top + kTabHeight, b.right, b.bottom), "view container",
                           B_FOLLOW_ALL, B_WILL_DRAW);
    fContainer->SetViewColor(ViewColor());
    AddChild(fContainer);
}

BTabView::~BTabView()
{
    for (BTab* tab : fTabs) {
        // The pages go with the container; the tabs with the tab view.
        tab->fOwner = nullptr;
        // With fOwner null ~BTab deletes its view, so fView is cleared too; otherwise the page
        // would be deleted here while still a child of the container.
        tab->fView = nullptr;
        delete tab;
    }
}

void BTabView::AttachedToWindow()
{
    if (BView* parent = Private()->parent) {
        SetViewColor(parent->ViewColor());
        SetLowColor(parent->ViewColor());
    }
}

BRect BTabView::TabFrame(int32 index) const
{
    float x = Bounds().left + 4;
    for (int32 i = 0; i < CountTabs(); i++) {
        // A label 50 wide gives a tab of 74, one 20 wide the minimum of 60. With bounds from 0, a
        // first tab of 60 covers 4 to 63 and the next starts at 64.
        float w = std::max(60.0f, StringWidth(fTabs[size_t(i)]->Label()) + 24);
        if (i == index)
            return BRect(x, Bounds().top, x + w - 1, Bounds().top + kTabHeight - 1);
        x += w;
    }
    return BRect();
}

void BTabView::AddTab(BView* target, BTab* tab)
{
    // A given target replaces the tab's view; with a null target the tab keeps the view it has.
    if (tab == nullptr)
        tab = new BTab(target);
    else if (target != nullptr)
        tab->fView = target;
    if (tab->fLabel.empty() && tab->fView != nullptr)
        tab->fLabel = tab->fView->Name();
    tab->fOwner = this;
    fTabs.push_back(tab);
    if (BView* page = tab->fView) {
        page->MoveTo(BPoint(0, 0));
        // Hidden before it joins the container, so a new page does not cover the selected one;
        // Select calls the matching Show.
        page->Hide();
        fContainer->AddChild(page);
    }
    // If the first tab is disabled nothing gets selected, and the next AddTab tries again.
    if (fSelection < 0)
        Select(0);
    Invalidate();
}

BTab* BTabView::RemoveTab(int32 index)
{
    BTab* tab = TabAt(index);
    if (tab == nullptr)
        return nullptr;
    fTabs.erase(fTabs.begin() + index);
    // The tab keeps its fView, so with fOwner cleared below, deleting the returned tab deletes the
    // page as well.
    if (tab->fView != nullptr)
        tab->fView->RemoveSelf();
    tab->fOwner = nullptr;
    if (fSelection == index) {
        // Reset before Select, because the old index now names another tab or none. Removing
        // selected tab 2 of three selects 1; removing selected tab 0 selects the new 0. If that
        // tab is disabled, the selection stays at -1.
        fSelection = -1;
        if (!fTabs.empty())
            Select(std::min(index, CountTabs() - 1));
    } else if (fSelection > index) {
        // Keeps the same tab selected: removing tab 0 while 2 is selected gives 1.
        fSelection--;
    }
    Invalidate();
    return tab;
}

namespace {
// Calls the hook on a view before its children, so a child that copies its parent's colour gets
// the new one. AttachedToWindow therefore runs again on each selection in a window, and overrides
// in pages must bear repeated calls.
void AttachAgain(BView* view)
{
    view->AttachedToWindow();
    for (int32 i = 0; i < view->CountChildren(); i++)
        AttachAgain(view->ChildAt(i));
}
} // namespace

void BTabView::Select(int32 index)
{
    BTab* tab = TabAt(index);
    if (tab == nullptr || !tab->IsEnabled())
        return;
    if (BTab* old = TabAt(fSelection); old != nullptr && old != tab && old->fView != nullptr)
        old->fView->Hide();
    fSelection = index;
    if (tab->fView != nullptr) {
        tab->fView->Show();
        if (Window() != nullptr)
            AttachAgain(tab->fView);
    }
    Invalidate();
}

BTab* BTabView::TabAt(int32 index) const
{
    if (index < 0 || index >= CountTabs())
        return nullptr;
    return fTabs[size_t(index)];
}

int32 BTabView::IndexOf(BTab* tab) const
{
    auto at = std::find(fTabs.begin(), fTabs.end(), tab);
    return at == fTabs.end() ? -1 : int32(at - fTabs.begin());
}

void BTabView::SetFocusTab(int32 tab, bool focused)
{
    // Taking the focus from a tab that does not have it changes nothing: with fFocus 2,
    // SetFocusTab(1, false) leaves 2.
    fFocus = focused ? tab : (fFocus == tab ? -1 : fFocus);
    Invalidate();
}

void BTabView::MouseDown(BPoint where)
{
    for (int32 i = 0; i < CountTabs(); i++) {
        if (TabFrame(i).Contains(where)) {
            Select(i);
            return;
        }
    }
}

void BTabView::Draw(BRect)
{
    rgb_color outline = HighColor();
    rgb_color light = make_color(255, 255, 255);
    BRect b = Bounds();
    float base = b.top + kTabHeight - 1;
    SetPenSize(1);
    SetHighColor(outline);
    // Drawn before the tabs, so that the selected tab can paint over its part of the line.
    StrokeLine(BPoint(b.left, base), BPoint(b.right, base));
    font_height h;
    GetFontHeight(&h);
    for (int32 i = 0; i < CountTabs(); i++) {
        BRect r = TabFrame(i);
        bool selected = i == fSelection;
        if (!selected)
            r.top += 2;
        SetHighColor(selected ? ViewColor() : tint_color(ViewColor(), B_DARKEN_1_TINT));
        // The selected tab is filled down to base and opens into the page; the others stop one
        // pixel above and leave the line.
        FillRect(BRect(r.left + 1, r.top + 1, r.right - 1, selected ? base : base - 1));
        SetHighColor(light);
        StrokeLine(BPoint(r.left, base), BPoint(r.left, r.top + 2));
        StrokeLine(BPoint(r.left, r.top + 2), BPoint(r.left + 2, r.top));
        SetHighColor(outline);
        StrokeLine(BPoint(r.left + 2, r.top), BPoint(r.right - 2, r.top));
        StrokeLine(BPoint(r.right - 2, r.top), BPoint(r.right, r.top + 2));
        StrokeLine(BPoint(r.right, r.top + 2), BPoint(r.right, base));
        SetHighColor(0, 0, 0);
        SetLowColor(ViewColor());
        const char* label = Translated(fTabs[size_t(i)]->Label());
        float w = StringWidth(label);
        float x = r.left + (r.Width() + 1 - w) / 2;
        // With r.top 2, base 20, ascent 10 and descent 3, y = 2 + floor(12.5) + 1 = 15.
        float y = r.top + std::floor((base - r.top + h.ascent - h.descent) / 2) + 1;
        DrawString(label, BPoint(x, y));
        if (i == fFocus) {
            SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
            StrokeLine(BPoint(x, y + 2), BPoint(x + w, y + 2));
        }
    }
    // The next Draw reads its outline colour from HighColor, so the colour found at the start is
    // put back.
    SetHighColor(outline);
}
