#pragma once
// The folder a fuzz target writes its inputs to as files: in memory where
// there is one (/dev/shm), else in /tmp. It is removed when the program
// exits normally, so replaying the seeds leaves nothing behind; a crash
// keeps it for a look.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzz {

inline std::string& FolderPath()
{
    static std::string path;
    return path;
}

// The folder's path without a trailing slash; aborts when none can be made.
inline std::string MakeFolder(const char* name)
{
    std::string inMemory = std::string("/dev/shm/") + name + ".XXXXXX";
    std::string onDisk = std::string("/tmp/") + name + ".XXXXXX";
    const char* made = mkdtemp(inMemory.data());
    if (made == nullptr)
        made = mkdtemp(onDisk.data());
    if (made == nullptr)
        abort();
    FolderPath() = made;
    atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(FolderPath(), ignored);
    });
    return FolderPath();
}

} // namespace fuzz
