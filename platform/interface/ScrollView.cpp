/*
 * Wraps a target view in a border and optional scroll bars. OuterFrame grows the target's frame
 * outwards, and the constructor takes the same amounts off its own bounds to find the place for
 * the target and the bars. The bars scroll the target directly; afterwards the scroll view itself
 * just draws the border and takes on its parent's colour.
 */
#include "platform/interface/ScrollView.h"

#include "platform/interface/ScrollBar.h"
#include "platform/interface/private/ViewPrivate.h"

namespace {
float BorderWidth(border_style border)
{
    return border == B_FANCY_BORDER ? 2 : border == B_PLAIN_BORDER ? 1 : 0;
}

BRect OuterFrame(BView* target, bool horizontal, bool vertical, border_style border)
{
    BRect f = target ? target->Frame() : BRect(0, 0, 10, 10);
    float b = BorderWidth(border);
    // A negative inset grows the frame. A target at (0, 0, 99, 99) with a fancy border and a
    // vertical bar gives (-2, -2, 115, 101).
    f.InsetBy(-b, -b);
    if (vertical)
        f.right += B_V_SCROLL_BAR_WIDTH;
    if (horizontal)
        f.bottom += B_H_SCROLL_BAR_HEIGHT;
    return f;
}
} // namespace

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
                         bool horizontal, bool vertical, border_style border)
    : BView(OuterFrame(target, horizontal, vertical, border), name, resizingMode,
            flags | B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target), fBorder(border)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    float b = BorderWidth(border);
    // Undoes the growth of OuterFrame in local coordinates, which leaves exactly the target's old
    // size.
    BRect inner = Bounds().InsetByCopy(b, b);
    if (vertical)
        inner.right -= B_V_SCROLL_BAR_WIDTH;
    if (horizontal)
        inner.bottom -= B_H_SCROLL_BAR_HEIGHT;
    if (target != nullptr) {
        // The target has to leave its old parent before it can become a child here. Its frame was
        // already read for the base class, so moving it now is harmless to the layout.
        if (target->Parent() != nullptr || target->Window() != nullptr)
            target->RemoveSelf();
        target->MoveTo(inner.LeftTop());
        // The target fills the inside and grows with the scroll view.
        target->SetResizingMode(B_FOLLOW_ALL);
        AddChild(target);
    }
    if (vertical) {
        // Edges are inclusive, so the bar starts one pixel past the target: with the target ending
        // at 101 it spans 102 to 115, 14 pixels.
        BRect r(inner.right + 1, inner.top, inner.right + B_V_SCROLL_BAR_WIDTH, inner.bottom);
        fVertical = new BScrollBar(r, "_VSB_", target, 0, 0, B_VERTICAL);
        AddChild(fVertical);
    }
    if (horizontal) {
        BRect r(inner.left, inner.bottom + 1, inner.right, inner.bottom + B_H_SCROLL_BAR_HEIGHT);
        fHorizontal = new BScrollBar(r, "_HSB_", target, 0, 0, B_HORIZONTAL);
        AddChild(fHorizontal);
    }
}

BScrollView::~BScrollView() = default;

void BScrollView::AttachedToWindow()
{
    if (BView* parent = Private()->parent) {
        SetViewColor(parent->ViewColor());
        SetLowColor(parent->ViewColor());
    }
}

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
    // Null when the bar was not asked for at construction.
    return direction == B_VERTICAL ? fVertical : fHorizontal;
}

void BScrollView::SetBorder(border_style border)
{
    // Only the drawing changes; the target and the bars keep the places laid out for the
    // constructor's border.
    fBorder = border;
    Invalidate();
}

void BScrollView::Draw(BRect)
{
    BRect b = Bounds();
    SetPenSize(1);
    if (fBorder == B_PLAIN_BORDER) {
        SetHighColor(96, 96, 96);
        StrokeRect(b);
    } else if (fBorder == B_FANCY_BORDER) {
        // The outer ring is grey at the top and left and white at the bottom and right; a dark
        // ring inside it makes up the two pixels that BorderWidth reserves.
        SetHighColor(152, 152, 152);
        StrokeLine(b.LeftTop(), b.RightTop());
        StrokeLine(b.LeftTop(), b.LeftBottom());
        SetHighColor(255, 255, 255);
        StrokeLine(b.LeftBottom(), b.RightBottom());
        StrokeLine(b.RightTop(), b.RightBottom());
        SetHighColor(96, 96, 96);
        StrokeRect(b.InsetByCopy(1, 1));
    }
}
