#pragma once
// A folder.

#include "platform/storage/Node.h"

class BEntry;

class BDirectory : public BNode
{
  public:
    BDirectory();
    BDirectory(const char* path);
    BDirectory(const entry_ref* ref);
    BDirectory(const BEntry* entry);
    ~BDirectory() override;

    // Fails for a missing path (B_ENTRY_NOT_FOUND) and for a non-folder
    // (B_NOT_A_DIRECTORY).
    status_t SetTo(const char* path);
    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const BEntry* entry);

    bool Contains(const char* path) const;
    status_t GetEntry(BEntry* entry) const;
    // Makes a folder (relative to this one unless path is absolute).
    status_t CreateDirectory(const char* path, BDirectory* dir = nullptr);
};

// Makes path and every missing folder above it with the given mode.
status_t create_directory(const char* path, mode_t mode);
