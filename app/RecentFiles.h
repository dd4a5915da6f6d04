#pragma once
// The files the user opened or saved last, newest first, for "Open Recent":
// at most kRecentFiles absolute paths, one a line in "dravo/recent" of the
// user's settings folder, so that the list lasts from one start to the next.
// A path that cannot stand on a line (a line end in it) is not kept.

#include <string>
#include <vector>

inline constexpr size_t kRecentFiles = 10;

// The kept paths, newest first; none when the file is missing or unreadable.
std::vector<std::string> RecentFiles();

// Puts path first (once) and keeps the newest kRecentFiles; false when the
// list could not be written (it stays as it was).
bool NoteRecentFile(const char* path);
