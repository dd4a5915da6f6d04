/*
 * Builds sequential reading and writing on positioned access, and serves a bitmap's pixels as a
 * read-only stream. Read and Write call ReadAt and WriteAt at the current position, then Seek
 * forward by the bytes moved. The stream owns its bitmap until DetachBitmap gives it away.
 */
#include "platform/translation/BitmapStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/interface/Bitmap.h"

ssize_t BPositionIO::Read(void* buffer, size_t size)
{
    ssize_t n = ReadAt(Position(), buffer, size);
    // Errors and the end of the data leave the position where it was.
    if (n > 0)
        Seek(Position() + n, SEEK_SET);
    return n;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
    ssize_t n = WriteAt(Position(), buffer, size);
    if (n > 0)
        Seek(Position() + n, SEEK_SET);
    return n;
}

status_t BPositionIO::SetSize(off_t)
{
    return B_ERROR;
}

status_t BPositionIO::GetSize(off_t* size) const
{
    if (size != nullptr)
        *size = 0;
    return B_ERROR;
}

BBitmapStream::BBitmapStream(BBitmap* bitmap) : fBitmap(bitmap) {}

BBitmapStream::~BBitmapStream()
{
    delete fBitmap;
}

ssize_t BBitmapStream::ReadAt(off_t position, void* buffer, size_t size)
{
    // The raw pixels, for whoever wants them as a stream.
    if (fBitmap == nullptr || position < 0)
        return B_ERROR;
    off_t length = fBitmap->BitsLength();
    if (position >= length)
        return 0;
    // Cut to what is left: at position 90 of 100 bytes, a request for 64 copies 10.
    size_t n = size_t(std::min<off_t>(off_t(size), length - position));
    memcpy(buffer, static_cast<const char*>(fBitmap->Bits()) + position, n);
    return ssize_t(n);
}

ssize_t BBitmapStream::WriteAt(off_t, const void*, size_t)
{
    return B_NOT_ALLOWED;
}

off_t BBitmapStream::Seek(off_t position, uint32 seekMode)
{
    off_t length = fBitmap ? fBitmap->BitsLength() : 0;
    // Any mode other than SEEK_CUR or SEEK_END counts from the start. With 100 bytes, -10 from the
    // end gives 90. A target past the end is accepted, and ReadAt answers 0 there.
    off_t base = seekMode == SEEK_CUR ? fPosition : seekMode == SEEK_END ? length : 0;
    off_t target = base + position;
    if (target < 0)
        return B_BAD_VALUE;
    fPosition = target;
    return fPosition;
}

off_t BBitmapStream::Position() const
{
    return fPosition;
}

status_t BBitmapStream::DetachBitmap(BBitmap** bitmap)
{
    if (bitmap == nullptr || fBitmap == nullptr)
        return B_ERROR;
    *bitmap = fBitmap;
    // Dropping the pointer keeps the destructor from deleting a bitmap the caller now owns.
    fBitmap = nullptr;
    return B_OK;
}

void BBitmapStream::SetBitmap(BBitmap* bitmap)
{
    if (bitmap == fBitmap)
        return;
    delete fBitmap;
    fBitmap = bitmap;
}
