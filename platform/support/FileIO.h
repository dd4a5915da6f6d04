#pragma once
// Small POSIX helpers the kits share.

#include <cstddef>
#include <string>

#include "SupportDefs.h"

// The absolute path of the running executable, as the kernel reports it;
// empty when it cannot be had.
std::string ExecutablePath();

// Writes all size bytes to fd, going on after interrupted and short writes.
// B_OK, or the status of the error that stopped it (errno is kept).
status_t WriteAll(int fd, const void* data, size_t size);
