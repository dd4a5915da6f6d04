#include "store/ProgramFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/app/Application.h"
#include "platform/storage/Entry.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "platform/storage/Path.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/FileIO.h"
#include "platform/support/StringUtil.h"
#include "store/NoticeReceiver.h"

char path2app[B_PATH_NAME_LENGTH];

namespace {

const char kOldHome[] = "/boot/home/";

// Folders of the system's programs: never a place for the user's data,
// even for a user (root) who may write there.
const char* const kSystemProgramFolders[] = {"/usr/bin", "/usr/local/bin", "/bin", "/usr/games",
                                             "/usr/local/games"};

// An installed program's folder: one of the system's, or one this user
// cannot write to.
bool IsInstalledFolder(const char* folder)
{
    for (const char* system : kSystemProgramFolders) {
        if (strcmp(folder, system) == 0)
            return true;
    }
    return faccessat(AT_FDCWD, folder, W_OK, AT_EACCESS) != 0;
}

// "<user folder>/dravo/" with a trailing "/", made when missing.
bool UserFolderOfDravo(directory_which which, char* folder, size_t size)
{
    BPath base;
    if (find_directory(which, &base, true) != B_OK ||
        snprintf(folder, size, "%s/dravo/", base.Path()) >= int(size))
        return false;
    return mkdir(folder, 0755) == 0 || errno == EEXIST;
}

// The running executable and its folder (no trailing "/").
bool ExecutableAndFolder(BPath* executable, BPath* folder)
{
    entry_ref ref;
    app_info info;
    if (be_app != nullptr && be_app->GetAppInfo(&info) == B_OK) {
        ref = info.ref;
    } else {
        // A tool without an application object.
        std::string exe = ExecutablePath();
        if (exe.empty())
            return false;
        ref.SetTo(exe.c_str());
    }
    BEntry entry(&ref, false);
    BEntry parent;
    return entry.InitCheck() == B_OK && entry.GetPath(executable) == B_OK &&
           entry.GetParent(&parent) == B_OK && parent.GetPath(folder) == B_OK;
}

// The folder of the running executable, with a trailing "/"; for an
// installed program the user's data folder for Dravo instead.
bool ProgramFolderOfExecutable(char* folder, size_t size)
{
    BPath executable, path;
    if (!ExecutableAndFolder(&executable, &path))
        return false;
    const char* text = path.Path();
    if (IsInstalledFolder(text))
        return UserFolderOfDravo(B_USER_DATA_DIRECTORY, folder, size);
    bool root = strcmp(text, "/") == 0;
    return snprintf(folder, size, "%s%s", text, root ? "" : "/") < int(size);
}

// DRAVO_PROGRAM_DIR names the program folder where the executable's own
// folder is not the place for data (tests, read-only installs).
bool ProgramFolderFromEnvironment(char* folder, size_t size)
{
    const char* given = getenv("DRAVO_PROGRAM_DIR");
    if (given == nullptr || *given == '\0')
        return false;
    BPath path(given);
    if (path.InitCheck() != B_OK)
        return false;
    const char* text = path.Path();
    bool root = strcmp(text, "/") == 0;
    return snprintf(folder, size, "%s%s", text, root ? "" : "/") < int(size);
}

} // namespace

void GetPath2APP()
{
    char folder[sizeof(path2app)];
    if (ProgramFolderFromEnvironment(folder, sizeof(folder)) ||
        ProgramFolderOfExecutable(folder, sizeof(folder))) {
        BoundedCopy(path2app, folder);
        return;
    }
    // (the reason is ours: mostly a folder deeper than a path may name)
    DiagPrintf("dravo: the program's folder cannot be used: its path cannot be read or is "
               "longer than %d bytes\n",
               B_PATH_NAME_LENGTH - 1);
    UserNotice("Can't get my Path !\nakt.Path: /boot/home/", B_NOTICE_INFO);
    // The old system's home is the user's home here.
    if (map_system_path(kOldHome, path2app, sizeof(path2app)) != B_OK)
        BoundedCopy(path2app, kOldHome);
}

bool ProgramSettingsFile(char* path, size_t size)
{
    BPath executable, folder;
    if (!ExecutableAndFolder(&executable, &folder))
        return false;
    if (!IsInstalledFolder(folder.Path()))
        return snprintf(path, size, "%s", executable.Path()) < int(size);
    char config[B_PATH_NAME_LENGTH];
    if (!UserFolderOfDravo(B_USER_SETTINGS_DIRECTORY, config, sizeof(config)) ||
        snprintf(path, size, "%ssettings", config) >= int(size))
        return false;
    // Made once, with a line for whoever opens it.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST;
    static const char kNote[] = "Dravo keeps its window settings as attributes of this file "
                                "(dv_rect, dv_color, dv_image).\n";
    bool written = WriteAll(fd, kNote, sizeof(kNote) - 1) == B_OK;
    return close(fd) == 0 && written;
}

const char* ProgramFolder()
{
    if (path2app[0] == '\0')
        GetPath2APP();
    return path2app;
}

bool SetThisType(const char* path, const char* type, const char*)
{
    if (path == nullptr || type == nullptr)
        return false;
    BNode node(path);
    if (node.InitCheck() != B_OK)
        return false;
    BNodeInfo info(&node);
    char current[B_MIME_TYPE_LENGTH];
    if (info.GetType(current) == B_OK && strstr(current, type) != nullptr)
        return false;
    // Only a type that was really written counts as changed.
    return info.SetType(type) == B_OK;
}

bool IsNodeTypeOk(const char* path, const char* pattern)
{
    if (path == nullptr || pattern == nullptr)
        return false;
    BNode node(path);
    if (node.InitCheck() != B_OK)
        return false;
    BNodeInfo info(&node);
    char type[B_MIME_TYPE_LENGTH];
    if (info.GetType(type) != B_OK)
        return false;
    if (strstr(type, "image/x-r") != nullptr)
        return false;
    return strstr(type, pattern) != nullptr;
}
