/*
 * Translates errno values through a single switch; a value without a case, such as ESTALE, becomes
 * B_IO_ERROR.
 */
#include "Errors.h"

int32_t StatusFromErrno(int error)
{
    switch (error) {
    case 0:
        return B_OK;
    case ENOMEM:
        return B_NO_MEMORY;
    case EACCES:
    case EPERM:
        return B_PERMISSION_DENIED;
    case ENOENT:
        return B_ENTRY_NOT_FOUND;
    case EEXIST:
        return B_FILE_EXISTS;
    case ENOTDIR:
        return B_NOT_A_DIRECTORY;
    case EISDIR:
        return B_IS_A_DIRECTORY;
    case ENOSPC:
    case EDQUOT:
        return B_DEVICE_FULL;
    case EROFS:
        return B_READ_ONLY_DEVICE;
    case ENAMETOOLONG:
        return B_NAME_TOO_LONG;
    case EFBIG:
        return B_FILE_TOO_LARGE;
    case ELOOP:
        return B_LINK_LIMIT;
    case EINVAL:
        return B_BAD_VALUE;
    // Linux reports a missing extended attribute this way, so it reads the same to callers as a
    // missing file.
    case ENODATA:
        return B_ENTRY_NOT_FOUND;
    case ENOTSUP:
        return B_UNSUPPORTED;
    case EBUSY:
        return B_BUSY;
    case EINTR:
        return B_INTERRUPTED;
    default:
        return B_IO_ERROR;
    }
}
