#pragma once
// What finishing a result needs from the platform: the type attribute, the
// Tracker's open and the printer port. Each answers false on failure.

class FileToRam;

// Writes "BEOS:TYPE" (the MIME text with its NUL) on the file.
bool TypeResultFile(const char* path, const char* mimeType);
// Has the Tracker open the file with its preferred application.
bool OpenResultFile(const char* path);
// Sends the loaded bytes of the buffer to the printer port under its lock.
bool PrintBuffer(FileToRam& buffer);
