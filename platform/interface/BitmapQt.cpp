// Bitmaps as Qt images and back, for drawing and for the image readers.

#include <QImage>
#include <cstring>

#include "platform/interface/Bitmap.h"
#include "platform/interface/private/ViewPrivate.h"

namespace bqt {

QImage ToQImage(const BBitmap* bitmap)
{
    if (bitmap == nullptr || !bitmap->IsValid())
        return QImage();
    int w = bitmap->PixelWidth(), h = bitmap->PixelHeight();
    if (w <= 0 || h <= 0)
        return QImage();
    color_space space = bitmap->ColorSpace();
    if (space == B_RGB32 || space == B_RGBA32) {
        // Blue, green, red, alpha bytes: Qt's ARGB32 on a little-endian
        // machine; copied so the caller may change or delete its bitmap.
        QImage view(static_cast<const uchar*>(bitmap->Bits()), w, h, bitmap->BytesPerRow(),
                    space == B_RGBA32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        return view.copy();
    }
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; y++) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; x++) {
            rgb_color c = bitmap->ColorAt(x, y);
            row[x] = qRgba(c.red, c.green, c.blue, c.alpha);
        }
    }
    return image;
}

BBitmap* FromQImage(const QImage& source)
{
    if (source.isNull())
        return nullptr;
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    auto* bitmap =
        new BBitmap(BRect(0, 0, float(image.width() - 1), float(image.height() - 1)), B_RGBA32);
    if (!bitmap->IsValid()) {
        delete bitmap;
        return nullptr;
    }
    auto* bits = static_cast<uchar*>(bitmap->Bits());
    size_t rowBytes = size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); y++)
        memcpy(bits + size_t(y) * size_t(bitmap->BytesPerRow()), image.constScanLine(y), rowBytes);
    return bitmap;
}

} // namespace bqt
