// A file type's icon, the one part of BMimeType that needs pictures: a PNG
// in the hicolor theme below the test's temporary XDG data folder.

#include <QImage>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "platform/interface/Bitmap.h"
#include "platform/interface/ColorMap.h"
#include "platform/storage/MimeType.h"
#include "tests/support/TestEnv.h"

// Sets a large icon from a colour-mapped bitmap, then reads the PNG and the type's package file
// back to see that colours, transparency and the icon's name came through.
TEST(MimeTypeIcon, IsAPngInTheHicolorTheme)
{
    BMimeType mime("text/x-test_c");
    // BRect edges are inclusive: 0 to 31 is 32 pixels a side, so 32 * 32 one-byte pixels fill the
    // 1024 bytes.
    BBitmap large(BRect(0, 0, 31, 31), B_CMAP8);
    uint8 bits[1024];
    memset(bits, B_TRANSPARENT_MAGIC_CMAP8, sizeof(bits));
    bits[0] = kCmapRed;
    // Row 31, column 31 is index 1023, the last byte; marking opposite corners in different
    // colours shows up a flipped image.
    bits[32 * 31 + 31] = kCmapInkBlue;
    large.SetBits(bits, sizeof(bits), 0, B_CMAP8);
    ASSERT_EQ(mime.SetIcon(&large, B_LARGE_ICON), B_OK);
    EXPECT_EQ(mime.SetIcon(&large, B_MINI_ICON), B_BAD_VALUE);
    EXPECT_EQ(mime.SetIcon(nullptr, B_LARGE_ICON), B_BAD_VALUE);

    // The slash of the type becomes a dash in the file name, while the underscore stays.
    std::string png =
        testenv::Env("XDG_DATA_HOME") + "/icons/hicolor/32x32/mimetypes/text-x-test_c.png";
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 32);
    EXPECT_EQ(image.pixel(0, 0), qRgba(200, 30, 30, 255));
    EXPECT_EQ(image.pixel(31, 31), qRgba(0, 64, 160, 255));
    // Byte 5 * 32 + 5 = 165 still holds the transparent fill, so its alpha must be 0.
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
    std::string package = testenv::ReadFile(mime.PackagePath());
    EXPECT_NE(package.find("<icon name=\"text-x-test_c\"/>"), std::string::npos) << package;
}
