#pragma once
// A small raised field showing one line of text; a click opens a menu of
// fixed choices just above it, and a choice posts the entry's text and
// number to the window.

#include "platform/interface/View.h"
#include "platform/support/GraphicsDefs.h"

class BPopUpMenu;

class VyVPop : public BView
{
  public:
    // items: entry texts ended by a null pointer. The label and every text
    // given later must outlive the field.
    VyVPop(BRect frame, const char* name, const char* label, unsigned long command,
           const char* const* items);
    ~VyVPop() override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    bool GetAccessibleInfo(accessible_info* info) const override;

    virtual void SetFixFont(const BFont* font, int size);
    virtual void SetResizeMode(long mode);
    virtual void SetTextMode(bool on);
    virtual void SetText(const char* text);
    virtual void Initdata();

    const char* Text() const { return fText; }
    int32 ItemCount() const { return fItemCount; }
    BPopUpMenu* Menu() const { return fMenu; }

  private:
    uint32 fCommand;
    const char* fText;
    int32 fItemCount;
    BRect fDrawRect;
    BPopUpMenu* fMenu;
    rgb_color fBaseColor;
    rgb_color fLight;
    rgb_color fDark;
    bool fTextMode;
};
