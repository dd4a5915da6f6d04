#pragma once
// A small window that shows a text to read (the about text, the help): it
// can be selected and copied, not changed; the close box closes it.

#include "platform/interface/Window.h"

class BTextView;

class TextWindow : public BWindow
{
  public:
    TextWindow(BRect frame, const char* title, const char* text);

    BTextView* TextView() const { return fText; }

  private:
    BTextView* fText;
};
