/*
 * Keeps earlier contents of a file as whole copies in a folder of its own below .versions, named
 * by the local time of keeping. KeepVersion adds a copy and then prunes the oldest, ListVersions
 * reads the folder back newest first, and RestoreVersion takes a position in that listing, 1 being
 * the newest. No index is stored: the folder is worked out from the path on each call, and the
 * order comes from the file names alone. Both keeping and restoring go through CopyFile, which
 * carries mode, times and attributes along.
 */
#include "store/Versions.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/Node.h"
#include "platform/storage/SafeFile.h"
#include "store/ProgramFolder.h"

namespace {

void Say(std::string* reason, const std::string& text)
{
    if (reason != nullptr)
        *reason = text;
}

// Reads until the end rather than to a size asked for beforehand. After a failed read, bytes may
// hold a part of the file, so it counts only when the result is true.
bool ReadAll(const char* path, std::string* bytes)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bytes->clear();
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes->append(buffer, size_t(n));
    }
    close(fd);
    return true;
}

// The folder of the versions of the file at path.
std::string VersionFolder(const char* path)
{
    std::string full = path;
    const size_t slash = full.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : full.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? full : full.substr(slash + 1);
    std::string data = std::string(ProgramFolder()) + "_DATA";
    char real[PATH_MAX], realData[PATH_MAX];
    // Both folders are resolved first, so a relative path or a link to _DATA counts as _DATA too.
    // The file's own name is not resolved.
    const bool inData = realpath(folder.c_str(), real) != nullptr &&
                        realpath(data.c_str(), realData) != nullptr && strcmp(real, realData) == 0;
    std::string name = leaf;
    if (!inData) {
        // Files of one name in different folders keep apart.
        uint64_t hash = 1469598103934665603ull;
        // The hash finds the folder again on each call: another start value, multiplier or suffix
        // format would leave the versions kept so far unfound. A file list.dat outside _DATA gets
        // list.dat@ and 16 hex digits; inside, just list.dat.
        for (unsigned char c : std::string(realpath(folder.c_str(), real) ? real : folder)) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
        char suffix[24];
        snprintf(suffix, sizeof(suffix), "@%016llx", static_cast<unsigned long long>(hash));
        name += suffix;
    }
    return std::string(ProgramFolder()) + ".versions/" + name;
}

// The kept files, oldest first (their names are the times they were kept).
std::vector<std::string> KeptFiles(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A file that never had a version has no folder, which reads as an empty list.
    if (dir == nullptr)
        return names;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        // Only the versions: not ".", "..", the writer's temporaries or side
        // attribute files.
        if (name[0] >= '0' && name[0] <= '9' && strchr(name, '~') == nullptr)
            names.push_back(name);
    }
    closedir(dir);
    // readdir gives no order. The names have fixed widths from the year down to the nanosecond, so
    // text order is time order.
    std::sort(names.begin(), names.end());
    return names;
}

// Removes a kept file and its side attributes, where the file system keeps
// them beside.
void Remove(const std::string& path)
{
    unlink(path.c_str());
    unlink(NodeSidecarPath(path.c_str()).c_str());
}

bool CopyFile(const char* from, const char* to, const struct stat& st, std::string* reason)
{
    std::string bytes;
    if (!ReadAll(from, &bytes)) {
        Say(reason, std::string("'") + from + "' could not be read: " + strerror(errno));
        return false;
    }
    safe_write_options options;
    options.attributesFrom = from;
    options.keepMode = false;
    options.newMode = st.st_mode & 07777;
    options.followLink = false;
    SafeFileWriter writer;
    if (!writer.Open(to, options) || !writer.Write(bytes.data(), bytes.size()) ||
        !writer.Commit()) {
        Say(reason, std::string("'") + to + "': " + writer.Error());
        return false;
    }
    // Set after Commit, when the new file stands under its final name. ListVersions thus shows
    // when the content was last modified, while the name tells when it was kept. A failure here
    // does not fail the copy.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(AT_FDCWD, to, times, 0);
    return true;
}

} // namespace

int VersionsKept()
{
    const char* setting = getenv("DRAVO_VERSIONS_KEPT");
    if (setting == nullptr || *setting == '\0')
        return 10;
    char* end = nullptr;
    long n = strtol(setting, &end, 10);
    // The whole setting must be a number: "12x" and "-3" both give 10, while "50000" is cut to
    // 10000. A plain 0 is valid and turns keeping off.
    if (*end != '\0' || n < 0)
        return 10;
    return int(std::min(n, 10000L));
}

