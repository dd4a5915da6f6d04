/*
 * Sends formatted text and raw bytes to one process-wide stream. Each output function loads the
 * atomic pointer once, so its null test and its write use the same stream, and holds the mutex
 * through the flush, so that output from several threads does not mix.
 */
#include "Diagnostics.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<FILE*> sStream{stdout};
std::mutex sWriteLock;
} // namespace

void SetDiagnosticsStream(FILE* stream)
{
    sStream = stream;
}

FILE* DiagnosticsStream()
{
    return sStream;
}

void DiagVPrintf(const char* format, va_list args)
{
    FILE* stream = sStream;
    if (stream == nullptr)
        return;
    std::lock_guard<std::mutex> guard(sWriteLock);
    vfprintf(stream, format, args);
    fflush(stream);
}

void DiagPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    DiagVPrintf(format, args);
    va_end(args);
}

void DiagWrite(const void* data, size_t size)
{
    FILE* stream = sStream;
    if (stream == nullptr || size == 0)
        return;
    std::lock_guard<std::mutex> guard(sWriteLock);
    fwrite(data, 1, size, stream);
    fflush(stream);
}
