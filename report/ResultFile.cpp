/*
 * Builds files under a temporary name in the target's folder, so that a rename can replace the old
 * file in one step. Both entry points get that name from OpenTempBeside; CreateResultTemp leaves
 * writing and renaming to its caller, while WriteFileSafely does both and removes the temporary on
 * failure.
 */
#include "report/ResultFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/Node.h"
#include "platform/support/FileIO.h"

namespace {

// Opens a new temporary file beside path; its name goes into temp.
int OpenTempBeside(const char* path, char* temp, size_t size)
{
    const char* slash = strrchr(path, '/');
    // "out/edit" gives length 4 and base "edit", so the template becomes "out/.edit.XXXXXX".
    int dirLength = slash ? static_cast<int>(slash - path + 1) : 0;
    const char* base = slash ? slash + 1 : path;
    if (*base == '\0') {
        errno = EISDIR;
        return -1;
    }
    int n = snprintf(temp, size, "%.*s.%s.XXXXXX", dirLength, path, base);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int fd = mkostemp(temp, O_CLOEXEC);
    // mkostemp creates the file readable by its owner only.
    if (fd >= 0)
        fchmod(fd, 0644);
    return fd;
}

} // namespace

int CreateResultTemp(const char* path, char* temp, size_t size)
{
    return OpenTempBeside(path, temp, size);
}

bool WriteFileSafely(const char* path, const void* data, size_t size, bool durable)
{
    char temp[2048];
    int fd = OpenTempBeside(path, temp, sizeof(temp));
    if (fd < 0)
        return false;
    bool good = WriteAll(fd, data, size) == B_OK;
    good = good && (!durable || fsync(fd) == 0);
    int error = errno;
    // close stands first so that it runs even after a failed write.
    good = close(fd) == 0 && good;
    if (good && RenameNode(temp, path) == B_OK)
        return true;
    if (good)
        error = errno;
    unlink(temp);
    // unlink may change errno, so the saved value is put back last.
    errno = error;
    return false;
}
