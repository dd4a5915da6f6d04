/*
 * Describes a font by its properties and measures text with a Qt font built from them.
 * BFontFace::Of looks the face up in a map shared by the whole process, builds it on first use,
 * and leaves the pointer in the font. The setters drop that pointer, so the next measurement
 * fetches the face for the new properties. When the GUI cannot be started, widths and heights are
 * estimated from the size.
 */
#include "platform/interface/Font.h"

#include <QFontMetricsF>
#include <QImage>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/interface/private/QtSupport.h"

namespace {
BFont MakeFont(font_kind kind, float size)
{
    BFont font;
    font.SetKind(kind);
    font.SetSize(size);
    return font;
}

// The face pointer is mutable, so these const fonts can cache their faces too.
const BFont sPlain = MakeFont(B_PLAIN_FONT_KIND, 10);
const BFont sBold = MakeFont(B_BOLD_FONT_KIND, 12);
const BFont sFixed = MakeFont(B_FIXED_FONT_KIND, 12);
} // namespace

const BFont* be_plain_font = &sPlain;
const BFont* be_bold_font = &sBold;
const BFont* be_fixed_font = &sFixed;

BFont::BFont() = default;

BFont::BFont(const BFont* font)
{
    if (font != nullptr)
        *this = *font;
}

const BFontFace* BFontFace::Of(const BFont& font)
{
    // A font that already has its face takes neither the lock nor the map lookup.
    if (font.fFace != nullptr)
        return font.fFace;
    if (!bqt::EnsureGui())
        return nullptr;
    using Key = std::tuple<int, float, float, uint32, uint8, bool>;
    static std::mutex mutex;
    // Kept for the whole run: fonts hold on to their faces.
    static auto* faces = new std::map<Key, const BFontFace*>;
    Key key(font.fKind, font.fSize, font.fShear, font.fFlags, font.fSpacing, font.fItalic);
    std::lock_guard<std::mutex> guard(mutex);
    // A new key gets a null entry here; the reference lets the code below fill that entry in
    // place.
    const BFontFace*& face = (*faces)[key];
    if (face == nullptr) {
        QFont qfont = bqt::ToQFont(font);
        QFontMetricsF metrics(qfont, bqt::MeasureDevice());
        font_height height{float(metrics.ascent()), float(metrics.descent()),
                           float(metrics.leading())};
        face = new BFontFace{qfont, metrics, height};
    }
    font.fFace = face;
    return face;
}

void BFont::SetTo(const BFont& font, uint32 mask)
{
    fFace = nullptr;
    if (mask & B_FONT_FAMILY_AND_STYLE) {
        fKind = font.fKind;
        fItalic = font.fItalic;
    }
    if (mask & B_FONT_SIZE)
        fSize = font.fSize;
    if (mask & B_FONT_SHEAR)
        fShear = font.fShear;
    if (mask & B_FONT_SPACING)
        fSpacing = font.fSpacing;
    if (mask & B_FONT_FACE)
        fItalic = font.fItalic;
    if (mask & B_FONT_FLAGS)
        fFlags = font.fFlags;
}

void BFont::SetSize(float size)
{
    fFace = nullptr;
    // Zero, negative and NaN sizes all fail the test and become 0.5.
    fSize = size > 0 ? size : 0.5f;
}

void BFont::SetFace(uint16 face)
{
    fFace = nullptr;
    fItalic = (face & B_ITALIC_FACE) != 0;
    // Bold is a kind of its own: setting it on a fixed font makes that font bold sans, while
    // clearing it leaves a fixed font fixed.
    if (face & B_BOLD_FACE)
        fKind = B_BOLD_FONT_KIND;
    else if (fKind == B_BOLD_FONT_KIND)
        fKind = B_PLAIN_FONT_KIND;
}

uint16 BFont::Face() const
{
    uint16 face = fKind == B_BOLD_FONT_KIND ? B_BOLD_FACE : B_REGULAR_FACE;
    if (fItalic)
        face |= B_ITALIC_FACE;
    return face;
}

const char* BFont::FamilyName() const
{
    return fKind == B_FIXED_FONT_KIND ? "DejaVu Sans Mono" : "DejaVu Sans";
}

float BFont::StringWidth(const char* string) const
{
    return string ? StringWidth(string, int32(strlen(string))) : 0;
}

float BFont::StringWidth(const char* string, int32 length) const
{
    if (string == nullptr || length <= 0)
        return 0;
    const BFontFace* face = BFontFace::Of(*this);
    // The estimate counts bytes, not characters: 10 bytes at size 10 give 60.
    if (face == nullptr)
        return length * fSize * 0.6f; // no fonts without a display
    return float(face->metrics.horizontalAdvance(bqt::FromBytes(string, length)));
}

void BFont::GetHeight(font_height* height) const
{
    if (height == nullptr)
        return;
    const BFontFace* face = BFontFace::Of(*this);
    if (face == nullptr) {
        // Size 10 gives an ascent of 9.3 and a descent of 2.4.
        height->ascent = fSize * 0.93f;
        height->descent = fSize * 0.24f;
        height->leading = 0;
        return;
    }
    *height = face->height;
}

bool BFont::operator==(const BFont& other) const
{
    // The cached face is left out, since equal fonts may differ in whether they have been measured
    // yet.
    return fKind == other.fKind && fSize == other.fSize && fShear == other.fShear &&
           fFlags == other.fFlags && fSpacing == other.fSpacing && fItalic == other.fItalic;
}
