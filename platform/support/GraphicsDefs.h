/*
 * Holds a colour as four 8-bit channels, compared with alpha included, so two colours differing
 * only in opacity are unequal.
 */
#pragma once
// Colours and the colour spaces of bitmaps.

#include "platform/support/SupportDefs.h"

struct rgb_color
{
    uint8 red;
    uint8 green;
    uint8 blue;
    uint8 alpha;

    bool operator==(const rgb_color& other) const
    {
        return red == other.red && green == other.green && blue == other.blue &&
               alpha == other.alpha;
    }
    bool operator!=(const rgb_color& other) const { return !(*this == other); }
};

// Leaving out alpha gives 255, whereas a braced rgb_color that omits it gets 0.
inline rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
    return rgb_color{red, green, blue, alpha};
}

enum color_space {
    B_NO_COLOR_SPACE = 0,
    B_RGB32,
    B_RGBA32,
    B_RGB24,
    B_CMAP8,
    B_GRAY8,
};
