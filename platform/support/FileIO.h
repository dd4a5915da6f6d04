#pragma once
// Small POSIX helpers the kits share.

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "SupportDefs.h"

// The absolute path of the running executable, as the kernel reports it;
// empty when it cannot be had.
std::string ExecutablePath();

// Opens a regular file for reading without waiting: a FIFO or device is
// refused (EINVAL) instead of blocking until a writer comes. Answers the
// descriptor (close-on-exec, in blocking mode again) and the file's status
// in st, or -1 with errno set.
int OpenRegularFile(const char* path, struct stat* st);

// Writes all size bytes to fd, going on after interrupted and short writes.
// B_OK, or the status of the error that stopped it (errno is kept).
status_t WriteAll(int fd, const void* data, size_t size);

// Reads up to size bytes of fd from offset at on (the file offset stays),
// going on after interrupted and short reads until the end of the file.
// Answers the bytes read, or -1 with errno set.
ssize_t ReadAllAt(int fd, void* data, size_t size, off_t at);
