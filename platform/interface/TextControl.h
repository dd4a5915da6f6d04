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
    // Entering the field by Tab puts the caret at the end instead of
    // selecting the whole text.
    void SetCaretAtEndOnTab(bool atEnd);
    // A secondary click on the field is the control's MouseDown, not the
    // field's context menu (which the keyboard still opens).
    void SetSecondaryClickToView(bool toView);
    // Too narrow to show its text, the field shows it cut with an ellipsis
    // while not edited, and the whole text as its tooltip.
    void SetElideWhenNarrow(bool elide);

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
