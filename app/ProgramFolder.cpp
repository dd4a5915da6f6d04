/*
 * Works out which folder the program's paths start from, keeps it in path2app, and tests or sets
 * the MIME type of single files. Each finder fills a buffer given by GetPath2APP() and returns
 * false when it has no folder or the text does not fit, which lets the next source be tried.
 * ProgramFolder() searches only while path2app is empty, whereas a direct call of GetPath2APP()
 * searches again.
 */
#include "app/ProgramFolder.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/app/Application.h"
#include "platform/storage/Entry.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "platform/storage/Path.h"
#include "platform/support/FileIO.h"
#include "platform/support/StringUtil.h"
#include "store/NoticeReceiver.h"

char path2app[1024];

namespace {

const char kOldHome[] = "/boot/home/";

// The folder of the running executable, with a trailing "/".
bool ProgramFolderOfExecutable(char* folder, size_t size)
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
    BPath path;
    if (entry.InitCheck() != B_OK || entry.GetParent(&parent) != B_OK ||
        parent.GetPath(&path) != B_OK)
        return false;
    const char* text = path.Path();
    // The root already ends in a slash, so "/" stays "/" while "/data" becomes "/data/".
    // snprintf() returns the length it wanted, so a result equal to size has been cut and counts
    // as a failure.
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
    // The finders work on a local buffer, so a cut path from a failed one does not reach path2app.
    char folder[sizeof(path2app)];
    if (ProgramFolderFromEnvironment(folder, sizeof(folder)) ||
        ProgramFolderOfExecutable(folder, sizeof(folder))) {
        BoundedCopy(path2app, folder);
        return;
    }
    UserNotice("Can't get my Path !\nakt.Path: /boot/home/", B_NOTICE_INFO);
    // The old system's home is the user's home here.
    if (map_system_path(kOldHome, path2app, sizeof(path2app)) != B_OK)
        BoundedCopy(path2app, kOldHome);
}

const char* ProgramFolder()
{
    // Static storage starts zeroed, so an empty first byte means that no search has run yet.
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
    // A current type of "text/x-dv_data" already contains "text/x-dv" and is left alone. The
    // caller gets the same false for this as for a file that cannot be opened.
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
    // This test comes before the pattern: "image/x-rgb" is refused even when the pattern is
    // "image/".
    if (strstr(type, "image/x-r") != nullptr)
        return false;
    return strstr(type, pattern) != nullptr;
}
