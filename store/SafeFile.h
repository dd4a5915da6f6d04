#pragma once
// Writes a file so that a failure never harms the old one: into a temporary
// file beside it, every write, the flush, fsync and close checked, the old
// file's attributes and mode copied, then renamed over it.

#include <cstddef>

class SafeFileWriter
{
  public:
    SafeFileWriter();
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Starts the temporary file for path (a symbolic link is written through
    // to its target).
    bool Open(const char* path);
    bool Write(const void* bytes, size_t length);
    bool Put(char byte)
    {
        return fUsed < fCapacity ? (fBuffer[fUsed++] = byte, true) : Write(&byte, 1);
    }
    // Finishes the file; type, when given, becomes its MIME type unless its
    // type already holds it.
    bool Commit(const char* type = nullptr);
    // Drops the temporary file; the old file stays as it was.
    void Abort();

    // What went wrong, for the diagnostic line.
    const char* Error() const { return fError; }
    const char* Target() const { return fTarget; }

  private:
    bool Flush();
    bool Fail(const char* what, int error);

    int fFd;
    char* fBuffer;
    size_t fUsed;
    size_t fCapacity;
    char fTarget[4096];
    char fTemp[4096];
    char fError[256];
};
