#pragma once
// A frame around other views, with an optional label at its top-left edge.
// The label band is as high as the label's font (14 pixels in the bold
// font); a plain border is one grey line, a fancy one an etched double line.

#include <string>

#include "platform/interface/View.h"

class BBox : public BView
{
  public:
    BBox(BRect frame, const char* name = nullptr,
         uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
         uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
         border_style border = B_FANCY_BORDER);
    virtual ~BBox();

    void Draw(BRect updateRect) override;
    void AttachedToWindow() override;

    void SetBorder(border_style border);
    border_style Border() const { return fBorder; }
    void SetLabel(const char* label);
    const char* Label() const { return fLabel.empty() ? nullptr : fLabel.c_str(); }
    // The inside of the border, below the label band.
    BRect InnerFrame() const;

  private:
    std::string fLabel;
    border_style fBorder;
};
