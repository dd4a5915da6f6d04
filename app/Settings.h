#pragma once
// The few global settings (main window frame, background colour and
// picture), kept as attributes of the program file, and the picture loader.

#include "platform/support/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

extern float GetsetWIN_X;
extern float GetsetWIN_Y;
extern float GetsetWIN_W;
extern float GetsetWIN_H;
extern rgb_color Getsetbackcolor;
// Path of the background picture; empty for none.
extern char Getsetbackimage[B_PATH_NAME_LENGTH];

// Reads "dv_rect", "dv_color" and "dv_image" of the program file; an
// attribute that is missing (or of the wrong size) leaves its value as it is.
// True when the program file could be opened as a node.
bool Getsettings(const char* name = nullptr);
// Writes the three attributes; what cannot be written is lost silently.
void Setsettings(const char* name = nullptr);
// Time-stamp diagnostics.
void ShowAktTime();
void ShowAktTime(const char* text);
