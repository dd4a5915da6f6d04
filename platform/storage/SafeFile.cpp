#include "platform/storage/SafeFile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "platform/support/Errors.h"
#include "platform/support/FileIO.h"
#include "platform/support/StringUtil.h"

namespace {

const size_t kBufferSize = 1 << 20;
// Longest leaf whose temporary name (".<leaf>.XXXXXX") still fits a folder
// entry; a longer one gets a short temporary name.
const size_t kLongestTempLeaf = NAME_MAX - 8;

// Where a helper may fail without setting errno, the caller sets it to 0 first; the fallback then
// stands in, so that Fail gets a real error number.
int ErrnoOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

// A name of one of the process's own descriptors (/dev/stdout, /dev/fd/1):
// written as a stream whatever the descriptor is, as a shell would.
bool IsDescriptorPath(const char* path)
{
    return strcmp(path, "/dev/stdout") == 0 || strcmp(path, "/dev/stderr") == 0 ||
           strncmp(path, "/dev/fd/", 8) == 0 || strncmp(path, "/proc/self/fd/", 14) == 0;
}

} // namespace

void SafeFileWriter::ReleaseHeld()
{
    if (fHeld >= 0)
        close(fHeld);
    fHeld = -1;
}

bool SafeFileWriter::OpenStream(const char* path, mode_t mode)
{
    if (S_ISDIR(mode))
        return Fail("a folder of that name is in the way", EISDIR);
    if (!S_ISFIFO(mode) && !S_ISCHR(mode) && !S_ISREG(mode))
        return Fail(S_ISSOCK(mode) ? "a socket cannot be written as a file"
                                   : "a block device is not written as a file",
                    ENXIO);
    // Written in place: a device or a pipe has no folder entry to replace,
    // and the node (and a link to it) stays as it was.
    fFd = open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | (S_ISREG(mode) ? O_TRUNC : 0));
    if (fFd < 0)
        return Fail("cannot open it for writing", errno);
    fStream = true;
    BoundedCopy(fTarget, path);
    fUsed = 0;
    fWritten = 0;
    return true;
}

SafeFileWriter::SafeFileWriter()
    : fFd(-1), fHeld(-1), fBuffer(nullptr), fUsed(0), fCapacity(0), fWritten(0), fReplaced(false),
      fStream(false), fErrorCode(0)
{
    fTarget[0] = '\0';
    fTemp[0] = '\0';
    fError[0] = '\0';
}

// A writer that goes out of scope before a successful Commit takes its temporary with it.
SafeFileWriter::~SafeFileWriter()
{
    Abort();
    free(fBuffer);
}

// Answers false so that a caller can return its result directly. An error of 0 means that no errno
// applies and the text stands alone. Once the rename is done fTemp is empty, so the Abort in here
// cannot touch the new file.
bool SafeFileWriter::Fail(const char* what, int error)
{
    fErrorCode = error;
    if (error != 0)
        snprintf(fError, sizeof(fError), "%s: %s", what, strerror(error));
    else
        BoundedCopy(fError, what);
    Abort();
    return false;
}

