#pragma once
// A label left of the divider and a one-line editable field right of it.
// Enter posts a copy of the control's message (with "when" and "source");
// so does leaving the field after an edit. Text goes in and out byte for
// byte, as in a text view.

#include <string>

#include "platform/interface/Control.h"

class QLineEdit;

class BTextControl : public BControl
{
  public:
    // Takes ownership of the message (which may be null: nothing is posted).
    BTextControl(BRect frame, const char* name, const char* label, const char* text,
                 BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                 uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    virtual ~BTextControl();

    void Draw(BRect updateRect) override;
    void AttachedToWindow() override;
    void FrameResized(float width, float height) override;
    void MakeFocus(bool focus = true) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;
    void SetEnabled(bool enabled) override;
    void SetLabel(const char* label) override;
    void SetViewColor(rgb_color color) override;
    using BView::SetViewColor;

    void SetText(const char* text);
    const char* Text() const;
    void SetDivider(float divider);
    float Divider() const { return fDivider; }
    void SetAlignment(alignment label, alignment text);

  private:
    void PlaceField();
    void Edited();

    QLineEdit* fEdit;
    float fDivider;
    alignment fLabelAlignment = B_ALIGN_LEFT;
    mutable std::string fCache;
    bool fModified = false;
    bool fReturnPosted = false;
};
