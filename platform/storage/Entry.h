#pragma once
// Names of files: entry_ref (a value naming one entry by its absolute path)
// and BEntry (an entry looked at on disk, with or without following links).

#include <string>
#include <sys/stat.h>

#include "platform/storage/StorageDefs.h"

class BPath;
class BDirectory;

struct entry_ref
{
    entry_ref();
    // Takes the path as absolute (relative ones against the current folder),
    // with "." and ".." folded; links are not resolved.
    explicit entry_ref(const char* path);
    entry_ref(const entry_ref& other);
    entry_ref& operator=(const entry_ref& other);

    status_t SetTo(const char* path);
    void Unset();
    bool IsValid() const { return !fPath.empty(); }

    // The absolute path; empty for an unset ref.
    std::string Path() const { return fPath; }
    const char* PathCString() const { return fPath.c_str(); }

    bool operator==(const entry_ref& other) const { return fPath == other.fPath; }
    bool operator!=(const entry_ref& other) const { return fPath != other.fPath; }

    // The leaf name ("" for an unset ref, "/" for the root).
    char name[B_FILE_NAME_LENGTH];

  private:
    void UpdateName();

    std::string fPath;
};

class BEntry
{
  public:
    BEntry();
    // traverse false takes a symbolic link as itself; true resolves it.
    BEntry(const char* path, bool traverse = false);
    BEntry(const entry_ref* ref, bool traverse = false);
    BEntry(const BDirectory* dir, const char* path, bool traverse = false);
    BEntry(const BEntry& other);
    BEntry& operator=(const BEntry& other);
    virtual ~BEntry();

    status_t SetTo(const char* path, bool traverse = false);
    status_t SetTo(const entry_ref* ref, bool traverse = false);
    status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
    void Unset();

    // B_OK when the entry's folder exists (the entry itself need not).
    status_t InitCheck() const { return fStatus; }
    bool Exists() const;

    status_t GetPath(BPath* path) const;
    status_t GetParent(BEntry* parent) const;
    status_t GetParent(BDirectory* parent) const;
    status_t GetRef(entry_ref* ref) const;
    status_t GetName(char* buffer) const; // buffer of B_FILE_NAME_LENGTH
    status_t GetSize(off_t* size) const;
    status_t GetStat(struct stat* st) const;

    bool IsFile() const;
    bool IsDirectory() const;
    bool IsSymLink() const;

    // Renames the entry (a relative path stays in the same folder); its
    // attributes go with it, also those kept beside the file.
    status_t Rename(const char* path, bool clobber = false);
    // Removes the entry and any attributes kept beside it.
    status_t Remove();

    // The absolute path; empty when not initialised.
    const char* PathCString() const { return fPath.c_str(); }

    bool operator==(const BEntry& other) const;
    bool operator!=(const BEntry& other) const { return !(*this == other); }

  private:
    std::string fPath;
    status_t fStatus;
};

status_t get_ref_for_path(const char* path, entry_ref* ref);
