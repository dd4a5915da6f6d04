#pragma once
// The program folder, its sub-folders and the system's file types.

// The program folder with a trailing "/"; every data, report and result path
// starts here.
extern char path2app[1024];

void GetPath2APP();
void CheckNeededFolders();

// Sets the file's MIME type unless it already contains type; true when changed.
bool SetThisType(const char* path, const char* type, const char* shortName);
// True when the file's MIME type contains pattern ("image/x-r..." never does).
bool IsNodeTypeOk(const char* path, const char* pattern);
