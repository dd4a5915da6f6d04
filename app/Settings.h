#pragma once
// The few settings of the program (main window frame, background colour
// and picture), kept as attributes of the program file.

#include "platform/support/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

// The values the program keeps on its program file, with their built-in
// values.
struct ProgramSettings
{
    float GetsetWIN_X = 100;
    float GetsetWIN_Y = 100;
    float GetsetWIN_W = 550;
    float GetsetWIN_H = 220;
    rgb_color Getsetbackcolor = {39, 139, 139, 255};
    // Path of the background picture; empty for none.
    char Getsetbackimage[B_PATH_NAME_LENGTH] = "";
};

// The program's settings (held by its workspace, app/Workspace.h).
ProgramSettings& TheSettings();

// Reads "dv_rect", "dv_color" and "dv_image" of the program file; an
// attribute that is missing (or of the wrong size) leaves its value as it is.
// True when the program file could be opened as a node.
bool Getsettings(const char* name = nullptr);
// Writes the three attributes; what cannot be written is lost silently.
void Setsettings(const char* name = nullptr);
// Time-stamp diagnostics.
void ShowAktTime();
void ShowAktTime(const char* text);
