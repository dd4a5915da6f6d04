#pragma once
// One byte shown as a row of eight cells, one per bit, with an optional
// caption above or below; a primary click toggles the bit under the pointer.

#include "platform/interface/Control.h"
#include "platform/support/GraphicsDefs.h"

class BBitmap;

class VyByteBox : public BControl
{
  public:
    VyByteBox(BRect frame, const char* name, const char* label, uint8 value, uint32 command);
    ~VyByteBox() override;

    void MessageReceived(BMessage* message) override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    bool GetAccessibleInfo(accessible_info* info) const override;

    virtual void XDraw(BRect updateRect);
    virtual uint8 GetValue();
    virtual void SetStyle(int style);
    virtual void SetColors(rgb_color* mark, rgb_color* panel, rgb_color* user);
    virtual void SetUserCol(rgb_color* color);
    virtual void SetFixFont(const BFont* font, int number, bool flag);

    // Class-wide and geometry state, read by the pages and by tests.
    static int32 GlobalStyle() { return sStyle; }
    static rgb_color UserColor() { return sUserColor; }
    static rgb_color MarkColor() { return sMarkColor; }
    BRect CellStrip() const { return fCellStrip; }
    BRect CaptionRect() const { return fCaptionRect; }
    float CaptionFontSize() const { return fCaptionFontSize; }
    void SetCaptionPosition(uint8 position) { fCaptionPos = position; }

  private:
    void Geometry();

    BRect fFrame;
    const char* fName;
    const char* fLabelText;
    uint32 fCommand;
    VyByteBox* fSelf;
    float fCaptionFontSize;
    float fCaptionWidth;
    float fCaptionRatio;
    BBitmap* fBitmap;
    uint8 fValue;
    uint8 fMirrorValue;
    uint8 fReversedValue;
    int32 fFontNumber;
    bool fFontFlag;
    uint8 fCaptionPos;
    BRect fCellStrip;
    BRect fCaptionRect;
    char fBitLetters[8];

    static int32 sStyle;
    static int32 sStyleCount;
    static bool sInitialised;
    static rgb_color sMarkColor;
    static rgb_color sPanelColor;
    static rgb_color sUserColor;
    static rgb_color sPanelLight;
    static rgb_color sPanelDark;
    static rgb_color sMarkLight;
    static rgb_color sMarkDark;
};
