#pragma once
// The one-line strip at the bottom of a window: a text, a small box at the
// left edge that switches the status bar on and off, and the status bar that
// long runs over a list report their progress to.

#include "platform/interface/View.h"
#include "platform/support/GraphicsDefs.h"
#include "store/StatusReceiver.h"

class BLocker;
class BStatusBar;
class BStringView;

class InfoLine : public BView, public StatusReceiver
{
  public:
    InfoLine(BRect frame, const char* name, const char* text);
    ~InfoLine() override;

    void MessageReceived(BMessage* message) override;
    void Draw(BRect updateRect) override;
    bool GetAccessibleInfo(accessible_info* info) const override;
    void MouseDown(BPoint where) override;

    virtual void AskMouseRight();
    virtual void UseStatBar(bool on);
    virtual void SetOptionals(bool box, rgb_color color);
    virtual void SetDefsColors(rgb_color color);
    virtual void ShowTextInColor(const char* text, rgb_color color);
    virtual void ShowText(const char* text);
    virtual void SetTextColor(rgb_color color);
    void ShowStatusBar() override;
    virtual void ShowStatusBar(float max);
    void HideStatusBar() override;
    virtual void UpdateStatusBar(float value);
    void UpdateStatusBar(float current, float total) override;

    BStatusBar* GetSBarAdr();
    float GetDelta() const;

    // The shown text and state, read by tests.
    const char* Text() const { return text; }
    float TextX() const { return textX; }
    bool UsesStatBar() const { return useStatBar; }
    int32 Step() const { return sbStep; }

  private:
    BLocker* sbLock;
    int32 sbStep;
    bool useStatBar;
    char text[106];
    uint32 lastQuarter;
    float textX;
    rgb_color defsColor;
    rgb_color viewColor;
    BStatusBar* statBar;
    bool optBox;
    rgb_color textColor;
    BStringView* fHiddenText;
};
