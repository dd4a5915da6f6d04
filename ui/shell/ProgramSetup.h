#pragma once
// What the program does once at start, with windows: the program folder's
// sub-folders, the system's file types with their icons.

// Finds the program folder and makes "_RESULTS", "_DATA", the settings
// folder and the two file types where they are missing.
void CheckNeededFolders();
