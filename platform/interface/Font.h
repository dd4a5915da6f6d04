#pragma once
// Fonts: DejaVu Sans, DejaVu Sans Bold and DejaVu Sans Mono, sized in pixels,
// so string widths are the same on every machine.

#include "platform/support/SupportDefs.h"

struct font_height
{
    float ascent;
    float descent;
    float leading;
};

// Masks of SetFont: which properties are copied.
enum : uint32 {
    B_FONT_FAMILY_AND_STYLE = 0x00000001,
    B_FONT_SIZE = 0x00000002,
    B_FONT_SHEAR = 0x00000004,
    B_FONT_ROTATION = 0x00000008,
    B_FONT_SPACING = 0x00000010,
    B_FONT_ENCODING = 0x00000020,
    B_FONT_FACE = 0x00000040,
    B_FONT_FLAGS = 0x00000080,
    B_FONT_ALL = 0x000000ff,
};

// Font flags: text is smoothed unless B_DISABLE_ANTIALIASING is set.
enum : uint32 {
    B_DISABLE_ANTIALIASING = 0x00000001,
    B_FORCE_ANTIALIASING = 0x00000002,
};

// Faces.
enum : uint16 {
    B_REGULAR_FACE = 0x0040,
    B_BOLD_FACE = 0x0020,
    B_ITALIC_FACE = 0x0001,
};

enum font_kind {
    B_PLAIN_FONT_KIND,
    B_BOLD_FONT_KIND,
    B_FIXED_FONT_KIND,
};

struct BFontFace;

class BFont
{
  public:
    BFont();
    BFont(const BFont& font) = default;
    BFont(const BFont* font);
    BFont& operator=(const BFont& font) = default;

    // Copies the properties named by mask from font.
    void SetTo(const BFont& font, uint32 mask = B_FONT_ALL);

    void SetSize(float size);
    float Size() const { return fSize; }
    void SetFlags(uint32 flags)
    {
        fFlags = flags;
        fFace = nullptr;
    }
    uint32 Flags() const { return fFlags; }
    void SetFace(uint16 face);
    uint16 Face() const;
    void SetKind(font_kind kind)
    {
        fKind = kind;
        fFace = nullptr;
    }
    font_kind Kind() const { return fKind; }
    void SetShear(float shear)
    {
        fShear = shear;
        fFace = nullptr;
    }
    float Shear() const { return fShear; }
    void SetSpacing(uint8 spacing)
    {
        fSpacing = spacing;
        fFace = nullptr;
    }
    uint8 Spacing() const { return fSpacing; }
    bool IsFixed() const { return fKind == B_FIXED_FONT_KIND; }

    // The family name of the face ("DejaVu Sans", "DejaVu Sans Mono").
    const char* FamilyName() const;

    float StringWidth(const char* string) const;
    float StringWidth(const char* string, int32 length) const;
    void GetHeight(font_height* height) const;

    bool operator==(const BFont& other) const;
    bool operator!=(const BFont& other) const { return !(*this == other); }

  private:
    friend struct BFontFace;
    font_kind fKind = B_PLAIN_FONT_KIND;
    float fSize = 10;
    float fShear = 90;
    uint32 fFlags = 0;
    uint8 fSpacing = 0;
    bool fItalic = false;
    // The face made for these properties, kept so that measuring and
    // drawing do not build it again; every change drops it.
    mutable const BFontFace* fFace = nullptr;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
