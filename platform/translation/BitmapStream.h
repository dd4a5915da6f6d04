#pragma once
// A stream of bytes with a position, and the stream a translated picture
// arrives in.

#include <string>

#include "platform/support/SupportDefs.h"

class BBitmap;

class BPositionIO
{
  public:
    virtual ~BPositionIO() = default;
    virtual ssize_t Read(void* buffer, size_t size);
    virtual ssize_t Write(const void* buffer, size_t size);
    virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
    virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;
    virtual off_t Seek(off_t position, uint32 seekMode) = 0;
    virtual off_t Position() const = 0;
    virtual status_t SetSize(off_t size);
    virtual status_t GetSize(off_t* size) const;
};

// Holds the picture a translation produced; DetachBitmap hands it over, and
// a picture not taken dies with the stream.
class BBitmapStream : public BPositionIO
{
  public:
    explicit BBitmapStream(BBitmap* bitmap = nullptr);
    ~BBitmapStream() override;

    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
    off_t Seek(off_t position, uint32 seekMode) override;
    off_t Position() const override;

    // The caller owns the bitmap afterwards; B_ERROR when there is none.
    status_t DetachBitmap(BBitmap** bitmap);
    void SetBitmap(BBitmap* bitmap);
    const BBitmap* Bitmap() const { return fBitmap; }

  private:
    BBitmap* fBitmap;
    off_t fPosition = 0;
};
