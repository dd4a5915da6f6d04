#pragma once
// A frame around a target view with scroll bars that scroll it. The scroll
// view takes the target's place: its frame is the target's, grown by the
// border and the bars; the target becomes its child.

#include "platform/interface/View.h"

class BScrollBar;

class BScrollView : public BView
{
  public:
    BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                uint32 flags = 0, bool horizontal = false, bool vertical = true,
                border_style border = B_FANCY_BORDER);
    virtual ~BScrollView();

    void Draw(BRect updateRect) override;
    void AttachedToWindow() override;

    BView* Target() const { return fTarget; }
    BScrollBar* ScrollBar(orientation direction) const;
    void SetBorder(border_style border);
    border_style Border() const { return fBorder; }

  private:
    BView* fTarget;
    BScrollBar* fVertical = nullptr;
    BScrollBar* fHorizontal = nullptr;
    border_style fBorder;
};
