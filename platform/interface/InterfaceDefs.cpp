/*
 * Looks up fixed system colours and lightens or darkens a colour channel by channel, with no state
 * kept between calls.
 */
#include "platform/interface/InterfaceDefs.h"

#include <cmath>

rgb_color ui_color(color_which which)
{
    switch (which) {
    case B_PANEL_BACKGROUND_COLOR:
    case B_CONTROL_BACKGROUND_COLOR:
        return make_color(216, 216, 216);
    case B_MENU_BACKGROUND_COLOR:
        return make_color(230, 230, 230);
    case B_MENU_SELECTION_BACKGROUND_COLOR:
        return make_color(115, 120, 184);
    case B_KEYBOARD_NAVIGATION_COLOR:
    case B_CONTROL_HIGHLIGHT_COLOR:
        return make_color(0, 0, 229);
    case B_DOCUMENT_BACKGROUND_COLOR:
        return make_color(255, 255, 255);
    case B_WINDOW_TAB_COLOR:
        return make_color(255, 203, 0);
    case B_SUCCESS_COLOR:
        return make_color(0, 255, 0);
    case B_FAILURE_COLOR:
        return make_color(255, 0, 0);
    case B_MENU_SELECTED_ITEM_TEXT_COLOR:
        return make_color(255, 255, 255);
    case B_PANEL_TEXT_COLOR:
    case B_DOCUMENT_TEXT_COLOR:
    case B_MENU_ITEM_TEXT_COLOR:
    case B_CONTROL_TEXT_COLOR:
        return make_color(0, 0, 0);
    }
    // A value outside the cases above gets the panel grey.
    return make_color(216, 216, 216);
}

rgb_color tint_color(rgb_color color, float tint)
{
    auto channel = [tint](uint8 v) -> uint8 {
        // A channel of 216 with tint 0.590 becomes 216 + 39 * 0.41, rounded to 232; with tint
        // 1.295 it becomes 216 * 0.705, rounded to 152.
        float n = tint < 1 ? v + (255 - v) * (1 - tint) : v * (2 - tint);
        n = std::round(n);
        // Tints below 0 or above 2 can leave the range of a byte, and converting such a float to
        // uint8 is undefined.
        return uint8(n < 0 ? 0 : n > 255 ? 255 : n);
    };
    return rgb_color{channel(color.red), channel(color.green), channel(color.blue), color.alpha};
}
