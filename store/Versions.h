#pragma once
// Earlier versions of data files. Before a save replaces a data file, the old
// file is kept, with its attributes and its modification time, as a version
// in a hidden folder of the program folder: ProgramFolder() + ".versions/",
// one folder per data file (its name; for a file outside "_DATA" its name
// and a hash of its folder). The last VersionsKept() versions stay, the
// oldest go first. A version equal to the newest kept one is not kept again.
//
// Results are true on success; on failure reason (when given) says why for
// the user, and nothing else changed.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct FileVersion
{
    std::string path; // the kept file
    time_t time = 0;  // when the old file was last written
    uint32_t cards = 0;
    int64_t size = 0;
};

// How many versions stay per file: the setting DRAVO_VERSIONS_KEPT (0 keeps
// none), 10 by default.
int VersionsKept();

// Keeps the file at path as a version, then prunes. True also when there is
// nothing to keep (no file, a folder) or VersionsKept() is 0.
bool KeepVersion(const char* path, std::string* reason = nullptr);

// The kept versions of the file at path, newest first (number 1 is the
// newest).
std::vector<FileVersion> ListVersions(const char* path);

// Puts version number (1 = newest) back at path, with its attributes: the
// file now at path is kept as a version first (and the save stops when it
// cannot be kept, unless keepCurrent is false).
bool RestoreVersion(const char* path, size_t number, std::string* reason = nullptr,
                    bool keepCurrent = true);
