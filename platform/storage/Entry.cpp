/*
 * Names files by normalised absolute path text and asks the disk about them. An entry_ref is only
 * that text with a leaf name derived from it, while a BEntry adds a status that SetTo fills in
 * after checking the enclosing folder. The ref and folder forms of BEntry::SetTo end in the path
 * form, and the queries give up early unless the status is B_OK. File details are not cached: each
 * query looks at the disk again.
 */
#include "platform/storage/Entry.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/storage/Directory.h"
#include "platform/storage/Node.h"
#include "platform/storage/Path.h"
#include "platform/storage/private/StoragePrivate.h"
#include "platform/support/StringUtil.h"

using namespace storage_private;

// #pragma mark - entry_ref

entry_ref::entry_ref()
{
    name[0] = '\0';
}

entry_ref::entry_ref(const char* path)
{
    name[0] = '\0';
    SetTo(path);
}

// The name is rebuilt from the path instead of copied, so a change made directly to the public
// array does not travel with the copy.
entry_ref::entry_ref(const entry_ref& other) : fPath(other.fPath)
{
    UpdateName();
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
    if (this != &other) {
        fPath = other.fPath;
        UpdateName();
    }
    return *this;
}

// Checks the text only, not the disk. A path that cannot be normalised replaces the old one with
// an empty path, so a failed call leaves the ref unset.
status_t entry_ref::SetTo(const char* path)
{
    fPath = NormalPath(path);
    UpdateName();
    return fPath.empty() ? B_BAD_VALUE : B_OK;
}

void entry_ref::Unset()
{
    fPath.clear();
    UpdateName();
}

// Has to run after each change of fPath, since name is a separate array that would otherwise keep
// the old leaf.
void entry_ref::UpdateName()
{
    if (fPath.empty())
        name[0] = '\0';
    else
        BoundedCopy(name, LeafOf(fPath).c_str());
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    // Going through BEntry makes this stricter than entry_ref::SetTo: the enclosing folder must
    // exist.
    BEntry entry(path);
    if (entry.InitCheck() != B_OK)
        return entry.InitCheck();
    return entry.GetRef(ref);
}

// #pragma mark - BEntry

namespace {

// Follows a chain of links to the entry at its end; a dangling link fails.
status_t ResolveLinks(const std::string& path, std::string* resolved)
{
    struct stat st;
    // A path that lstat cannot find is passed on unchanged with B_OK, so that an entry still to be
    // made can be named. Only a link at the leaf leads to realpath; links among the folders above
    // it stay in the path otherwise.
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        *resolved = path;
        return B_OK;
    }
    // With a null buffer realpath allocates the result with malloc, so it has to be released with
    // free.
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return StatusFromErrno(errno);
    *resolved = real;
    free(real);
    return B_OK;
}

} // namespace

BEntry::BEntry() : fStatus(B_NO_INIT) {}

BEntry::BEntry(const char* path, bool traverse) : fStatus(B_NO_INIT)
{
    SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse) : fStatus(B_NO_INIT)
{
    SetTo(ref, traverse);
}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse) : fStatus(B_NO_INIT)
{
    SetTo(dir, path, traverse);
}

BEntry::BEntry(const BEntry& other) = default;
BEntry& BEntry::operator=(const BEntry& other) = default;
BEntry::~BEntry() = default;

status_t BEntry::SetTo(const char* path, bool traverse)
{
    // Clearing first means that any failure below leaves an empty path beside the error status.
    Unset();
    std::string normal = NormalPath(path);
    if (normal.empty())
        return fStatus = B_BAD_VALUE;
    if (traverse) {
        // The same string is input and output; this works because ResolveLinks has finished
        // reading the path when it assigns the result.
        status_t status = ResolveLinks(normal, &normal);
        if (status != B_OK)
            return fStatus = status;
    }
    // The entry need not exist, its folder must.
    if (normal != "/") {
        struct stat st;
        std::string parent = ParentOf(normal);
        if (stat(parent.c_str(), &st) != 0)
            return fStatus = StatusFromErrno(errno);
        if (!S_ISDIR(st.st_mode))
            return fStatus = B_NOT_A_DIRECTORY;
        // A name of exactly B_FILE_NAME_LENGTH bytes is already too long, because the buffer
        // filled by GetName also needs room for the terminating null.
        if (LeafOf(normal).size() >= B_FILE_NAME_LENGTH)
            return fStatus = B_NAME_TOO_LONG;
    }
    fPath = normal;
    return fStatus = B_OK;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
    if (ref == nullptr || !ref->IsValid()) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(ref->PathCString(), traverse);
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
    // An absolute path makes the folder irrelevant, so dir may even be null here.
    if (path != nullptr && path[0] == '/')
        return SetTo(path, traverse);
    if (dir == nullptr || dir->InitCheck() != B_OK) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    std::string full = dir->PathCString();
    // A null or empty path names the folder itself.
    if (path != nullptr && *path != '\0') {
        full += '/';
        full += path;
    }
    return SetTo(full.c_str(), traverse);
}