// True also means that there was nothing to keep: no path, no regular file there, or keeping
// turned off. False means a version was due and could not be made.
bool KeepVersion(const char* path, std::string* reason)
{
    struct stat st;
    if (path == nullptr || stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    const int keep = VersionsKept();
    if (keep == 0)
        return true;
    const std::string root = std::string(ProgramFolder()) + ".versions";
    const std::string folder = VersionFolder(path);
    // The root comes first because mkdir makes one level only; a folder that exists already is the
    // usual case.
    if ((mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) ||
        (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)) {
        Say(reason, "the folder '" + folder + "' could not be made: " + strerror(errno));
        return false;
    }
    std::vector<std::string> kept = KeptFiles(folder);
    if (!kept.empty()) {
        // The same bytes are kept already (a list saved twice unchanged).
        std::string newest, now;
        // Only the newest version is compared, so contents A, B, A give three versions. If either
        // file cannot be read, the copy is tried anyway.
        if (ReadAll((folder + "/" + kept.back()).c_str(), &newest) && ReadAll(path, &now) &&
            newest == now)
            return true;
    }
    struct timespec clock;
    clock_gettime(CLOCK_REALTIME, &clock);
    struct tm local;
    localtime_r(&clock.tv_sec, &local);
    char name[64];
    snprintf(name, sizeof(name), "%04d%02d%02d-%02d%02d%02d.%09ld", local.tm_year + 1900,
             local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
             long(clock.tv_nsec));
    const std::string target = folder + "/" + name;
    if (!CopyFile(path, target.c_str(), st, reason))
        return false;
    // Pruning starts only after the copy succeeded, so a failed one costs no old version. With 10
    // to keep and 12 names, i is 0 and 1 and two files go; adding to i avoids the unsigned
    // wraparound of a subtraction when there are fewer names.
    kept.push_back(name);
    std::sort(kept.begin(), kept.end());
    // The oldest go first.
    for (size_t i = 0; i + size_t(keep) < kept.size(); i++)
        Remove(folder + "/" + kept[i]);
    return true;
}

std::vector<FileVersion> ListVersions(const char* path)
{
    std::vector<FileVersion> versions;
    if (path == nullptr)
        return versions;
    const std::string folder = VersionFolder(path);
    std::vector<std::string> kept = KeptFiles(folder);
    for (auto name = kept.rbegin(); name != kept.rend(); ++name) {
        FileVersion version;
        version.path = folder + "/" + *name;
        struct stat st;
        // A version that is gone by now is skipped, and those after it move up one number.
        if (stat(version.path.c_str(), &st) != 0)
            continue;
        version.time = st.st_mtim.tv_sec;
        version.size = st.st_size;
        std::string bytes;
        // Each card in a data file begins with the byte 1, so counting that byte counts the cards.
        // An unreadable version is still listed.
        if (ReadAll(version.path.c_str(), &bytes))
            version.cards = uint32_t(std::count(bytes.begin(), bytes.end(), '\x01'));
        versions.push_back(version);
    }
    return versions;
}

bool RestoreVersion(const char* path, size_t number, std::string* reason, bool keepCurrent)
{
    std::vector<FileVersion> versions = ListVersions(path);
    if (number == 0 || number > versions.size()) {
        Say(reason, "there is no version " + std::to_string(number) + " (" +
                        std::to_string(versions.size()) + " kept)");
        return false;
    }
    const FileVersion chosen = versions[number - 1];
    // Read first: keeping the current file may prune the chosen one.
    struct stat st;
    std::string bytes;
    // bytes is not used again: the read only proves the version readable before anything is
    // written.
    if (stat(chosen.path.c_str(), &st) != 0 || !ReadAll(chosen.path.c_str(), &bytes)) {
        Say(reason, "the version '" + chosen.path + "' could not be read: " + strerror(errno));
        return false;
    }
    // The tilde makes KeptFiles pass over this copy, so it is neither listed nor pruned. With 10
    // kept and a limit of 10, restoring number 10 needs it: keeping the current file can prune
    // that very version.
    const std::string hold = chosen.path + ".restoring~";
    if (!CopyFile(chosen.path.c_str(), hold.c_str(), st, reason))
        return false;
    std::string why;
    // When this fails the file at path is still untouched. A missing file there counts as kept, so
    // a deleted file can be restored.
    if (keepCurrent && !KeepVersion(path, &why)) {
        Remove(hold);
        Say(reason, "the file now in place could not be kept as a version: " + why);
        return false;
    }
    // st was taken from the chosen version, so path gets back its mode and times as well.
    const bool ok = CopyFile(hold.c_str(), path, st, reason);
    Remove(hold);
    return ok;
}
