#pragma once
// The one way files are replaced: the new content goes into a temporary file
// beside the target (made with O_CLOEXEC), and Commit finishes it: written
// out, given its mode, its attributes and its type, synced, renamed over the
// target, and the folder synced so that the rename lasts. Everything the new
// file carries is on it before the rename, so a reader sees the old file
// whole or the new one with its attributes. Until the rename the old file is
// untouched; Replaced() tells a failure after it (only the folder's sync)
// from one before it.
//
// A target that is not a regular file has no folder entry to replace: a FIFO,
// a character device or a name of the process's own descriptors
// (/dev/stdout, /dev/fd/N), or a link to one, is written to in place as a
// stream (no temporary, no rename, no attributes; what was written before a
// failure stays written); a folder, a socket or a block device is refused
// with the reason.
//
// Paths are limited to B_PATH_NAME_LENGTH bytes (with the NUL).

#include <cstddef>
#include <cstring>
#include <sys/types.h>

#include "platform/support/SupportDefs.h"

enum safe_attributes {
    // The old file's attributes are copied onto the new one (side attributes
    // where the file system refuses extended ones).
    B_SAFE_COPY_ATTRIBUTES,
    // The new file starts without attributes; an old one's are dropped.
    B_SAFE_FRESH_ATTRIBUTES,
    // A plain file that never carries attributes (the side attribute file
    // itself): renamed with rename(2) alone.
    B_SAFE_PLAIN_FILE,
};

// What names a file's content on disk: a file replaced or rewritten since
// (by another program, another save) has another identity.
struct file_identity
{
    bool exists = false;
    uint64 device = 0;
    uint64 inode = 0;
    int64 size = 0;
    int64 seconds = 0;
    int64 nanoseconds = 0;

    bool operator==(const file_identity&) const = default;
};

// Removes the temporaries interrupted replaces of path left beside it
// (hidden, with their side attributes), or with wholeFolder those of every
// file in its folder (for a folder of the program's own): those no writer
// holds (a writer holds its temporary locked until it is renamed). Answers
// how many went.
int RemoveStaleTemporaries(const char* path, bool wholeFolder = false);

// The identity of what stands at path now (exists false when nothing does).
file_identity FileIdentityOf(const char* path);
file_identity FileIdentityFromStat(const struct stat& st);

struct safe_write_options
{
    safe_attributes attributes = B_SAFE_COPY_ATTRIBUTES;
    // The old file's mode is kept; a new file gets newMode less the umask.
    // false: the file gets newMode less the umask whatever the old one had.
    bool keepMode = true;
    mode_t newMode = 0666;
    // The MIME type given to the new file (over a copied one); null keeps what
    // was copied.
    const char* type = nullptr;
    // Synced to the disk (the file, then the folder). false only replaces
    // atomically: for a snapshot rewritten often.
    bool durable = true;
    // A symbolic link at the target is written through to the file it names
    // (a kept dotfile stays a link). false replaces the link itself: for
    // files made in a shared folder, where a planted link must not lead
    // the write elsewhere.
    bool followLink = true;
    // Puts more on the temporary file (its path given) after the old
    // attributes were copied and the type set, before it replaces the old
    // file: what a save must commit together with the content (a cell
    // layout). false fails the commit and keeps the old file. Not for
    // B_SAFE_PLAIN_FILE.
    bool (*beforeRename)(const char* tempPath, void* data) = nullptr;
    // B_SAFE_COPY_ATTRIBUTES: the file whose attributes the new one gets
    // (the one a list was loaded from); null, or a file that is gone, is the
    // target.
    const char* attributesFrom = nullptr;
    // When given: the target must still be this file (or, with exists
    // false, still missing) just before it is replaced; else the commit
    // fails with ESTALE and the file stays as the other writer left it.
    const file_identity* unchangedTarget = nullptr;
    void* beforeRenameData = nullptr;
};

class SafeFileWriter
{
  public:
    SafeFileWriter();
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Starts the temporary file for path.
    bool Open(const char* path, const safe_write_options& options = {});
    bool Write(const void* bytes, size_t length)
    {
        if (length == 0)
            return fFd >= 0;
        // most pieces are small: into the buffer without a call
        if (fFd >= 0 && length <= fCapacity - fUsed) {
            memcpy(fBuffer + fUsed, bytes, length);
            fUsed += length;
            return true;
        }
        return WriteOut(bytes, length);
    }
    bool Put(char byte)
    {
        return fUsed < fCapacity ? (fBuffer[fUsed++] = byte, true) : Write(&byte, 1);
    }
    // The temporary file's descriptor (-1 when none is open), for a caller
    // that writes it through its own stream; the writer's buffer must be
    // empty then (no Write or Put).
    int Descriptor() const { return fFd; }
    bool IsOpen() const { return fFd >= 0; }
    // Before Commit: the file replaces path instead of the name it was
    // opened for (a name known only at the end). path must name a file of
    // the same folder; false, and nothing changed, otherwise.
    bool Retarget(const char* path);
    // Before Commit: the step of safe_write_options::beforeRename.
    void SetBeforeRename(bool (*step)(const char* tempPath, void* data), void* data)
    {
        fOptions.beforeRename = step;
        fOptions.beforeRenameData = data;
    }
    // Finishes the file; type, when given, replaces the type of the options.
    bool Commit(const char* type = nullptr);
    // Drops the temporary file; the old file stays as it was.
    void Abort();

    // What went wrong, for the diagnostic line.
    const char* Error() const { return fError; }
    // The errno of the failure (0 when none).
    int ErrorCode() const { return fErrorCode; }
    // After a failed Commit: true when the new content is in place all the
    // same (the folder could not be synced), false when the old file is.
    bool Replaced() const { return fReplaced; }
    const char* Target() const { return fTarget; }

  private:
    bool OpenStream(const char* path, mode_t mode);
    void ReleaseHeld();
    bool WriteOut(const void* bytes, size_t length);
    bool WriteAt(const void* bytes, size_t length);
    bool Flush();
    bool Fail(const char* what, int error);

    int fFd;
    int fHeld; // holds the temporary's lock from its close to its rename
    char* fBuffer;
    size_t fUsed;
    size_t fCapacity;
    off_t fWritten; // bytes handed to the file so far
    safe_write_options fOptions;
    bool fReplaced;
    bool fStream; // writing a device or a pipe in place
    int fErrorCode;
    char fTarget[B_PATH_NAME_LENGTH];
    char fTemp[B_PATH_NAME_LENGTH + 16];
    char fError[256];
};

// Writes size bytes as the whole new content of path through a
// SafeFileWriter. B_OK, or the error (errno's status) that stopped it.
status_t WriteFileSafely(const char* path, const void* data, size_t size,
                         const safe_write_options& options = {});
