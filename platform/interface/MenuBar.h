#pragma once
// The window's menu bar: a row of menus along the top of the window. Its
// height is fixed at 18 pixels (bottom 17) whatever the frame asks, so the
// content below y = 19 stays free.

#include "platform/interface/Menu.h"

enum menu_bar_border {
    B_BORDER_FRAME,
    B_BORDER_CONTENTS,
    B_BORDER_EACH_ITEM,
};

class QMenuBar;

class BMenuBar : public BMenu
{
  public:
    BMenuBar(BRect frame, const char* name,
             uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
             menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
    virtual ~BMenuBar();

    void AttachedToWindow() override;
    void SetBorder(menu_bar_border border) { fBorder = border; }

    static constexpr float kHeight = 17;

  private:
    QMenuBar* fBar;
    menu_bar_border fBorder = B_BORDER_FRAME;
};
