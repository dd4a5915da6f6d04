/*
 * Resolves a folder constant to an absolute path, from environment variables first and the
 * password database last. The private helpers answer an empty string when no home folder is known,
 * and the public functions turn that into B_ENTRY_NOT_FOUND. The variant with a character buffer
 * goes through the BPath variant, and the mapping of old paths uses the same home lookup, so they
 * agree on where home is.
 */
#include "platform/storage/FindDirectory.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>

#include "platform/storage/Directory.h"
#include "platform/storage/Path.h"
#include "platform/support/StringUtil.h"

namespace {

std::string HomeFolder()
{
    const char* home = getenv("HOME");
    // An unset, empty or relative HOME is passed over, and the password entry of the real user id
    // is tried under the same rule.
    if (home != nullptr && home[0] == '/')
        return home;
    struct passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return std::string();
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgFolder(const char* variable, const char* fallbackBelowHome)
{
    const char* value = getenv(variable);
    if (value != nullptr && value[0] == '/')
        return value;
    std::string home = HomeFolder();
    if (home.empty())
        return home;
    return home + "/" + fallbackBelowHome;
}

} // namespace

status_t find_directory(directory_which which, BPath* path, bool create, void*)
{
    if (path == nullptr)
        return B_BAD_VALUE;
    std::string folder;
    switch (which) {
    case B_USER_DIRECTORY:
        folder = HomeFolder();
        break;
    case B_USER_SETTINGS_DIRECTORY:
        folder = XdgFolder("XDG_CONFIG_HOME", ".config");
        break;
    case B_USER_DATA_DIRECTORY:
        folder = XdgFolder("XDG_DATA_HOME", ".local/share");
        break;
    case B_USER_CACHE_DIRECTORY:
        folder = XdgFolder("XDG_CACHE_HOME", ".cache");
        break;
    default:
        return B_BAD_VALUE;
    }
    if (folder.empty())
        return B_ENTRY_NOT_FOUND;
    if (create) {
        status_t status = create_directory(folder.c_str(), 0700);
        if (status != B_OK)
            return status;
    }
    return path->SetTo(folder.c_str());
}

status_t find_directory(directory_which which, dev_t, bool create, char* buffer, int32 length)
{
    if (buffer == nullptr || length <= 0)
        return B_BAD_VALUE;
    BPath path;
    status_t status = find_directory(which, &path, create);
    if (status != B_OK)
        return status;
    // A result that reaches the buffer size means that the path and its terminator did not fit.
    if (BoundedCopy(buffer, path.Path(), size_t(length)) >= size_t(length))
        return B_NAME_TOO_LONG;
    return B_OK;
}

status_t map_system_path(const char* oldPath, char* buffer, size_t size)
{
    if (oldPath == nullptr || buffer == nullptr || size == 0)
        return B_BAD_VALUE;
    static const char kOldHome[] = "/boot/home";
    const size_t prefix = sizeof(kOldHome) - 1;
    std::string mapped;
    // The character after the prefix must end the path or start a new component: "/boot/home/a" is
    // mapped, while "/boot/homestead" is copied as it is.
    if (strncmp(oldPath, kOldHome, prefix) == 0 &&
        (oldPath[prefix] == '\0' || oldPath[prefix] == '/')) {
        std::string home = HomeFolder();
        if (home.empty())
            return B_ENTRY_NOT_FOUND;
        // The rest of the old path brings its own slash, so "/home/u/" and "/boot/home/a" give
        // "/home/u/a". A home of "/" keeps its slash, or "/boot/home" alone would map to an empty
        // string.
        if (home.size() > 1 && home.back() == '/')
            home.pop_back();
        mapped = home + (oldPath + prefix);
    } else {
        mapped = oldPath;
    }
    if (BoundedCopy(buffer, mapped.c_str(), size) >= size)
        return B_NAME_TOO_LONG;
    return B_OK;
}
