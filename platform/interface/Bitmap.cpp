/*
 * Holds pixels in one zeroed block of padded rows and converts between colour spaces one pixel at
 * a time. The constructor settles size, row length and status together, and the other methods take
 * a null fBits as the sign that there is nothing to read or write. ReadPixel and WritePixel meet
 * in rgb_color, so SetBits can convert between two layouts without code for each pair.
 */
#include "platform/interface/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/interface/ColorMap.h"

namespace {

// Beyond this a bitmap is refused rather than allocated.
const int64 kMaxBitsLength = 512 * 1024 * 1024;

} // namespace

int32 BBitmap::BytesPerPixel(color_space space)
{
    switch (space) {
    case B_RGB32:
    case B_RGBA32:
        return 4;
    case B_RGB24:
        return 3;
    case B_CMAP8:
    case B_GRAY8:
        return 1;
    default:
        return 0;
    }
}

int32 BBitmap::RowBytesFor(color_space space, int32 width)
{
    // Adding 3 and clearing the low two bits rounds up to a multiple of 4: five B_RGB24 pixels
    // need 15 bytes and get a row of 16.
    return (width * BytesPerPixel(space) + 3) & ~3;
}

BBitmap::BBitmap(BRect bounds, color_space space, bool, bool)
    : fBounds(bounds), fSpace(space), fWidth(0), fHeight(0), fBytesPerRow(0), fBitsLength(0),
      fBits(nullptr), fStatus(B_BAD_VALUE)
{
    if (!bounds.IsValid() || BytesPerPixel(space) == 0 || !std::isfinite(bounds.Width()) ||
        !std::isfinite(bounds.Height()))
        return;
    // Bounds include both edges, so a width of 31 means 32 pixels. The sum stays in double until
    // the limit below is checked, because a huge value would not fit the int32 cast.
    double width = std::floor(bounds.Width() + 0.5) + 1;
    double height = std::floor(bounds.Height() + 0.5) + 1;
    if (width > 65536 || height > 65536)
        return;
    fWidth = int32(width);
    fHeight = int32(height);
    fBytesPerRow = RowBytesFor(space, fWidth);
    // Both sides may be 65536, which at 4 bytes a pixel is far beyond int32, hence the 64-bit
    // product. The length limit then makes the later cast to int32 fit.
    int64 length = int64(fBytesPerRow) * fHeight;
    if (length > kMaxBitsLength) {
        fWidth = fHeight = fBytesPerRow = 0;
        return;
    }
    fBits = new (std::nothrow) uint8[size_t(length)]();
    if (fBits == nullptr) {
        fWidth = fHeight = fBytesPerRow = 0;
        fStatus = B_NO_MEMORY;
        return;
    }
    fBitsLength = int32(length);
    fStatus = B_OK;
}

BBitmap::BBitmap(const BBitmap& other)
    : fBounds(other.fBounds), fSpace(other.fSpace), fWidth(other.fWidth), fHeight(other.fHeight),
      fBytesPerRow(other.fBytesPerRow), fBitsLength(0), fBits(nullptr), fStatus(other.fStatus)
{
    // A source without pixels hands on its own error status and leaves this copy without pixels
    // too.
    if (other.fBits == nullptr)
        return;
    fBits = new (std::nothrow) uint8[size_t(other.fBitsLength)];
    if (fBits == nullptr) {
        fStatus = B_NO_MEMORY;
        return;
    }
    memcpy(fBits, other.fBits, size_t(other.fBitsLength));
    fBitsLength = other.fBitsLength;
}

BBitmap::~BBitmap()
{
    delete[] fBits;
}

namespace {

rgb_color ReadPixel(const uint8* p, color_space space)
{
    switch (space) {
    case B_RGB32:
        return make_color(p[2], p[1], p[0], 255);
    case B_RGBA32:
        return make_color(p[2], p[1], p[0], p[3]);
    case B_RGB24:
        return make_color(p[2], p[1], p[0], 255);
    case B_CMAP8:
        return color_for_index(p[0]);
    case B_GRAY8:
        return make_color(p[0], p[0], p[0], 255);
    default:
        return make_color(0, 0, 0, 255);
    }
}

void WritePixel(uint8* p, color_space space, rgb_color c)
{
    switch (space) {
    case B_RGB32:
        p[0] = c.blue, p[1] = c.green, p[2] = c.red, p[3] = 255;
        break;
    case B_RGBA32:
        p[0] = c.blue, p[1] = c.green, p[2] = c.red, p[3] = c.alpha;
        break;
    case B_RGB24:
        p[0] = c.blue, p[1] = c.green, p[2] = c.red;
        break;
    case B_CMAP8:
        // The map has one transparent entry and no partial alpha, so alpha 127 becomes transparent
        // and 128 a solid colour.
        p[0] = c.alpha < 128 ? B_TRANSPARENT_MAGIC_CMAP8 : index_for_color(c);
        break;
    case B_GRAY8:
        // The weights add up to 100, so white stays 255; pure red gives 255 * 30 / 100 = 76.
        p[0] = uint8((c.red * 30 + c.green * 59 + c.blue * 11) / 100);
        break;
    default:
        break;
    }
}

} // namespace

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space colorSpace)
{
    if (fBits == nullptr || data == nullptr || length <= 0 || offset < 0)
        return;
    const uint8* source = static_cast<const uint8*>(data);
    // With equal spaces the bytes are copied as they are, padding included, and cut at the end of
    // the bitmap. The offset counts in this branch alone; converted data starts at the first
    // pixel.
    if (colorSpace == fSpace) {
        if (offset >= fBitsLength)
            return;
        memcpy(fBits + offset, source, size_t(std::min(length, fBitsLength - offset)));
        return;
    }
    int32 sourcePixel = BytesPerPixel(colorSpace);
    if (sourcePixel == 0)
        return;
    int32 sourceRow = RowBytesFor(colorSpace, fWidth);
    int32 myPixel = BytesPerPixel(fSpace);
    for (int32 y = 0; y < fHeight; y++) {
        for (int32 x = 0; x < fWidth; x++) {
            int64 at = int64(y) * sourceRow + int64(x) * sourcePixel;
            // Short data ends the conversion at the first pixel that is not wholly there; the
            // pixels from there on keep their old values.
            if (at + sourcePixel > length)
                return;
            WritePixel(fBits + y * fBytesPerRow + x * myPixel, fSpace,
                       ReadPixel(source + at, colorSpace));
        }
    }
}

rgb_color BBitmap::ColorAt(int32 x, int32 y) const
{
    if (fBits == nullptr || x < 0 || y < 0 || x >= fWidth || y >= fHeight)
        return make_color(0, 0, 0, 255);
    return ReadPixel(fBits + y * fBytesPerRow + x * BytesPerPixel(fSpace), fSpace);
}
