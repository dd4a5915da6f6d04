#pragma once
// A label and, right of the divider, a button that opens a menu and shows
// the marked item's label (or the menu's name).

#include <string>

#include "platform/interface/View.h"

class BMenu;
class BMenuItem;
class QPushButton;

class BMenuField : public BView
{
  public:
    // Takes ownership of the menu.
    BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
               uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
               uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    virtual ~BMenuField();

    void Draw(BRect updateRect) override;
    void AttachedToWindow() override;
    void FrameResized(float width, float height) override;
    void MakeFocus(bool focus = true) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

    BMenu* Menu() const { return fMenu; }
    BMenuItem* MenuItem() const;
    void SetLabel(const char* label);
    const char* Label() const { return fLabel.c_str(); }
    void SetDivider(float divider);
    float Divider() const { return fDivider; }
    void SetAlignment(alignment label);
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }

    // Shows the marked item's label (label from marked) or the menu's name.
    void UpdateButton();
    // The text the button shows.
    const char* ButtonText() const;

  private:
    void PlaceButton();

    std::string fLabel;
    std::string fButtonText;
    BMenu* fMenu;
    QPushButton* fButton;
    float fDivider;
    alignment fAlignment = B_ALIGN_LEFT;
    bool fEnabled = true;
};
