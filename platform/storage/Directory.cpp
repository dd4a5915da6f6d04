/*
 * Points a node at a folder and answers path questions about it. The ref and entry forms of SetTo
 * reduce their argument to a path and end in the path form, which lets BNode take the path and
 * then checks that it names a folder. The result is kept as the init status, which must be B_OK
 * before the stored path serves as a base for relative names.
 */
#include "platform/storage/Directory.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/storage/Entry.h"
#include "platform/storage/private/StoragePrivate.h"

using namespace storage_private;

BDirectory::BDirectory() = default;

BDirectory::BDirectory(const char* path)
{
    SetTo(path);
}

BDirectory::BDirectory(const entry_ref* ref)
{
    SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry)
{
    SetTo(entry);
}

BDirectory::~BDirectory() = default;

status_t BDirectory::SetTo(const char* path)
{
    status_t status = BNode::SetTo(path);
    if (status != B_OK)
        return status;
    struct stat st;
    // stat follows links, so a link to a folder is accepted as a folder.
    if (stat(PathCString(), &st) != 0)
        return SetInitStatus(StatusFromErrno(errno));
    if (!S_ISDIR(st.st_mode))
        return SetInitStatus(B_NOT_A_DIRECTORY);
    return B_OK;
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
    if (ref == nullptr || !ref->IsValid())
        return SetInitStatus(B_BAD_VALUE);
    return SetTo(ref->PathCString());
}

status_t BDirectory::SetTo(const BEntry* entry)
{
    if (entry == nullptr || entry->InitCheck() != B_OK)
        return SetInitStatus(B_BAD_VALUE);
    return SetTo(entry->PathCString());
}

bool BDirectory::Contains(const char* path) const
{
    if (InitCheck() != B_OK || path == nullptr)
        return false;
    std::string full = path[0] == '/'
                           ? NormalPath(path)
                           : NormalPath((std::string(PathCString()) + "/" + path).c_str());
    std::string base = PathCString();
    // The folder does not contain itself, so an equal path is refused along with one that lacks
    // the prefix.
    if (full == base || full.compare(0, base.size(), base) != 0)
        return false;
    // A shared prefix must end at a slash: with base "/a/b", the path "/a/bc" has 'c' at index 4
    // and is refused. The root already ends in its slash.
    if (base != "/" && full[base.size()] != '/')
        return false;
    struct stat st;
    // lstat looks at the link itself, so a dangling link counts as contained.
    return lstat(full.c_str(), &st) == 0;
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
    if (entry == nullptr)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return InitCheck();
    return entry->SetTo(PathCString());
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
    if (path == nullptr || *path == '\0')
        return B_BAD_VALUE;
    std::string full;
    // An absolute path does not use this folder, so it works on an unset object too.
    if (path[0] == '/') {
        full = NormalPath(path);
    } else {
        if (InitCheck() != B_OK)
            return InitCheck();
        full = NormalPath((std::string(PathCString()) + "/" + path).c_str());
    }
    if (mkdir(full.c_str(), 0755) != 0)
        return StatusFromErrno(errno);
    return dir != nullptr ? dir->SetTo(full.c_str()) : B_OK;
}

// Works upwards by recursion until a folder exists, then makes the missing ones on the way back.
// With only "/a" present, "/a/b/c" makes "/a/b" first and then "/a/b/c".
status_t create_directory(const char* path, mode_t mode)
{
    std::string full = NormalPath(path);
    if (full.empty())
        return B_BAD_VALUE;
    struct stat st;
    if (stat(full.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
    std::string parent = ParentOf(full);
    if (!parent.empty()) {
        status_t status = create_directory(parent.c_str(), mode);
        if (status != B_OK)
            return status;
    }
    // Someone else may make the folder between the stat above and this call, so EEXIST is not a
    // failure.
    if (mkdir(full.c_str(), mode) != 0 && errno != EEXIST)
        return StatusFromErrno(errno);
    return B_OK;
}
