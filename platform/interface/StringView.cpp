/*
 * Draws one line of translated text, aligned across its bounds and centred in their height, on the
 * parent's colour once attached.
 */
#include "platform/interface/StringView.h"

#include "platform/interface/private/ViewPrivate.h"
#include "platform/translation/Catalogue.h"

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
                         uint32 flags)
    : BView(frame, name, resizingMode, flags | B_WILL_DRAW), fText(text ? text : "")
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
}

BStringView::~BStringView() = default;

void BStringView::AttachedToWindow()
{
    if (BView* parent = Private()->parent) {
        SetViewColor(parent->ViewColor());
        SetLowColor(parent->ViewColor());
    }
}

void BStringView::Draw(BRect)
{
    if (fText.empty())
        return;
    font_height h;
    GetFontHeight(&h);
    BRect b = Bounds();
    float w = StringWidth(Translated(fText.c_str()));
    // For bounds from 0 to 99 and a width of 40, x is 59 at the right, 29.5 in the centre and 0 at
    // the left.
    float x = fAlignment == B_ALIGN_RIGHT    ? b.right - w
              : fAlignment == B_ALIGN_CENTER ? b.left + (b.Width() - w) / 2
                                             : b.left;
    // The baseline so that ascent and descent sit centred in the bounds.
    float y = b.top + std::floor((b.Height() + 1 - (h.ascent + h.descent)) / 2 + h.ascent) - 1;
    // Bounds 20 pixels high from 0, ascent 10 and descent 3 give y = floor(3.5 + 10) - 1 = 12.
    DrawString(Translated(fText.c_str()), BPoint(x, y));
}

void BStringView::GetPreferredSize(float* width, float* height)
{
    font_height h;
    GetFontHeight(&h);
    // Either pointer may be null when the caller wants one size.
    if (width)
        *width = StringWidth(fText.c_str());
    if (height)
        *height = std::ceil(h.ascent + h.descent);
}

void BStringView::SetText(const char* text)
{
    std::string value = text ? text : "";
    // Null counts as empty text, and setting the same text again causes no redraw.
    if (value == fText)
        return;
    fText = value;
    Invalidate();
}

void BStringView::SetAlignment(alignment flag)
{
    fAlignment = flag;
    Invalidate();
}
