#pragma once
// An absolute path as a value; an unset BPath has no path.

#include <string>

#include "platform/storage/StorageDefs.h"

class BEntry;
struct entry_ref;

class BPath
{
  public:
    BPath();
    // leaf, when given, is appended. Relative paths are taken against the
    // current folder; "." and ".." are folded, links are not resolved.
    BPath(const char* path, const char* leaf = nullptr, bool normalize = false);
    BPath(const BEntry* entry);
    BPath(const entry_ref* ref);
    BPath(const BPath& other);
    BPath& operator=(const BPath& other);
    BPath& operator=(const char* path);
    virtual ~BPath();

    status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
    status_t SetTo(const BEntry* entry);
    status_t SetTo(const entry_ref* ref);
    void Unset();
    status_t InitCheck() const { return fStatus; }

    // Null when unset.
    const char* Path() const;
    // The last component; null when unset.
    const char* Leaf() const;
    // B_ENTRY_NOT_FOUND for the root folder.
    status_t GetParent(BPath* parent) const;
    // Appends a relative path; an absolute one is refused.
    status_t Append(const char* path, bool normalize = false);

    bool operator==(const BPath& other) const;
    bool operator==(const char* path) const;
    bool operator!=(const BPath& other) const { return !(*this == other); }

  private:
    std::string fPath;
    status_t fStatus;
};
