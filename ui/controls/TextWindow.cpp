/*
 * Builds a window filled by a read-only, word-wrapped text view inside a vertical scroller.
 */
#include "ui/controls/TextWindow.h"

#include "platform/interface/ScrollView.h"
#include "platform/interface/TextView.h"

TextWindow::TextWindow(BRect frame, const char* title, const char* text)
    : BWindow(frame, title, B_TITLED_WINDOW, 0)
{
    BRect bounds = Bounds();
    // Leaves 14 pixels at the right for the vertical scroll bar that BScrollView adds.
    bounds.right -= 14;
    BRect textRect = bounds;
    textRect.InsetBy(6, 6);
    textRect.OffsetTo(6, 6);
    fText = new BTextView(bounds, "text", textRect, B_FOLLOW_ALL, B_WILL_DRAW);
    fText->SetText(text);
    fText->MakeEditable(false);
    fText->SetWordWrap(true);
    AddChild(new BScrollView("scroll", fText, B_FOLLOW_ALL, 0, false, true, B_NO_BORDER));
}
