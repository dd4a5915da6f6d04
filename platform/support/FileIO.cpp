#include "FileIO.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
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
            errno = EIO;
            return B_IO_ERROR;
        }
        done += size_t(n);
    }
    return B_OK;
}
