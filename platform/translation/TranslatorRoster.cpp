/*
 * Decodes pictures with Qt's image readers into a bitmap handed to a BBitmapStream. Both Translate
 * forms load the whole source into memory, one chunk by chunk and one in a single read sized by
 * the file, and pass it to TranslateBytes. That method checks the destination, decodes, converts
 * and stores the result; the destination is left unchanged when any of this fails.
 */
#include "platform/translation/TranslatorRoster.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <vector>

#include "platform/interface/Bitmap.h"
#include "platform/interface/private/ViewPrivate.h"
#include "platform/storage/File.h"
#include "platform/translation/BitmapStream.h"

BTranslatorRoster* BTranslatorRoster::Default()
{
    static BTranslatorRoster roster;
    return &roster;
}

status_t BTranslatorRoster::TranslateBytes(const void* data, size_t size, BPositionIO* destination,
                                           uint32 wantOutType)
{
    auto* stream = dynamic_cast<BBitmapStream*>(destination);
    if (stream == nullptr || (wantOutType != B_TRANSLATOR_BITMAP && wantOutType != 0))
        return B_BAD_VALUE;
    if (data == nullptr || size == 0)
        return B_NO_TRANSLATOR;
    // Wraps the caller's bytes without copying them, so data must stay valid until the decoding
    // below is done.
    QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // There is no file name to go by, so the format is found from the bytes themselves.
    reader.setDecideFormatFromContent(true);
    // Pictures too large to hold are refused rather than tried.
    QSize pictureSize = reader.size();
    // The limit is 67108864 pixels: 8192 by 8192 just passes, 8193 by 8192 does not. The product
    // is formed in 64 bits so that it cannot overflow. A reader that cannot tell the size
    // beforehand goes on to the decoding.
    if (pictureSize.isValid() && qint64(pictureSize.width()) * pictureSize.height() > 64LL << 20)
        return B_NO_TRANSLATOR;
    QImage image = reader.read();
    if (image.isNull())
        return B_NO_TRANSLATOR;
    BBitmap* bitmap = bqt::FromQImage(image);
    if (bitmap == nullptr)
        return B_NO_MEMORY;
    // The stream takes ownership here and deletes any bitmap it held before.
    stream->SetBitmap(bitmap);
    return B_OK;
}

status_t BTranslatorRoster::Translate(BPositionIO* source, const translator_info*, BMessage*,
                                      BPositionIO* destination, uint32 wantOutType, uint32,
                                      const char*)
{
    if (source == nullptr)
        return B_BAD_VALUE;
    std::vector<char> data;
    char chunk[65536];
    off_t position = 0;
    for (;;) {
        ssize_t n = source->ReadAt(position, chunk, sizeof(chunk));
        if (n < 0)
            return B_IO_ERROR;
        if (n == 0)
            break;
        data.insert(data.end(), chunk, chunk + n);
        position += n;
        // Tested after each chunk, because the length of a general stream is not asked for. A
        // source of exactly the limit is still accepted.
        if (position > kMaxSourceSize)
            return B_NO_TRANSLATOR;
    }
    return TranslateBytes(data.data(), data.size(), destination, wantOutType);
}

status_t BTranslatorRoster::Translate(BFile* source, const translator_info*, BMessage*,
                                      BPositionIO* destination, uint32 wantOutType, uint32,
                                      const char*)
{
    if (source == nullptr || source->InitCheck() != B_OK)
        return B_BAD_VALUE;
    off_t size = 0;
    if (source->GetSize(&size) != B_OK || size < 0)
        return B_IO_ERROR;
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxSourceSize)
        return B_NO_TRANSLATOR;
    std::vector<char> data(static_cast<size_t>(size));
    if (size > 0) {
        ssize_t n = source->ReadAt(0, data.data(), data.size());
        if (n < 0)
            return B_IO_ERROR;
        // A read may bring fewer bytes than the size promised; the zero-filled rest is cut off so
        // that it is not decoded.
        data.resize(size_t(n));
    }
    return TranslateBytes(data.data(), data.size(), destination, wantOutType);
}