bool SafeFileWriter::Open(const char* path, const safe_write_options& options)
{
    Abort();
    fError[0] = '\0';
    fErrorCode = 0;
    fReplaced = false;
    fStream = false;
    fOptions = options;
    if (path == nullptr || path[0] == '\0')
        return Fail("no path", 0);
    if (strlen(path) >= sizeof(fTarget))
        return Fail("path too long", ENAMETOOLONG);
    // Write through a link to the file it names, so the link stays a link.
    struct stat st;
    char* resolved = nullptr;
    const bool isLink = lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
    if (isLink && options.followLink)
        resolved = realpath(path, nullptr);
    // What is not a regular file is written as a stream or not at all.
    struct stat target;
    // (Not where links are not followed: a FIFO planted in a shared folder
    // would hold the write forever; it is replaced like a link.)
    if (options.followLink && stat(path, &target) == 0 &&
        (!S_ISREG(target.st_mode) || IsDescriptorPath(path))) {
        free(resolved);
        return OpenStream(path, target.st_mode);
    }
    const size_t length = BoundedCopy(fTarget, resolved != nullptr ? resolved : path);
    free(resolved);
    if (length >= sizeof(fTarget))
        return Fail("path too long", ENAMETOOLONG);
    const char* slash = strrchr(fTarget, '/');
    const char* leaf = slash != nullptr ? slash + 1 : fTarget;
    if (*leaf == '\0')
        return Fail("no file name", EISDIR);
    const int folderLength = slash != nullptr ? int(slash - fTarget + 1) : 0;
    int written;
    if (strlen(leaf) > kLongestTempLeaf)
        written = snprintf(fTemp, sizeof(fTemp), "%.*s.dvtmp.XXXXXX", folderLength, fTarget);
    else
        written = snprintf(fTemp, sizeof(fTemp), "%.*s.%s.XXXXXX", folderLength, fTarget, leaf);
    if (written < 0 || size_t(written) >= sizeof(fTemp)) {
        fTemp[0] = '\0';
        return Fail("path too long", ENAMETOOLONG);
    }
    fUsed = 0;
    fWritten = 0;
    fFd = mkostemp(fTemp, O_CLOEXEC);
    if (fFd < 0) {
        int error = errno;
        fTemp[0] = '\0';
        return Fail("cannot create a file beside it", error);
    }
    // Held while the temporary is written: a later save does not take it
    // for one a crash left.
    flock(fFd, LOCK_EX | LOCK_NB);
    return true;
}

bool SafeFileWriter::WriteAt(const void* bytes, size_t length)
{
    if (WriteAll(fFd, bytes, length) != B_OK)
        return Fail("write failed", ErrnoOr(EIO));
    // A durable file goes to the disk while the rest is made, so that the
    // sync at the end has less to wait for.
    if (fOptions.durable && length > 0 && !fStream)
        sync_file_range(fFd, fWritten, off_t(length), SYNC_FILE_RANGE_WRITE);
    fWritten += off_t(length);
    return true;
}

bool SafeFileWriter::Flush()
{
    if (fUsed > 0 && !WriteAt(fBuffer, fUsed))
        return false;
    fUsed = 0;
    return true;
}

// The slow path of Write. With 1000000 bytes buffered, a piece of 100000 does not fit in 1048576:
// the buffer is flushed and the piece then starts it anew. A piece of 2 MiB is written directly
// after the same flush, so bytes keep their order.
bool SafeFileWriter::WriteOut(const void* bytes, size_t length)
{
    if (fFd < 0)
        return false;
    if (fUsed + length > fCapacity && !Flush())
        return false;
    // Made on the first small piece only. If malloc fails, fCapacity stays 0 and each piece is
    // written directly, which is slower but no error.
    if (fBuffer == nullptr && length < kBufferSize) {
        fBuffer = static_cast<char*>(malloc(kBufferSize));
        if (fBuffer != nullptr)
            fCapacity = kBufferSize;
    }
    // Large pieces (and every piece without a buffer) go straight out.
    if (length > fCapacity - fUsed)
        return WriteAt(bytes, length);
    memcpy(fBuffer + fUsed, bytes, length);
    fUsed += length;
    return true;
}

bool SafeFileWriter::Retarget(const char* path)
{
    if (fFd < 0 || fStream || path == nullptr || strlen(path) >= sizeof(fTarget))
        return false;
    const char* slash = strrchr(path, '/');
    const char* ownSlash = strrchr(fTarget, '/');
    const size_t folder = slash != nullptr ? size_t(slash - path) : 0;
    const size_t ownFolder = ownSlash != nullptr ? size_t(ownSlash - fTarget) : 0;
    const char* leaf = slash != nullptr ? slash + 1 : path;
    if (folder != ownFolder || strncmp(path, fTarget, folder) != 0 || *leaf == '\0' ||
        strcmp(leaf, ".") == 0 || strcmp(leaf, "..") == 0)
        return false;
    BoundedCopy(fTarget, path);
    return true;
}

