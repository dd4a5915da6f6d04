#pragma once
// Status codes: B_OK is success, everything negative a failure.

#include <cerrno>
#include <cstdint>

enum : int32_t {
    B_OK = 0,
    B_NO_ERROR = 0,
    B_ERROR = -1,
    B_GENERAL_ERROR_BASE = -0x7fff0000,
    B_NO_MEMORY = B_GENERAL_ERROR_BASE,
    B_IO_ERROR,
    B_PERMISSION_DENIED,
    B_BAD_INDEX,
    B_BAD_TYPE,
    B_BAD_VALUE,
    B_MISMATCHED_VALUES,
    B_NAME_NOT_FOUND,
    B_NAME_IN_USE,
    B_TIMED_OUT,
    B_INTERRUPTED,
    B_WOULD_BLOCK,
    B_CANCELED,
    B_NO_INIT,
    B_BUSY,
    B_NOT_ALLOWED,
    B_BAD_DATA,
    B_UNSUPPORTED,
    B_ENTRY_NOT_FOUND,
    B_FILE_EXISTS,
    B_NOT_A_DIRECTORY,
    B_IS_A_DIRECTORY,
    B_DEVICE_FULL,
    B_READ_ONLY_DEVICE,
    B_NAME_TOO_LONG,
    B_FILE_TOO_LARGE,
    B_LINK_LIMIT,
    B_BAD_SEM_ID,
};

// Maps an errno value to the matching status code.
int32_t StatusFromErrno(int error);
