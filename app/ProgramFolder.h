#pragma once
// The program folder and the system's file types, for the engine.
// The folder is found once (DRAVO_PROGRAM_DIR, else the executable's
// folder, else the user's home) and read through ProgramFolder(); the
// folders and types of a first start are made by the program
// (app/ProgramSetup.h).

// The program folder with a trailing "/"; every data, report and result path
// starts here. Kept for the windows; the engine reads ProgramFolder().
extern char path2app[1024];

// Finds the program folder again; when it cannot be found, tells the user
// and falls back to the home folder.
void GetPath2APP();
// The program folder with a trailing "/", found on first use; never null.
const char* ProgramFolder();

// Sets the file's MIME type unless it already contains type; true when changed.
bool SetThisType(const char* path, const char* type, const char* shortName);
// True when the file's MIME type contains pattern ("image/x-r..." never does).
bool IsNodeTypeOk(const char* path, const char* pattern);
