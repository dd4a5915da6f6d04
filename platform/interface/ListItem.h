#pragma once
// Items of a list view: BListItem draws itself into the list; BStringItem
// is a line of text.

#include <string>

#include "platform/interface/Font.h"
#include "platform/support/Rect.h"
#include "platform/support/SupportDefs.h"

class BView;

class BListItem
{
  public:
    explicit BListItem(uint32 outlineLevel = 0, bool expanded = true);
    virtual ~BListItem();

    // Draws into owner within frame; complete asks for the background too.
    virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
    // Works out the item's height for the owner's font.
    virtual void Update(BView* owner, const BFont* font);

    float Height() const { return fHeight; }
    virtual float Width() const { return fWidth; }
    void SetHeight(float height) { fHeight = height; }
    virtual void SetWidth(float width) { fWidth = width; }
    bool IsSelected() const { return fSelected; }
    void Select() { fSelected = true; }
    void Deselect() { fSelected = false; }
    void SetEnabled(bool enabled) { fEnabled = enabled; }
    bool IsEnabled() const { return fEnabled; }
    uint32 OutlineLevel() const { return fOutlineLevel; }
    bool IsExpanded() const { return fExpanded; }

  private:
    float fHeight = 14;
    float fWidth = 0;
    uint32 fOutlineLevel;
    bool fExpanded;
    bool fSelected = false;
    bool fEnabled = true;
};

class BStringItem : public BListItem
{
  public:
    explicit BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
    virtual ~BStringItem();

    void DrawItem(BView* owner, BRect frame, bool complete = false) override;
    // The height now; the width of the text in that font when asked, so
    // that filling a long list measures no text.
    void Update(BView* owner, const BFont* font) override;
    float Width() const override;
    void SetWidth(float width) override;
    virtual void SetText(const char* text);
    const char* Text() const { return fText.c_str(); }

  private:
    std::string fText;
    float fBaseline = 10;
    BFont fFont;
    mutable float fMeasured = 0;
    mutable bool fMeasureLater = false;
};