void BEntry::Unset()
{
    fPath.clear();
    fStatus = B_NO_INIT;
}

bool BEntry::Exists() const
{
    struct stat st;
    // lstat does not follow links, so a dangling link exists.
    return fStatus == B_OK && lstat(fPath.c_str(), &st) == 0;
}

status_t BEntry::GetPath(BPath* path) const
{
    if (path == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK) {
        // The caller's path is emptied so that it does not keep an earlier value that looks like
        // the answer.
        path->Unset();
        return fStatus;
    }
    return path->SetTo(fPath.c_str());
}

status_t BEntry::GetParent(BEntry* parent) const
{
    if (parent == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    std::string up = ParentOf(fPath);
    // No parent text means there is nothing above this entry, as for the root.
    if (up.empty())
        return B_ENTRY_NOT_FOUND;
    return parent->SetTo(up.c_str());
}

status_t BEntry::GetParent(BDirectory* parent) const
{
    if (parent == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    std::string up = ParentOf(fPath);
    if (up.empty())
        return B_ENTRY_NOT_FOUND;
    return parent->SetTo(up.c_str());
}

status_t BEntry::GetRef(entry_ref* ref) const
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    return ref->SetTo(fPath.c_str());
}

status_t BEntry::GetName(char* buffer) const
{
    if (buffer == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    BoundedCopy(buffer, LeafOf(fPath).c_str(), B_FILE_NAME_LENGTH);
    return B_OK;
}

status_t BEntry::GetStat(struct stat* st) const
{
    if (st == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    // Describes a link and not its target. IsFile and IsDirectory build on this, so both are false
    // for a link, even one that leads to a file or folder; set the entry with traverse to ask
    // about the target.
    return lstat(fPath.c_str(), st) == 0 ? B_OK : StatusFromErrno(errno);
}

status_t BEntry::GetSize(off_t* size) const
{
    if (size == nullptr)
        return B_BAD_VALUE;
    struct stat st;
    status_t status = GetStat(&st);
    // On failure the caller's size is left untouched.
    if (status == B_OK)
        *size = st.st_size;
    return status;
}

bool BEntry::IsFile() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}

bool BEntry::IsDirectory() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}

bool BEntry::IsSymLink() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}

status_t BEntry::Rename(const char* path, bool clobber)
{
    if (fStatus != B_OK)
        return fStatus;
    if (path == nullptr || *path == '\0')
        return B_BAD_VALUE;
    // A relative path is joined to the entry's folder, not the current one: "/a/b" renamed to "c"
    // becomes "/a/c".
    std::string target =
        path[0] == '/' ? NormalPath(path) : NormalPath((ParentOf(fPath) + "/" + path).c_str());
    struct stat st;
    // lstat makes a dangling link at the target count as an existing file.
    if (!clobber && lstat(target.c_str(), &st) == 0)
        return B_FILE_EXISTS;
    status_t status = RenameNode(fPath.c_str(), target.c_str());
    // Only this object follows the rename; copies and refs taken earlier keep the old path.
    if (status == B_OK)
        fPath = target;
    return status;
}

status_t BEntry::Remove()
{
    if (fStatus != B_OK)
        return fStatus;
    struct stat st;
    if (lstat(fPath.c_str(), &st) != 0)
        return StatusFromErrno(errno);
    if (S_ISDIR(st.st_mode)) {
        // rmdir removes only an empty folder. The sidecar goes afterwards, so a folder that could
        // not be removed keeps its attributes.
        if (rmdir(fPath.c_str()) != 0)
            return StatusFromErrno(errno);
        // The result is ignored because a folder need not have a sidecar.
        unlink(NodeSidecarPath(fPath.c_str()).c_str());
        return B_OK;
    }
    return RemoveNode(fPath.c_str());
}

// Compares text, not files: two links to one file differ, while two unset entries are equal.
bool BEntry::operator==(const BEntry& other) const
{
    return fStatus == other.fStatus && fPath == other.fPath;
}
