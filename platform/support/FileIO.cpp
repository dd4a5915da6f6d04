/*
 * Wraps the raw descriptor calls so that interrupted and partial transfers are carried on to the
 * end, and finds the running program's path.
 */
#include "FileIO.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink adds no NUL, so one byte is kept back for it.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    buffer[length] = '\0';
    return buffer;
}

status_t WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return StatusFromErrno(errno);
        }
        if (n == 0) {
            // Callers such as SafeFileWriter::WriteAt read errno after a failure, and a write of 0
            // bytes does not set it.
            errno = EIO;
            return B_IO_ERROR;
        }
        done += size_t(n);
    }
    return B_OK;
}

// Leaves the file position alone. A count below size means the end of the file was reached.
ssize_t ReadAllAt(int fd, void* data, size_t size, off_t at)
{
    char* bytes = static_cast<char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, bytes + done, size - done, at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

int OpenRegularFile(const char* path, struct stat* st)
{
    if (path == nullptr || st == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; it is taken off again
    // once the file is known to be regular.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int error = 0;
    if (fstat(fd, st) != 0)
        error = errno;
    else if (S_ISDIR(st->st_mode))
        error = EISDIR;
    else if (!S_ISREG(st->st_mode))
        error = EINVAL;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}
