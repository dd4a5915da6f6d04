#pragma once
// The screen a window is on: its frame, for windows that size themselves
// to what they show.

#include "platform/support/Rect.h"

class BWindow;

class BScreen
{
  public:
    explicit BScreen(BWindow* window = nullptr);

    bool IsValid() const { return fFrame.IsValid(); }
    // The part of the screen windows may cover, in screen coordinates
    // (inclusive, as every BRect).
    BRect Frame() const { return fFrame; }

  private:
    BRect fFrame;
};
