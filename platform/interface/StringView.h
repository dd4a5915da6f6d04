/*
 * Keeps its own copy of the text, and can also centre it or align it right through SetAlignment.
 */
#pragma once
// One line of text, left-aligned, in the view's font and high colour.

#include <string>

#include "platform/interface/View.h"

class BStringView : public BView
{
  public:
    BStringView(BRect frame, const char* name, const char* text,
                uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
    virtual ~BStringView();

    void Draw(BRect updateRect) override;
    void AttachedToWindow() override;
    void GetPreferredSize(float* width, float* height) override;

    void SetText(const char* text);
    // Points into the view's own string, so the pointer must not be kept across a SetText that
    // changes the text.
    const char* Text() const { return fText.c_str(); }
    void SetAlignment(alignment flag);
    alignment Alignment() const { return fAlignment; }

  private:
    std::string fText;
    alignment fAlignment = B_ALIGN_LEFT;
};
