#pragma once
// The program folder and the system's file types, for the engine.
// The folder is found once (DRAVO_PROGRAM_DIR, else the executable's
// folder or, for an installed program, the user's data folder for Dravo,
// else the user's home) and read through ProgramFolder(); the
// folders and types of a first start are made by the program
// (ui/shell/ProgramSetup.h).

#include <cstddef>

#include "platform/support/SupportDefs.h"

// The program folder with a trailing "/"; every data, report and result path
// starts here. Read it through ProgramFolder(); tests point it elsewhere.
extern char path2app[B_PATH_NAME_LENGTH];

// Finds the program folder again; when it cannot be found, tells the user
// and falls back to the home folder.
void GetPath2APP();
// The program folder with a trailing "/", found on first use; never null.
const char* ProgramFolder();

// An installed program (its executable in a system folder of programs or in
// one the user cannot write to) has $XDG_DATA_HOME/dravo/ as its program
// folder, unless DRAVO_PROGRAM_DIR names one, and keeps its settings on a
// file of the user's configuration folder.
// The file whose attributes hold the program's settings ("dv_rect",
// "dv_color", "dv_image"): the executable itself, or for an installed
// program $XDG_CONFIG_HOME/dravo/settings, made when missing. False when
// there is none.
bool ProgramSettingsFile(char* path, size_t size);

// Sets the file's MIME type unless it already contains type; true when changed.
bool SetThisType(const char* path, const char* type, const char* shortName);
// True when the file's MIME type contains pattern ("image/x-r..." never does).
bool IsNodeTypeOk(const char* path, const char* pattern);
