/*
 * Opens a file and moves bytes through a descriptor that the object owns. SetTo turns the mode
 * bits into open flags, checks what was opened, hands the path to BNode and only then stores the
 * descriptor and mode. A negative fFd therefore means that no file is open, and the calls that
 * need one answer B_NO_INIT. Read, Write and Seek share the kernel's file position, while ReadAt
 * and WriteAt are given theirs. Unset closes the descriptor, and both SetTo and the destructor go
 * through it.
 */
#include "platform/storage/File.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/Entry.h"
#include "platform/storage/private/StoragePrivate.h"

using namespace storage_private;

namespace {

// One read or write call moves at most this much on Linux.
const size_t kChunk = 0x40000000;

} // namespace

// The other constructors delegate here first: SetTo begins with Unset, which would close a random
// descriptor if fFd were not yet -1.
BFile::BFile() : fFd(-1), fMode(0) {}

BFile::BFile(const char* path, uint32 openMode) : BFile()
{
    SetTo(path, openMode);
}

BFile::BFile(const entry_ref* ref, uint32 openMode) : BFile()
{
    SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode) : BFile()
{
    SetTo(entry, openMode);
}

BFile::~BFile()
{
    Unset();
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
    // The previous file is closed before the arguments are checked, so a failed SetTo never leaves
    // the old one open.
    Unset();
    std::string normal = NormalPath(path);
    if (normal.empty())
        return SetInitStatus(B_BAD_VALUE);

    // O_CLOEXEC keeps the descriptor out of programs started by exec, and O_NOCTTY stops a
    // terminal device from becoming the controlling terminal.
    int flags = O_CLOEXEC | O_NOCTTY;
    switch (openMode & B_ACCESS_MODE_MASK) {
    case B_READ_ONLY:
        flags |= O_RDONLY;
        break;
    case B_WRITE_ONLY:
        flags |= O_WRONLY;
        break;
    case B_READ_WRITE:
        flags |= O_RDWR;
        break;
    default:
        return SetInitStatus(B_BAD_VALUE);
    }
    if (openMode & B_CREATE_FILE)
        flags |= O_CREAT;
    // O_EXCL is defined only together with O_CREAT, so B_FAIL_IF_EXISTS has no effect without
    // B_CREATE_FILE.
    if ((openMode & B_FAIL_IF_EXISTS) && (openMode & B_CREATE_FILE))
        flags |= O_EXCL;
    if (openMode & B_ERASE_FILE)
        flags |= O_TRUNC;
    if (openMode & B_OPEN_AT_END)
        flags |= O_APPEND;

    // A file without any write permission is not written, also not by root
    // (who the kernel would let through).
    struct stat st;
    // The mask picks the three write bits: 0444 & 0222 is 0 and is refused, 0644 & 0222 is 0200
    // and goes on. A file that does not exist yet fails stat and is left to open.
    if ((openMode & B_ACCESS_MODE_MASK) != B_READ_ONLY && geteuid() == 0 &&
        stat(normal.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
        return SetInitStatus(B_PERMISSION_DENIED);

    // The mode matters only for a new file and is reduced by the umask: 0666 under 022 gives 0644.
    int fd = open(normal.c_str(), flags, 0666);
    if (fd < 0)
        return SetInitStatus(StatusFromErrno(errno));
    // A folder can be opened for reading, so success of open is not enough. fstat asks about the
    // very file that was opened, whatever has happened to the path since.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return SetInitStatus(B_IS_A_DIRECTORY);
    }
    // Comes after open, so that a file just made by B_CREATE_FILE is there for the node. Until fFd
    // is set below, each failing branch must close fd itself.
    status_t status = BNode::SetTo(normal.c_str());
    if (status != B_OK) {
        close(fd);
        return SetInitStatus(status);
    }
    fFd = fd;
    fMode = openMode;
    return B_OK;
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
    if (ref == nullptr || !ref->IsValid()) {
        // A bad ref closes the previous file too, just as a bad path does.
        Unset();
        return SetInitStatus(B_BAD_VALUE);
    }
    return SetTo(ref->PathCString(), openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
    if (entry == nullptr || entry->InitCheck() != B_OK) {
        Unset();
        return SetInitStatus(B_BAD_VALUE);
    }
    return SetTo(entry->PathCString(), openMode);
}

void BFile::Unset()
{
    if (fFd >= 0)
        close(fFd);
    // Resetting the descriptor makes a repeated Unset harmless, such as the destructor's after an
    // explicit one.
    fFd = -1;
    fMode = 0;
    BNode::Unset();
}

// Tells how the file was opened, not what its permissions allow now.
bool BFile::IsReadable() const
{
    uint32 access = fMode & B_ACCESS_MODE_MASK;
    return fFd >= 0 && (access == B_READ_ONLY || access == B_READ_WRITE);
}

bool BFile::IsWritable() const
{
    uint32 access = fMode & B_ACCESS_MODE_MASK;
    return fFd >= 0 && (access == B_WRITE_ONLY || access == B_READ_WRITE);
}

// Repeats read until the buffer is full or the file ends, so a count below size is normal at the
// end: asking for 10 bytes of a 4-byte file reads 4, then 0, and returns 4. A null buffer is
// accepted when size is 0.
ssize_t BFile::Read(void* buffer, size_t size)
{
    if (fFd < 0)
        return B_NO_INIT;
    if (buffer == nullptr && size > 0)
        return B_BAD_VALUE;
    char* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        // A request of 0x60000000 bytes goes out as 0x40000000 and then 0x20000000.
        ssize_t n = read(fFd, bytes + done, std::min(size - done, kChunk));
        if (n < 0) {
            // A signal interrupted the call before it moved any bytes, so the same piece is tried
            // again.
            if (errno == EINTR)
                continue;
            // Bytes already read have advanced the file position, so their count is reported in
            // place of the error.
            return done > 0 ? ssize_t(done) : StatusFromErrno(errno);
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
    if (fFd < 0)
        return B_NO_INIT;
    if ((buffer == nullptr && size > 0) || position < 0)
        return B_BAD_VALUE;
    char* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        // pread does not move the file position, so the offset is advanced by hand: from position
        // 100, after 30 bytes, the next call reads at 130.
        ssize_t n = pread(fFd, bytes + done, std::min(size - done, kChunk), position + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? ssize_t(done) : StatusFromErrno(errno);
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

// Returns either the full size or an error. Unlike Read, a failure after some pieces hides their
// count, though those bytes are written and the position has moved.
ssize_t BFile::Write(const void* buffer, size_t size)
{
    if (fFd < 0)
        return B_NO_INIT;
    if (buffer == nullptr && size > 0)
        return B_BAD_VALUE;
    const char* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fFd, bytes + done, std::min(size - done, kChunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return StatusFromErrno(errno);
        }
        done += size_t(n);
    }
    return ssize_t(done);
}

// Follows the all-or-error result of Write but leaves the file position where it was.
ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (fFd < 0)
        return B_NO_INIT;
    if ((buffer == nullptr && size > 0) || position < 0)
        return B_BAD_VALUE;
    const char* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t n =
            pwrite(fFd, bytes + done, std::min(size - done, kChunk), position + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return StatusFromErrno(errno);
        }
        done += size_t(n);
    }
    return ssize_t(done);
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
    if (fFd < 0)
        return B_NO_INIT;
    // Any mode other than the two named ones counts from the start of the file.
    int whence = seekMode == SEEK_FROM_CURRENT ? SEEK_CUR
                 : seekMode == SEEK_FROM_END   ? SEEK_END
                                               : SEEK_SET;
    off_t result = lseek(fFd, position, whence);
    // A successful seek returns the new offset from the start, so negative results are left free
    // for error codes.
    return result < 0 ? StatusFromErrno(errno) : result;
}

off_t BFile::Position() const
{
    if (fFd < 0)
        return B_NO_INIT;
    // Moving by zero from the current place reports the position without changing it.
    off_t result = lseek(fFd, 0, SEEK_CUR);
    return result < 0 ? StatusFromErrno(errno) : result;
}

status_t BFile::GetSize(off_t* size) const
{
    if (fFd < 0)
        return B_NO_INIT;
    if (size == nullptr)
        return B_BAD_VALUE;
    struct stat st;
    // Asks the descriptor and not the path, so the answer still fits the open file after a rename.
    if (fstat(fFd, &st) != 0)
        return StatusFromErrno(errno);
    *size = st.st_size;
    return B_OK;
}

status_t BFile::SetSize(off_t size)
{
    if (fFd < 0)
        return B_NO_INIT;
    if (size < 0)
        return B_BAD_VALUE;
    // Growing the file fills the new part with zero bytes. The file position does not change, so
    // after shrinking it may lie beyond the end.
    return ftruncate(fFd, size) == 0 ? B_OK : StatusFromErrno(errno);
}

status_t BFile::Sync()
{
    if (fFd < 0)
        return B_NO_INIT;
    // Writes go straight to the descriptor with no buffer in this class, so nothing has to be
    // flushed before fsync.
    return fsync(fFd) == 0 ? B_OK : StatusFromErrno(errno);
}
