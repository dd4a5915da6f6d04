#pragma once
// A file opened for reading and writing; a BNode, so attributes work too.

#include "platform/storage/Node.h"

class BFile : public BNode
{
  public:
    BFile();
    BFile(const char* path, uint32 openMode);
    BFile(const entry_ref* ref, uint32 openMode);
    BFile(const BEntry* entry, uint32 openMode);
    BFile(const BFile&) = delete;
    BFile& operator=(const BFile&) = delete;
    ~BFile() override;

    // openMode: B_READ_ONLY, B_WRITE_ONLY or B_READ_WRITE, with
    // B_CREATE_FILE, B_ERASE_FILE, B_FAIL_IF_EXISTS, B_OPEN_AT_END added.
    // Asking for write access to a file that may not be written fails.
    status_t SetTo(const char* path, uint32 openMode);
    status_t SetTo(const entry_ref* ref, uint32 openMode);
    status_t SetTo(const BEntry* entry, uint32 openMode);
    void Unset() override;

    bool IsReadable() const;
    bool IsWritable() const;

    // Read and Write go on until all bytes are done or the end of the file;
    // they answer the count or a negative status.
    ssize_t Read(void* buffer, size_t size);
    ssize_t ReadAt(off_t position, void* buffer, size_t size);
    ssize_t Write(const void* buffer, size_t size);
    ssize_t WriteAt(off_t position, const void* buffer, size_t size);
    off_t Seek(off_t position, uint32 seekMode);
    off_t Position() const;

    status_t GetSize(off_t* size) const;
    status_t SetSize(off_t size);
    status_t Sync();

  private:
    int fFd;
    uint32 fMode;
};