bool SafeFileWriter::Commit(const char* type)
{
    if (fFd < 0)
        return false;
    if (!Flush())
        return false;
    if (fStream) {
        // What reached the stream is there; only its end is checked.
        const int fd = fFd;
        fFd = -1;
        fStream = false;
        fReplaced = true;
        if (close(fd) != 0)
            return Fail("close failed", errno);
        return true;
    }
    if (type == nullptr)
        type = fOptions.type;
    struct stat old;
    const bool hadOld = stat(fTarget, &old) == 0;
    mode_t mode;
    if (hadOld && fOptions.keepMode) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = fOptions.newMode & ~mask;
    }
    if (fchmod(fFd, mode) != 0)
        return Fail("cannot set the file mode", errno);
    if (fOptions.durable && fsync(fFd) != 0)
        return Fail("fsync failed", errno);
    const int fd = fFd;
    fFd = -1;
    // The lock stays on a copy of the descriptor until the rename: a
    // cleaning of the folder meanwhile does not take the file for one a
    // kill left.
    fHeld = dup(fd);
    if (close(fd) != 0)
        return Fail("close failed", errno);

    if (fOptions.attributes != B_SAFE_PLAIN_FILE) {
        errno = 0;
        struct stat from;
        const char* source =
            fOptions.attributesFrom != nullptr && stat(fOptions.attributesFrom, &from) == 0
                ? fOptions.attributesFrom
                : (hadOld ? fTarget : nullptr);
        if (fOptions.attributes == B_SAFE_COPY_ATTRIBUTES && source != nullptr &&
            CopyNodeAttributes(source, fTemp) != B_OK)
            return Fail("cannot copy the attributes", ErrnoOr(EIO));
        if (type != nullptr) {
            BNode node(fTemp);
            BNodeInfo info(&node);
            errno = 0;
            if (node.InitCheck() != B_OK || info.SetType(type) != B_OK)
                return Fail("cannot set the type", ErrnoOr(EIO));
        }
        errno = 0;
        if (fOptions.beforeRename != nullptr &&
            !fOptions.beforeRename(fTemp, fOptions.beforeRenameData))
            return Fail("cannot write the attributes", ErrnoOr(EIO));
        // Another writer that replaced the file since it was read wins: its
        // content is not overwritten blindly.
        if (fOptions.unchangedTarget != nullptr &&
            !(FileIdentityOf(fTarget) == *fOptions.unchangedTarget))
            return Fail("the file changed since it was read", ESTALE);
        errno = 0;
        if (RenameNode(fTemp, fTarget) != B_OK) {
            const int error = ErrnoOr(EIO);
            struct stat temp;
            if (lstat(fTemp, &temp) != 0 && errno == ENOENT) {
                // The content moved, its sidecar did not: the new file is in
                // place, and the old sidecar beside it names other content,
                // so no reader takes it for the new file's.
                unlink(NodeSidecarPath(fTemp).c_str());
                fTemp[0] = '\0';
                fReplaced = true;
                return Fail(
                    "the new file is in place, but its attributes could not be put beside it",
                    error);
            }
            return Fail("cannot replace the file", error);
        }
    } else if (rename(fTemp, fTarget) != 0) {
        return Fail("cannot replace the file", errno);
    }
    fTemp[0] = '\0';
    fReplaced = true;
    ReleaseHeld();
    if (!fOptions.durable)
        return true;

    // Make the rename itself durable.
    char folder[sizeof(fTarget)];
    BoundedCopy(folder, fTarget);
    char* slash = strrchr(folder, '/');
    if (slash == nullptr)
        BoundedCopy(folder, ".");
    else if (slash == folder)
        slash[1] = '\0';
    else
        *slash = '\0';
    int dirFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return Fail("the new file is in place, but its folder cannot be synced", errno);
    // Some file systems cannot sync a folder at all; that is no failure.
    int synced = fsync(dirFd) == 0 || errno == EINVAL ? 0 : errno;
    close(dirFd);
    if (synced != 0)
        return Fail("the new file is in place, but its folder could not be synced", synced);
    return true;
}

void SafeFileWriter::Abort()
{
    if (fFd >= 0) {
        close(fFd);
        fFd = -1;
    }
    fStream = false;
    ReleaseHeld();
    if (fTemp[0] != '\0') {
        if (fOptions.attributes == B_SAFE_PLAIN_FILE)
            unlink(fTemp);
        else
            RemoveNode(fTemp);
        fTemp[0] = '\0';
    }
    fUsed = 0;
}

