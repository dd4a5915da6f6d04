/*
 * Keeps the recent files in a small text file that is read and rewritten whole, with no copy held
 * between calls. NoteRecentFile() takes the present list from RecentFiles(), changes it in memory
 * and writes it through a SafeFileWriter.
 */
#include "app/RecentFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "platform/storage/FindDirectory.h"
#include "platform/storage/Path.h"
#include "platform/storage/SafeFile.h"
#include "platform/support/Diagnostics.h"

namespace {

// Reading passes false and so makes no folder. The result of mkdir() is not looked at, since the
// folder may exist already; a real failure shows when the writer opens the file.
std::string RecentPath(bool create)
{
    BPath settings;
    if (find_directory(B_USER_SETTINGS_DIRECTORY, &settings, create) != B_OK)
        return "";
    std::string folder = std::string(settings.Path()) + "/dravo";
    if (create)
        mkdir(folder.c_str(), 0700);
    return folder + "/recent";
}

} // namespace

std::vector<std::string> RecentFiles()
{
    std::vector<std::string> paths;
    const std::string path = RecentPath(false);
    FILE* file = path.empty() ? nullptr : fopen(path.c_str(), "r");
    if (file == nullptr)
        return paths;
    char line[B_PATH_NAME_LENGTH + 2];
    while (paths.size() < kRecentFiles && fgets(line, sizeof(line), file) != nullptr) {
        size_t n = strlen(line);
        if (n == 0 || line[n - 1] != '\n')
            continue; // cut or unended: not a path of ours
        line[n - 1] = '\0';
        if (line[0] == '/' && std::find(paths.begin(), paths.end(), line) == paths.end())
            paths.push_back(line);
    }
    fclose(file);
    return paths;
}

bool NoteRecentFile(const char* path)
{
    // The length limit matches the line buffer in RecentFiles(): a longer path could not be read
    // back whole.
    if (path == nullptr || path[0] != '/' || strchr(path, '\n') != nullptr ||
        strlen(path) >= B_PATH_NAME_LENGTH)
        return false;
    std::vector<std::string> paths = RecentFiles();
    // Erasing before inserting moves a known path instead of doubling it: a, b, c with c noted
    // becomes c, a, b.
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
    paths.insert(paths.begin(), path);
    if (paths.size() > kRecentFiles)
        paths.resize(kRecentFiles);
    const std::string file = RecentPath(true);
    safe_write_options options;
    options.attributes = B_SAFE_PLAIN_FILE;
    options.durable = false;
    SafeFileWriter writer;
    bool good = !file.empty() && writer.Open(file.c_str(), options);
    // After the first failed write, good stays false, which skips the other writes and the commit.
    for (const std::string& p : paths)
        good = good && writer.Write(p.data(), p.size()) && writer.Put('\n');
    if (good && writer.Commit())
        return true;
    DiagPrintf("recent files not kept: %s\n", writer.Error());
    writer.Abort();
    return false;
}
