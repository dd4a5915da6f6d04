#pragma once
// The system's 256-colour map for B_CMAP8 bitmaps, and pictures as PNG.
//
// Indexes 0-215 are a colour cube (6 levels of 0, 51, ... 255 per channel,
// index = 36 * red + 6 * green + blue level); 216-239 are 24 greys
// (8, 18, ... 238); 240-254 are the system's own shades and accents (see
// ColorMap.cpp); 255 is transparent.

#include <string>

#include "platform/support/GraphicsDefs.h"

class BBitmap;
class QImage;

struct color_map
{
    int32 id;
    rgb_color color_list[256];
    // The index of the inverted colour of each index.
    uint8 inversion_map[256];
    // The nearest index for each colour of 5 bits per channel
    // (red << 10 | green << 5 | blue).
    uint8 index_map[32768];
};

const uint8 B_TRANSPARENT_MAGIC_CMAP8 = 255;

const color_map* system_colors();
rgb_color color_for_index(uint8 index);
// The nearest opaque colour of the map.
uint8 index_for_color(rgb_color color);
uint8 index_for_color(uint8 red, uint8 green, uint8 blue);

// Named entries of the system's own part of the map.
enum : uint8 {
    kCmapPanelGrey = 240,  // 217, 217, 217
    kCmapShadow = 241,     // 184, 184, 184
    kCmapDarkShadow = 242, // 96, 96, 96
    kCmapHighlight = 243,  // 240, 240, 240
    kCmapCardPaper = 244,  // 255, 250, 220
    kCmapCardYellow = 245, // 255, 216, 80
    kCmapInkBlue = 246,    // 0, 64, 160
    kCmapGreen = 247,      // 17, 217, 17
    kCmapRed = 248,        // 200, 30, 30
    kCmapOrange = 249,     // 255, 140, 0
    kCmapTeal = 250,       // 0, 140, 140
    kCmapViolet = 251,     // 120, 60, 170
    kCmapBrown = 252,      // 140, 90, 40
    kCmapSkyBlue = 253,    // 170, 200, 240
    kCmapPaper = 254,      // 250, 250, 250
};

// The bitmap as a 32-bit image with alpha (for the windowing part).
QImage BitmapToQImage(const BBitmap& bitmap);
// The bitmap encoded as PNG; false when it cannot be encoded.
bool BitmapToPNG(const BBitmap& bitmap, std::string* png);
// Writes the bitmap as a PNG file, safely (temporary file, then renamed).
status_t WriteBitmapPNG(const BBitmap& bitmap, const char* path);
