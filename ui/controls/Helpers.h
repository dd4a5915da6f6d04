#pragma once
// Small helpers every window and control uses (the program's side: they
// need windows; the engine reaches the user through store/NoticeReceiver.h).

#include "platform/support/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

class BBitmap;
class BMessage;
class BWindow;

// The modal error alert ("#E1401 Alert", one button " Outch "); answers the
// index of the pressed button.
int32 DoAlert(const char* text);

// Makes the engine's notices alerts: errors and outcomes as DoAlert, the
// information kind as an info alert (" Argh !"). The program calls it once.
void ShowNoticesAsAlerts();

// Divides red, green and blue by factor, with the system's wrap rules.
rgb_color vytint_color(rgb_color color, float factor);

// The colour a dropped message carries ("RGBColor" data, or the "RGBCOLOR"
// attribute of a dropped file), else fallback.
rgb_color HasMsgColor(BMessage* message, rgb_color fallback);

// Posts a text to a window: "vy2V" carries it as "t2view".
void MsgToWin(unsigned long code, const char* text, BWindow* window);

// The picture of any format the image readers know, owned by the caller;
// null when it cannot be read. Remembers the path in TheSettings().Getsetbackimage.
BBitmap* GetImage(const char* path);
