#pragma once
// A picture in plain memory: rows of pixels in one of the colour spaces,
// each row padded to a multiple of 4 bytes. B_RGB32 and B_RGBA32 pixels are
// the bytes blue, green, red, alpha; B_RGB24 blue, green, red; B_CMAP8 an
// index into the system colour map (ColorMap.h); B_GRAY8 a grey level.

#include "platform/support/GraphicsDefs.h"
#include "platform/support/Rect.h"

class BBitmap
{
  public:
    // bounds 0, 0, 31, 31 make a 32 x 32 bitmap; the pixels start zeroed.
    BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
            bool needsContiguous = false);
    BBitmap(const BBitmap& other);
    BBitmap& operator=(const BBitmap&) = delete;
    virtual ~BBitmap();

    status_t InitCheck() const { return fStatus; }
    bool IsValid() const { return fStatus == B_OK; }

    BRect Bounds() const { return fBounds; }
    color_space ColorSpace() const { return fSpace; }
    void* Bits() const { return fBits; }
    int32 BitsLength() const { return fBitsLength; }
    int32 BytesPerRow() const { return fBytesPerRow; }
    int32 PixelWidth() const { return fWidth; }
    int32 PixelHeight() const { return fHeight; }

    // Copies length bytes of data in colorSpace into the bitmap from byte
    // offset on; data in another colour space is converted (rows as wide as
    // the bitmap's, padded to 4 bytes), starting at the first pixel.
    void SetBits(const void* data, int32 length, int32 offset, color_space colorSpace);

    // The colour of one pixel (B_CMAP8 through the system colour map, its
    // transparent index with alpha 0); black outside the bitmap.
    rgb_color ColorAt(int32 x, int32 y) const;

    // Bytes per pixel of a colour space (0 for an unknown one).
    static int32 BytesPerPixel(color_space space);
    static int32 RowBytesFor(color_space space, int32 width);

  private:
    BRect fBounds;
    color_space fSpace;
    int32 fWidth;
    int32 fHeight;
    int32 fBytesPerRow;
    int32 fBitsLength;
    uint8* fBits;
    status_t fStatus;
};
