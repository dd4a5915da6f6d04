/*
 * Draws a border whose top line is interrupted by the label. InnerFrame and Draw both measure the
 * view's current font, so the area left for children and the painted label band agree.
 */
#include "platform/interface/Box.h"

#include <cmath>

#include "platform/interface/private/ViewPrivate.h"
#include "platform/translation/Catalogue.h"

namespace {
const rgb_color kShadow = {152, 152, 152, 255};
const rgb_color kLight = {255, 255, 255, 255};
} // namespace

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags | B_WILL_DRAW), fBorder(border)
{
    SetFont(be_bold_font);
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
}

BBox::~BBox() = default;

void BBox::AttachedToWindow()
{
    if (BView* parent = Private()->parent) {
        // Replaces the constructor's panel colour. Draw clears the label's background with the
        // view colour, so it has to match what surrounds the box.
        SetViewColor(parent->ViewColor());
        SetLowColor(parent->ViewColor());
    }
}

BRect BBox::InnerFrame() const
{
    BRect r = Bounds();
    float inset = fBorder == B_FANCY_BORDER ? 2 : fBorder == B_PLAIN_BORDER ? 1 : 0;
    r.InsetBy(inset, inset);
    if (!fLabel.empty()) {
        font_height h;
        GetFontHeight(&h);
        // Replaces the top inset rather than adding to it: with a label height of 14 the inside
        // starts 14 below the top, whatever the border.
        r.top = Bounds().top + std::ceil(h.ascent + h.descent);
    }
    return r;
}

void BBox::Draw(BRect)
{
    BRect b = Bounds();
    float top = b.top;
    font_height h{0, 0, 0};
    if (!fLabel.empty()) {
        GetFontHeight(&h);
        // The top line runs through the middle of the label.
        top = b.top + std::floor((h.ascent + h.descent) / 2);
    }
    BRect frame(b.left, top, b.right, b.bottom);
    SetPenSize(1);
    if (fBorder == B_PLAIN_BORDER) {
        SetHighColor(kShadow);
        StrokeRect(frame);
    } else if (fBorder == B_FANCY_BORDER) {
        SetHighColor(kShadow);
        // Two rectangles one pixel apart, the light one drawn second, give the etched look.
        StrokeRect(BRect(frame.left, frame.top, frame.right - 1, frame.bottom - 1));
        SetHighColor(kLight);
        StrokeRect(BRect(frame.left + 1, frame.top + 1, frame.right, frame.bottom));
    }
    if (!fLabel.empty()) {
        float w = StringWidth(Translated(fLabel.c_str()));
        // Comes after the border to clear the line behind the text, which starts at 8; the cleared
        // part runs from 6 to 10 + w, 2 pixels more on either side.
        SetHighColor(ViewColor());
        FillRect(
            BRect(b.left + 6, b.top, b.left + 10 + w, b.top + std::ceil(h.ascent + h.descent)));
        SetHighColor(0, 0, 0);
        SetLowColor(ViewColor());
        DrawString(Translated(fLabel.c_str()), BPoint(b.left + 8, b.top + std::ceil(h.ascent) - 1));
    }
}

void BBox::SetBorder(border_style border)
{
    fBorder = border;
    Invalidate();
}

void BBox::SetLabel(const char* label)
{
    fLabel = label ? label : "";
    Invalidate();
}
