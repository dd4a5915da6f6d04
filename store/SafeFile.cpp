/*
 * Replaces a file by way of a temporary one beside it, so the target keeps its old content until
 * the new one is complete. Open picks the names and creates the temporary file, Write gathers
 * bytes in a buffer that Flush empties to disk, and Commit syncs, closes and renames. fFd and
 * fTemp hold the state: a descriptor of 0 or more means writing is possible, a non-empty fTemp
 * means there is a file to remove. Errors that go through Fail end in Abort, as does destruction,
 * so an uncommitted file is discarded.
 */
#include "store/SafeFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/ProgramFolder.h"
#include "platform/storage/Node.h"
#include "platform/support/FileIO.h"
#include "platform/support/StringUtil.h"

namespace {
const size_t kBufferSize = 1 << 20;
} // namespace

SafeFileWriter::SafeFileWriter() : fFd(-1), fBuffer(nullptr), fUsed(0), fCapacity(0)
{
    fTarget[0] = '\0';
    fTemp[0] = '\0';
    fError[0] = '\0';
}

SafeFileWriter::~SafeFileWriter()
{
    Abort();
    free(fBuffer);
}

// Abort leaves fError alone, so the message outlives the cleanup; the constant false lets callers
// return the call directly.
bool SafeFileWriter::Fail(const char* what, int error)
{
    snprintf(fError, sizeof(fError), "%s: %s", what, strerror(error));
    Abort();
    return false;
}

bool SafeFileWriter::Open(const char* path)
{
    Abort();
    fError[0] = '\0';
    if (path == nullptr || path[0] == '\0') {
        BoundedCopy(fError, "no path");
        return false;
    }
    // Write through a link to the file it names, so the link stays a link.
    char resolved[PATH_MAX];
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && realpath(path, resolved) != nullptr)
        path = resolved;
    if (BoundedCopy(fTarget, path) >= sizeof(fTarget)) {
        BoundedCopy(fError, "path too long");
        return false;
    }
    // "/a/b.txt" gives "/a/.b.txt.XXXXXX" and "b.txt" gives ".b.txt.XXXXXX": the same folder,
    // since a rename cannot cross file systems.
    const char* slash = strrchr(fTarget, '/');
    int written;
    if (slash == nullptr)
        written = snprintf(fTemp, sizeof(fTemp), ".%s.XXXXXX", fTarget);
    else
        written = snprintf(fTemp, sizeof(fTemp), "%.*s/.%s.XXXXXX",
                           static_cast<int>(slash - fTarget), fTarget, slash + 1);
    if (written < 0 || static_cast<size_t>(written) >= sizeof(fTemp)) {
        // No file exists under this name yet, so Abort must not find one to remove.
        fTemp[0] = '\0';
        BoundedCopy(fError, "path too long");
        return false;
    }
    if (fBuffer == nullptr) {
        fBuffer = static_cast<char*>(malloc(kBufferSize));
        if (fBuffer == nullptr) {
            fTemp[0] = '\0';
            BoundedCopy(fError, "no memory");
            return false;
        }
        fCapacity = kBufferSize;
    }
    fUsed = 0;
    fFd = mkstemp(fTemp);
    if (fFd < 0) {
        int error = errno;
        fTemp[0] = '\0';
        return Fail("cannot create a file beside it", error);
    }
    return true;
}

bool SafeFileWriter::Flush()
{
    if (WriteAll(fFd, fBuffer, fUsed) != B_OK)
        return Fail("write failed", errno);
    fUsed = 0;
    return true;
}

bool SafeFileWriter::Write(const void* bytes, size_t length)
{
    if (fFd < 0)
        return false;
    const char* from = static_cast<const char*>(bytes);
    while (length > 0) {
        // A full buffer is flushed only when more bytes follow: 2.5 MiB into an empty one flushes
        // twice and leaves 0.5 MiB for Commit.
        if (fUsed == fCapacity && !Flush())
            return false;
        size_t room = fCapacity - fUsed;
        size_t n = length < room ? length : room;
        memcpy(fBuffer + fUsed, from, n);
        fUsed += n;
        from += n;
        length -= n;
    }
    return true;
}

bool SafeFileWriter::Commit(const char* type)
{
    if (fFd < 0)
        return false;
    if (!Flush())
        return false;
    struct stat old;
    bool hadOld = stat(fTarget, &old) == 0;
    mode_t mode;
    if (hadOld) {
        mode = old.st_mode & 07777;
    } else {
        // umask can only be read by setting it, hence the second call to restore it. A mask of 022
        // gives 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(fFd, mode) != 0)
        return Fail("cannot set the file mode", errno);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (fsync(fFd) != 0)
        return Fail("fsync failed", errno);
    int fd = fFd;
    // Cleared before close, so that Abort, called through Fail, does not close the descriptor a
    // second time.
    fFd = -1;
    if (close(fd) != 0) {
        fFd = -1;
        return Fail("close failed", errno);
    }
    if (hadOld && CopyNodeAttributes(fTarget, fTemp) != B_OK)
        return Fail("cannot copy the attributes", errno != 0 ? errno : EIO);
    if (type != nullptr)
        SetThisType(fTemp, type, "");
    if (RenameNode(fTemp, fTarget) != B_OK)
        return Fail("cannot replace the file", errno != 0 ? errno : EIO);
    // The temporary name is gone after the rename; Abort has nothing left to remove.
    fTemp[0] = '\0';
    // Make the rename itself durable.
    char folder[sizeof(fTarget)];
    BoundedCopy(folder, fTarget);
    char* slash = strrchr(folder, '/');
    if (slash != nullptr) {
        // For a file in the root, such as "/x", the slash itself is the folder and must stay.
        if (slash == folder)
            slash[1] = '\0';
        else
            *slash = '\0';
        int dirFd = open(folder, O_RDONLY | O_DIRECTORY);
        if (dirFd >= 0) {
            fsync(dirFd);
            close(dirFd);
        }
    }
    return true;
}

void SafeFileWriter::Abort()
{
    if (fFd >= 0) {
        close(fFd);
        fFd = -1;
    }
    if (fTemp[0] != '\0') {
        RemoveNode(fTemp);
        fTemp[0] = '\0';
    }
    fUsed = 0;
}
