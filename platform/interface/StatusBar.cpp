/*
 * Draws a progress bar under a line of text and keeps the value between zero and the maximum as it
 * advances. Setters store their value and invalidate the view, and Draw works everything out
 * afresh from the fields. Update goes further and flushes the view at once, so progress shows even
 * while the caller keeps the event loop busy. The accessibility answer is built from the same
 * fields as the drawing.
 */
#include "platform/interface/StatusBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/interface/private/ViewPrivate.h"

BStatusBar::BStatusBar(BRect frame, const char* name, const char* label, const char* trailingLabel)
    : BView(frame, name, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW),
      fLabel(label ? label : ""), fTrailingLabel(trailingLabel ? trailingLabel : "")
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
}

BStatusBar::~BStatusBar() = default;

void BStatusBar::AttachedToWindow()
{
    // The constructor has no parent to ask and uses the panel colour; here the real background is
    // known.
    if (BView* parent = Private()->parent) {
        SetViewColor(parent->ViewColor());
        SetLowColor(parent->ViewColor());
    }
}

BRect BStatusBar::BarFrame() const
{
    BRect b = Bounds();
    // The last row is inclusive, hence the -1: a height of 16 covers rows 16 to 31.
    return BRect(b.left, b.top + kLabelHeight, b.right, b.top + kLabelHeight + fBarHeight - 1);
}

void BStatusBar::Draw(BRect)
{
    BRect b = Bounds();
    font_height h;
    GetFontHeight(&h);
    float baseline = b.top + kLabelHeight - 3;
    SetHighColor(0, 0, 0);
    SetLowColor(ViewColor());
    // The space goes in only when both parts have text, so a lone part gets no stray gap.
    std::string left = fLabel + (fLabel.empty() || fText.empty() ? "" : " ") + fText;
    std::string right = fTrailingText +
                        (fTrailingText.empty() || fTrailingLabel.empty() ? "" : " ") +
                        fTrailingLabel;
    if (!left.empty())
        DrawString(left.c_str(), BPoint(b.left + 2, baseline));
    // Right-aligned by its measured width, with the same two-pixel margin as the left text.
    if (!right.empty())
        DrawString(right.c_str(), BPoint(b.right - 2 - StringWidth(right.c_str()), baseline));

    BRect bar = BarFrame();
    SetPenSize(1);
    SetHighColor(152, 152, 152);
    StrokeRect(bar);
    // The area within the outline. A bar less than three pixels high has none, and the check below
    // then skips the fill.
    BRect inside = bar.InsetByCopy(1, 1);
    SetHighColor(255, 255, 255);
    FillRect(inside);
    if (fMax > 0 && fValue > 0 && inside.IsValid()) {
        float part = std::min(1.0f, fValue / fMax);
        BRect filled = inside;
        // Width() + 1 is the pixel count, and the -1 makes the edge inclusive: 100 pixels at half
        // give 50, ending at left + 49. A share under one pixel puts right before left, so nothing
        // is filled.
        filled.right = inside.left + std::floor((inside.Width() + 1) * part) - 1;
        if (filled.IsValid()) {
            SetHighColor(fBarColor);
            FillRect(filled);
        }
    }
}

bool BStatusBar::GetAccessibleInfo(accessible_info* info) const
{
    info->role = B_ACCESSIBLE_PROGRESS;
    info->name = fLabel + (fLabel.empty() || fText.empty() ? "" : " ") + fText;
    char percent[16];
    // The percentage is cut, not rounded: 2 of 3 gives 66. A maximum of zero or less reads as 0%
    // instead of dividing by it.
    snprintf(percent, sizeof(percent), "%d%%", fMax > 0 ? int(fValue * 100 / fMax) : 0);
    info->value = percent;
    info->hasNumber = true;
    info->number = fValue;
    info->minimum = 0;
    info->maximum = fMax;
    return true;
}

void BStatusBar::GetPreferredSize(float* width, float* height)
{
    // Never asks for less than the present width. Only the two labels count, not the texts that
    // change with progress.
    if (width)
        *width = std::max(Frame().Width(),
                          StringWidth(fLabel.c_str()) + StringWidth(fTrailingLabel.c_str()) + 20);
    if (height)
        *height = kLabelHeight + fBarHeight;
}

void BStatusBar::SetBarHeight(float height)
{
    fBarHeight = std::max(1.0f, height);
    Invalidate();
}

void BStatusBar::SetBarColor(rgb_color color)
{
    fBarColor = color;
    Invalidate();
}

void BStatusBar::SetMaxValue(float max)
{
    // Lowering the maximum pulls the value down with it; raising it keeps the value, so the filled
    // part gets shorter.
    fMax = max;
    if (fValue > fMax)
        fValue = fMax;
    Invalidate();
}

void BStatusBar::Update(float delta, const char* text, const char* trailingText)
{
    // A negative delta moves the bar back. The inner max keeps the upper bound from falling below
    // 0, which std::clamp requires.
    fValue = std::clamp(fValue + delta, 0.0f, std::max(0.0f, fMax));
    // Null keeps the current text and an empty string clears it, unlike SetText, where null clears
    // too.
    if (text != nullptr)
        fText = text;
    if (trailingText != nullptr)
        fTrailingText = trailingText;
    Invalidate();
    // Progress is shown while the work goes on, which keeps the event loop
    // busy: the bar alone on the screen now, not the views the work changes.
    if (Window() != nullptr)
        FlushOwn();
}

void BStatusBar::Reset(const char* label, const char* trailingLabel)
{
    // Maximum, bar height and colour survive a reset; a null label clears the old one.
    fValue = 0;
    fText.clear();
    fTrailingText.clear();
    fLabel = label ? label : "";
    fTrailingLabel = trailingLabel ? trailingLabel : "";
    Invalidate();
}

void BStatusBar::SetText(const char* text)
{
    fText = text ? text : "";
    Invalidate();
}

void BStatusBar::SetTrailingText(const char* text)
{
    fTrailingText = text ? text : "";
    Invalidate();
}
