// The system colour map and bitmaps in plain memory.

#include <QImage>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/interface/Bitmap.h"
#include "platform/interface/ColorMap.h"

namespace {

// Index 255 stays out of the loop because it is the transparent entry, checked afterwards. Finding
// itself requires that no two of the other 255 entries share a colour, as a colour maps to a
// single index.
TEST(ColorMap, EveryEntryFindsItself)
{
    const color_map* map = system_colors();
    for (int i = 0; i < 255; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(index_for_color(map->color_list[i]), i);
        EXPECT_EQ(map->color_list[i].alpha, 255);
    }
    EXPECT_EQ(map->color_list[B_TRANSPARENT_MAGIC_CMAP8].alpha, 0);
    EXPECT_EQ(color_for_index(kCmapPanelGrey), make_color(217, 217, 217));
    EXPECT_EQ(color_for_index(index_for_color(0, 0, 0)), make_color(0, 0, 0));
    // inversion_map goes from index to index, so white is first turned into its index and the
    // result back into a colour.
    EXPECT_EQ(color_for_index(map->inversion_map[index_for_color(255, 255, 255)]),
              make_color(0, 0, 0));
    // Near colours land on a near entry.
    rgb_color near = color_for_index(index_for_color(200, 31, 29));
    EXPECT_EQ(near, color_for_index(kCmapRed));
}

TEST(Bitmap, LayoutAndBits)
{
    BBitmap icon(BRect(0, 0, 31, 31), B_CMAP8);
    ASSERT_TRUE(icon.IsValid());
    EXPECT_EQ(icon.BitsLength(), 1024);
    EXPECT_EQ(icon.BytesPerRow(), 32);
    EXPECT_EQ(icon.Bounds(), BRect(0, 0, 31, 31));
    EXPECT_EQ(BBitmap(BRect(0, 0, 15, 15), B_CMAP8).BitsLength(), 256);
    // Rows padded to 4 bytes.
    EXPECT_EQ(BBitmap(BRect(0, 0, 2, 1), B_RGB24).BytesPerRow(), 12);
    // Three one-byte pixels round up from 3 to 4, as the 24-bit row above goes from 9 to 12.
    EXPECT_EQ(BBitmap(BRect(0, 0, 2, 1), B_CMAP8).BytesPerRow(), 4);
    EXPECT_FALSE(BBitmap(BRect(0, 0, -1, 5), B_CMAP8).IsValid());
    // Would need 100001 x 100001 x 4 bytes, about 40 billion, far beyond a 32-bit length.
    EXPECT_FALSE(BBitmap(BRect(0, 0, 100000, 100000), B_RGBA32).IsValid());

    uint8 bits[1024];
    for (int i = 0; i < 1024; i++)
        bits[i] = uint8(i % 256);
    icon.SetBits(bits, sizeof(bits), 0, B_CMAP8);
    EXPECT_EQ(memcmp(icon.Bits(), bits, sizeof(bits)), 0);
    // Bounded by the bitmap's own length.
    icon.SetBits(bits, sizeof(bits), 1020, B_CMAP8);
    // From offset 1020 just 4 bytes fit, bits[0] to bits[3], so the last byte is 3.
    EXPECT_EQ(static_cast<uint8*>(icon.Bits())[1023], 3);

    // Converted into another colour space.
    BBitmap colour(BRect(0, 0, 31, 31), B_RGBA32);
    colour.SetBits(bits, sizeof(bits), 0, B_CMAP8);
    EXPECT_EQ(colour.ColorAt(0, 1), color_for_index(32));
    EXPECT_EQ(colour.ColorAt(31, 7).alpha, 0); // index 255
    // Pixel i of the first 256 holds index i, and a row is 32 x 4 bytes without padding, so this
    // offset lands on the orange entry.
    const uint8* pixel = static_cast<const uint8*>(colour.Bits()) + 4 * kCmapOrange;
    EXPECT_EQ(pixel[0], 0);   // blue
    EXPECT_EQ(pixel[1], 140); // green
    EXPECT_EQ(pixel[2], 255); // red
    EXPECT_EQ(pixel[3], 255); // alpha

    BBitmap copy(colour);
    EXPECT_EQ(memcmp(copy.Bits(), colour.Bits(), size_t(colour.BitsLength())), 0);
    EXPECT_NE(copy.Bits(), colour.Bits());
}

TEST(Bitmap, AsImageAndPng)
{
    BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
    uint8 bits[256];
    memset(bits, B_TRANSPARENT_MAGIC_CMAP8, sizeof(bits));
    // With 16 pixels a row, 17 is row 1, column 1.
    bits[17] = kCmapGreen;
    icon.SetBits(bits, sizeof(bits), 0, B_CMAP8);
    QImage image = BitmapToQImage(icon);
    ASSERT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(image.pixel(1, 1), qRgba(17, 217, 17, 255));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    std::string png;
    ASSERT_TRUE(BitmapToPNG(icon, &png));
    QImage back;
    ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size())));
    // QImage equality also compares the format, and the PNG loader picks its own.
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_EQ(WriteBitmapPNG(icon, "/nonexistent folder/x.png"), B_ENTRY_NOT_FOUND);
}

} // namespace
