#pragma once
// Message codes of the platform itself. They all start with '_' so that they
// never meet the program's own four-character codes (ui/MessageCodes.h).

#include "platform/support/SupportDefs.h"

// A drop whose colour data could not be read carries this bool field (and no
// "RGBColor"), so that the program can say so instead of taking black.
constexpr const char B_UNREADABLE_COLOR_FIELD[] = "be:unreadable_color";

enum : uint32 {
    // Application and looper life.
    B_QUIT_REQUESTED = '_QRQ',
    B_READY_TO_RUN = '_RTR',
    B_REFS_RECEIVED = '_RRC',
    B_ARGV_RECEIVED = '_ARG',
    B_ABOUT_REQUESTED = '_ABR',
    B_APP_ACTIVATED = '_ACT',
    B_PULSE = '_PUL',
    B_NO_REPLY = '_NRP',
    B_MESSAGE_NOT_UNDERSTOOD = '_MNU',

    // Data moved by the user: drops and the clipboard.
    B_SIMPLE_DATA = '_SMD',
    B_PASTE = '_PST',
    B_CUT = '_CUT',
    B_COPY = '_COP',
    B_SELECT_ALL = '_SAL',
    B_UNDO = '_UND',
    B_REDO = '_RDO',

    // Input that reaches views through their window's queue.
    B_KEY_DOWN = '_KYD',
    B_KEY_UP = '_KYU',
    B_UNMAPPED_KEY_DOWN = '_UKD',
    B_UNMAPPED_KEY_UP = '_UKU',
    B_MODIFIERS_CHANGED = '_MCH',
    B_MOUSE_DOWN = '_MDN',
    B_MOUSE_UP = '_MUP',
    B_MOUSE_MOVED = '_MMV',
    B_MOUSE_WHEEL_CHANGED = '_MWC',

    // Window and view notices.
    B_WINDOW_ACTIVATED = '_WAC',
    B_WINDOW_MOVED = '_WMV',
    B_WINDOW_RESIZED = '_WRS',
    B_VIEW_MOVED = '_VMV',
    B_VIEW_RESIZED = '_VRS',
    B_CONTROL_INVOKED = '_CIV',
    B_CONTROL_MODIFIED = '_CMD',
};
