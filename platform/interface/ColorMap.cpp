/*
 * Builds one shared palette of 256 colours with lookup tables for matching and inverting, and
 * turns bitmaps into PNG data through it. BuildMap fills the colours first, because both tables
 * come from searching them with Nearest. Colour lookups go through system_colors(), which builds
 * the map on first use. Export runs from bitmap to QImage to PNG bytes in memory to a file.
 */
#include "platform/interface/ColorMap.h"

#include <QBuffer>
#include <QImage>

#include "platform/interface/Bitmap.h"
#include "platform/storage/SafeFile.h"
#include "platform/storage/private/StoragePrivate.h"

namespace {

// These fill indexes 240 to 254, behind the colour cube and the grey ramp; their order is their
// index.
const rgb_color kSystemShades[15] = {
    {217, 217, 217, 255}, // panel grey
    {184, 184, 184, 255}, // shadow
    {96, 96, 96, 255},    // dark shadow
    {240, 240, 240, 255}, // highlight
    {255, 250, 220, 255}, // card paper
    {255, 216, 80, 255},  // card yellow
    {0, 64, 160, 255},    // ink blue
    {17, 217, 17, 255},   // green
    {200, 30, 30, 255},   // red
    {255, 140, 0, 255},   // orange
    {0, 140, 140, 255},   // teal
    {120, 60, 170, 255},  // violet
    {140, 90, 40, 255},   // brown
    {170, 200, 240, 255}, // sky blue
    {250, 250, 250, 255}, // paper
};

int Distance(const rgb_color& a, int red, int green, int blue)
{
    int dr = a.red - red, dg = a.green - green, db = a.blue - blue;
    // Eyes weigh green most, blue least.
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// Index 255, the transparent entry, is left out of the search, so an opaque colour cannot turn
// transparent. On a tie the lowest index wins.
uint8 Nearest(const color_map& map, int red, int green, int blue)
{
    int best = 0;
    int bestDistance = Distance(map.color_list[0], red, green, blue);
    for (int i = 1; i < 255; i++) {
        int distance = Distance(map.color_list[i], red, green, blue);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return uint8(best);
}

color_map* BuildMap()
{
    color_map* map = new color_map;
    map->id = 1;
    // A cube of six levels per channel, 51 apart, fills indexes 0 to 215: r 5, g 0, b 2 is index
    // 182 with the colour 255, 0, 102.
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 6; g++)
            for (int b = 0; b < 6; b++)
                map->color_list[36 * r + 6 * g + b] =
                    make_color(uint8(51 * r), uint8(51 * g), uint8(51 * b));
    // The 24 greys run from 8 to 238 in steps of 10; black and white are already in the cube.
    for (int i = 0; i < 24; i++) {
        uint8 level = uint8(8 + 10 * i);
        map->color_list[216 + i] = make_color(level, level, level);
    }
    for (int i = 0; i < 15; i++)
        map->color_list[240 + i] = kSystemShades[i];
    map->color_list[B_TRANSPARENT_MAGIC_CMAP8] = make_color(255, 255, 255, 0);

    for (int i = 0; i < 32768; i++) {
        // The index packs red, green and blue as 5 bits each. Repeating the top bits below makes
        // 31 become 255 rather than 248, and 16 become 132.
        int red = (i >> 10) & 31, green = (i >> 5) & 31, blue = i & 31;
        // 5 bits spread over the whole byte range
        map->index_map[i] = Nearest(*map, (red << 3) | (red >> 2), (green << 3) | (green >> 2),
                                    (blue << 3) | (blue >> 2));
    }
    for (int i = 0; i < 255; i++) {
        const rgb_color& c = map->color_list[i];
        // The inverse is the nearest entry to the complement, so black at 0 maps to white at 215.
        // Other pairs need not lead back to where they began.
        map->inversion_map[i] = Nearest(*map, 255 - c.red, 255 - c.green, 255 - c.blue);
    }
    map->inversion_map[B_TRANSPARENT_MAGIC_CMAP8] = B_TRANSPARENT_MAGIC_CMAP8;
    return map;
}

} // namespace

const color_map* system_colors()
{
    // A local static is built once even when several threads ask first; the map then lives until
    // the program ends.
    static const color_map* map = BuildMap();
    return map;
}

rgb_color color_for_index(uint8 index)
{
    return system_colors()->color_list[index];
}

uint8 index_for_color(uint8 red, uint8 green, uint8 blue)
{
    // Exact entries first, so that every colour of the map finds itself.
    const color_map* map = system_colors();
    // The table drops the low 3 bits, so its answer counts only on an exact match. Panel grey 217
    // is looked up as 222, which finds grey 218 at index 237; the full search then gives 240.
    uint8 guess = map->index_map[((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3)];
    const rgb_color& c = map->color_list[guess];
    if (c.red == red && c.green == green && c.blue == blue)
        return guess;
    return Nearest(*map, red, green, blue);
}

uint8 index_for_color(rgb_color color)
{
    return index_for_color(color.red, color.green, color.blue);
}

QImage BitmapToQImage(const BBitmap& bitmap)
{
    if (!bitmap.IsValid())
        return QImage();
    QImage image(bitmap.PixelWidth(), bitmap.PixelHeight(), QImage::Format_ARGB32);
    for (int32 y = 0; y < bitmap.PixelHeight(); y++) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32 x = 0; x < bitmap.PixelWidth(); x++) {
            // ColorAt resolves palette and grey pixels too, so one loop serves all colour spaces,
            // and transparent palette pixels keep alpha 0.
            rgb_color c = bitmap.ColorAt(x, y);
            line[x] = qRgba(c.red, c.green, c.blue, c.alpha);
        }
    }
    return image;
}

bool BitmapToPNG(const BBitmap& bitmap, std::string* png)
{
    if (png == nullptr)
        return false;
    QImage image = BitmapToQImage(bitmap);
    if (image.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    png->assign(bytes.constData(), size_t(bytes.size()));
    return true;
}

status_t WriteBitmapPNG(const BBitmap& bitmap, const char* path)
{
    if (path == nullptr || *path == '\0')
        return B_BAD_VALUE;
    std::string png;
    // The whole PNG is made in memory before the file is touched, so a bitmap that cannot be
    // encoded leaves an existing file as it was.
    if (!BitmapToPNG(bitmap, &png))
        return B_BAD_VALUE;
    return WriteFileSafely(storage_private::NormalPath(path).c_str(), png.data(), png.size(),
                           {.newMode = 0644});
}
