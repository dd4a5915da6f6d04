/*
 * Declares a control that flips between on and off at a click or, when momentary, springs back by
 * itself. Instance members hold one button's value, label and font sizes; the static members hold
 * the style and colours that all buttons share.
 */
#pragma once
// The system's push and toggle button, drawn in one of seven styles.

#include "platform/interface/Control.h"
#include "platform/interface/Font.h"
#include "platform/support/GraphicsDefs.h"

class BMessageRunner;

class VyButA : public BControl
{
  public:
    VyButA(BRect frame, const char* name, const char* label, bool value, uint32 command);
    ~VyButA() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    bool GetAccessibleInfo(accessible_info* info) const override;

    virtual bool GetValue();
    virtual void SetBValue(bool value);
    virtual void SetAltText(const char* text);
    virtual void SetGlobalStyle(int style);
    virtual void SetStyle(int style, bool priv, bool momentary);
    virtual void SetColors(rgb_color on, rgb_color off);
    virtual void SetFixFont(const BFont* font, int size, bool fixed);

    // Class-wide state, read by the pages and by tests.
    static int32 GlobalStyle() { return sStyle; }
    static rgb_color OnColor() { return sOnColor; }
    static rgb_color OffColor() { return sOffColor; }
    float FontSize() const { return fFontSize; }

  private:
    void DrawBody(int32 style, BRect bounds);
    // A momentary button falls back to false when its runner's message comes.
    void EndMomentary();

    BRect fFrame;
    VyButA* fSelf;
    const char* fName;
    // The caller's text is not copied: both label pointers must stay valid while the button lives.
    const char* fLabelText;
    const char* fAltText;
    uint32 fCommand;
    bool fValue;
    float fFontSize;
    float fLabelWidth;
    float fWidthRatio;
    rgb_color fFaceColor;
    int32 fFixSize;
    // Replaces sStyle while fHasPrivStyle is set.
    int32 fPrivStyle;
    bool fFixFont;
    bool fHasPrivStyle;
    bool fMomentary;
    // Owned; not null only while a momentary click waits for its end, and deleted by EndMomentary,
    // SetBValue or the destructor.
    BMessageRunner* fRelease = nullptr;

    static int32 sStyle;
    static int32 sStyleCount;
    static bool sInitialised;
    static rgb_color sOffColor;
    static rgb_color sOnColor;
    // Derived from the two colours above; whoever changes a colour must derive its shades again.
    static rgb_color sOffLight;
    static rgb_color sOffDark;
    static rgb_color sOnLight;
    static rgb_color sOnDark;
};