namespace {

// The leaf of the file a temporary's name (one Open gives:
// ".<leaf>.XXXXXX" or ".dvtmp.XXXXXX", the last six characters made by
// mkostemp) is for; empty when name is none.
std::string TemporaryFor(const char* name)
{
    const size_t length = strlen(name);
    if (name[0] != '.' || length < 9 || name[length - 7] != '.')
        return std::string();
    for (size_t i = length - 6; i < length; i++) {
        if (!isalnum(uint8(name[i])))
            return std::string();
    }
    // a sidecar's own name, ".<leaf>.dvattr", is none
    if (strcmp(name + length - 7, ".dvattr") == 0)
        return std::string();
    return std::string(name + 1, length - 8);
}

// Whether a temporary for that leaf is one to look at: any in a folder of
// the program's own, else only those of the file saved (its content's and
// its sidecar's), so that nothing of the user's that merely looks like one
// is touched.
bool Concerns(const std::string& forLeaf, const char* leaf, bool wholeFolder)
{
    return !forLeaf.empty() &&
           (wholeFolder || forLeaf == leaf || forLeaf == std::string(".") + leaf + ".dvattr");
}

} // namespace

int RemoveStaleTemporaries(const char* path, bool wholeFolder)
{
    if (path == nullptr)
        return 0;
    char folder[B_PATH_NAME_LENGTH];
    BoundedCopy(folder, path);
    char* slash = strrchr(folder, '/');
    const char* leaf = slash != nullptr ? path + (slash - folder) + 1 : path;
    if (slash == nullptr)
        BoundedCopy(folder, ".");
    else if (slash == folder)
        slash[1] = '\0';
    else
        *slash = '\0';
    if (*leaf == '\0' && !wholeFolder)
        return 0;
    DIR* dir = opendir(folder);
    if (dir == nullptr)
        return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        char temp[B_PATH_NAME_LENGTH + NAME_MAX + 2];
        if (snprintf(temp, sizeof(temp), "%s/%s", folder, name) >= int(sizeof(temp)))
            continue;
        const size_t length = strlen(name);
        if (length > 9 && strcmp(name + length - 7, ".dvattr") == 0 && name[0] == '.' &&
            name[1] == '.') {
            // The sidecar of a temporary that is gone (renamed into place
            // while its sidecar was not): the sidecar at the name holds its
            // attributes too.
            const std::string nodeName(name + 1, length - 8);
            const std::string node = std::string(folder) + "/" + nodeName;
            struct stat st;
            if (Concerns(TemporaryFor(nodeName.c_str()), leaf, wholeFolder) &&
                lstat(node.c_str(), &st) != 0 && errno == ENOENT && unlink(temp) == 0)
                removed++;
            continue;
        }
        if (!Concerns(TemporaryFor(name), leaf, wholeFolder))
            continue;
        // Only a temporary no writer holds: one being written is locked
        // until its commit is done.
        int fd = open(temp, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st;
        const bool stale =
            fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale && RemoveNode(temp) == B_OK)
            removed++;
        close(fd);
    }
    closedir(dir);
    return removed;
}

file_identity FileIdentityFromStat(const struct stat& st)
{
    file_identity identity;
    identity.exists = true;
    identity.device = uint64(st.st_dev);
    identity.inode = uint64(st.st_ino);
    identity.size = int64(st.st_size);
    identity.seconds = int64(st.st_mtim.tv_sec);
    identity.nanoseconds = int64(st.st_mtim.tv_nsec);
    return identity;
}

// Follows links. Any failure of stat, not just a missing file, gives exists false, and two such
// identities are equal.
file_identity FileIdentityOf(const char* path)
{
    struct stat st;
    if (path == nullptr || stat(path, &st) != 0)
        return file_identity();
    return FileIdentityFromStat(st);
}

// An error can also mean that the content is in place but its folder was not synced. Failures
// without an errno, such as an empty path, become B_ERROR.
status_t WriteFileSafely(const char* path, const void* data, size_t size,
                         const safe_write_options& options)
{
    SafeFileWriter writer;
    if (writer.Open(path, options) && writer.Write(data, size) && writer.Commit())
        return B_OK;
    return writer.ErrorCode() != 0 ? StatusFromErrno(writer.ErrorCode()) : B_ERROR;
}
