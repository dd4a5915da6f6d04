/*
 * Holds one path in the form NormalPath gives it, together with a status. Text given as a path,
 * leaf or ref passes through the first SetTo, which either stores the result with B_OK or leaves
 * the text empty with an error. Path and Leaf hand out pointers into the stored string, valid only
 * until the object changes.
 */
#include "platform/storage/Path.h"

#include "platform/storage/Entry.h"
#include "platform/storage/private/StoragePrivate.h"

using namespace storage_private;

BPath::BPath() : fStatus(B_NO_INIT) {}

BPath::BPath(const char* path, const char* leaf, bool normalize) : fStatus(B_NO_INIT)
{
    SetTo(path, leaf, normalize);
}

BPath::BPath(const BEntry* entry) : fStatus(B_NO_INIT)
{
    SetTo(entry);
}

BPath::BPath(const entry_ref* ref) : fStatus(B_NO_INIT)
{
    SetTo(ref);
}

BPath::BPath(const BPath& other) = default;
BPath& BPath::operator=(const BPath& other) = default;

BPath& BPath::operator=(const char* path)
{
    SetTo(path);
    return *this;
}

BPath::~BPath() = default;

status_t BPath::SetTo(const char* path, const char* leaf, bool)
{
    Unset();
    if (path == nullptr || *path == '\0')
        return fStatus = B_BAD_VALUE;
    if (leaf != nullptr && leaf[0] == '/')
        return fStatus = B_BAD_VALUE;
    std::string full(path);
    if (leaf != nullptr && *leaf != '\0') {
        full += '/';
        full += leaf;
    }
    fPath = NormalPath(full.c_str());
    if (fPath.empty())
        return fStatus = B_ENTRY_NOT_FOUND;
    // The limit counts the terminating NUL, so a path of exactly B_PATH_NAME_LENGTH characters is
    // already too long.
    if (fPath.size() >= B_PATH_NAME_LENGTH) {
        fPath.clear();
        return fStatus = B_NAME_TOO_LONG;
    }
    return fStatus = B_OK;
}

status_t BPath::SetTo(const BEntry* entry)
{
    if (entry == nullptr) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    return entry->GetPath(this);
}

status_t BPath::SetTo(const entry_ref* ref)
{
    if (ref == nullptr || !ref->IsValid()) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(ref->PathCString());
}

void BPath::Unset()
{
    fPath.clear();
    fStatus = B_NO_INIT;
}

const char* BPath::Path() const
{
    return fStatus == B_OK ? fPath.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
    if (fStatus != B_OK)
        return nullptr;
    if (fPath == "/")
        return fPath.c_str() + 1;
    // In "/a/b" the last slash is at 2, so the leaf starts at 3.
    return fPath.c_str() + fPath.rfind('/') + 1;
}

status_t BPath::GetParent(BPath* parent) const
{
    if (parent == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    std::string up = ParentOf(fPath);
    if (up.empty())
        return B_ENTRY_NOT_FOUND;
    // up is a separate string, so parent may be this same object.
    return parent->SetTo(up.c_str());
}

status_t BPath::Append(const char* path, bool normalize)
{
    if (fStatus != B_OK)
        return fStatus;
    if (path == nullptr || path[0] == '/')
        return B_BAD_VALUE;
    if (*path == '\0')
        return B_OK;
    // SetTo clears fPath before it reads its argument, so it has to be given a copy, which also
    // restores the path after a failure.
    std::string base = fPath;
    status_t status = SetTo(base.c_str(), path, normalize);
    if (status != B_OK) {
        // A failed append keeps the path as it was.
        fPath = base;
        fStatus = B_OK;
    }
    return status;
}

bool BPath::operator==(const BPath& other) const
{
    // Two paths without text are equal only if they failed with the same status.
    return fStatus == other.fStatus && fPath == other.fPath;
}

bool BPath::operator==(const char* path) const
{
    // Null equals a path that is not set, in line with Path answering null for one.
    if (path == nullptr)
        return fStatus != B_OK;
    return fStatus == B_OK && fPath == path;
}
