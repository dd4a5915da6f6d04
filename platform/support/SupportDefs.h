/*
 * Gives the platform layer its fixed-width integer names, status and time types, and buffer sizes.
 */
#pragma once
// Scalar types and shared constants of the platform layer.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "Errors.h"
#include "TypeConstants.h"

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

// Signed, because status codes such as B_NO_TRANSLATOR are negative.
typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;
typedef uint32 perform_code;

#ifndef B_FILE_NAME_LENGTH
// The guard lets a definition made before this header stand.
#define B_FILE_NAME_LENGTH 256
#endif
#ifndef B_PATH_NAME_LENGTH
#define B_PATH_NAME_LENGTH 1024
#endif
#define B_MIME_TYPE_LENGTH 256
#define B_ATTR_NAME_LENGTH 256
