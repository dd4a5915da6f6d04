// The settings on the program file's attributes, with and without a file
// system that keeps attributes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/Settings.h"
#include "platform/app/Application.h"
#include "platform/storage/Node.h"
#include "platform/storage/Path.h"
#include "platform/support/StringUtil.h"
#include "tests/support/TestEnv.h"

namespace {
// One application for the whole program: the program file is this test.
class AppEnvironment : public ::testing::Environment
{
  public:
    // gtest calls this before the first test, and the tests depend on it: ProgramFile() goes
    // through be_app, which the BApplication constructor sets.
    void SetUp() override
    {
        app = new BApplication("application/x-vnd.VY-DravoSettingsTest",
                               B_APP_WITHOUT_WINDOWS | B_APP_MULTIPLE_LAUNCH);
    }
    void TearDown() override
    {
        delete app;
        app = nullptr;
    }
    BApplication* app = nullptr;
};
::testing::Environment* const sEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Path of the running test program, whose attributes hold the settings. It asks be_app, so call it
// only between the environment's SetUp and TearDown.
std::string ProgramFile()
{
    app_info info;
    be_app->GetAppInfo(&info);
    return info.ref.Path();
}

// Clears both places where a setting lives, the attributes and the values in memory. Removing the
// attributes alone would not do: Getsettings() leaves a value as it is when its attribute is
// absent, so one test's values would reach the next. The results of RemoveAttr are ignored, as an
// attribute may not be there.
void ForgetSettings()
{
    BNode node(ProgramFile().c_str());
    for (const char* name : {"dv_rect", "dv_color", "dv_image"})
        node.RemoveAttr(name);
    TheSettings().GetsetWIN_X = 100;
    TheSettings().GetsetWIN_Y = 100;
    TheSettings().GetsetWIN_W = 550;
    TheSettings().GetsetWIN_H = 220;
    TheSettings().Getsetbackcolor = make_color(39, 139, 139);
    TheSettings().Getsetbackimage[0] = 0;
}

// Needs four readable bytes. Building the bits by shifts gives the same result on a host of either
// byte order: 00 00 96 43 becomes 0x43960000, which is 300. The cast before each shift keeps a top
// byte of 0x80 or more from overflowing int.
float LittleEndianFloat(const unsigned char* at)
{
    uint32_t bits =
        uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// Run once with attributes kept by the file system and once in the sidecar.
struct SettingsTest : public ::testing::TestWithParam<bool>
{
    void SetUp() override
    {
        // Must come before ForgetSettings(), so that the clearing reaches the store this test will
        // use.
        if (GetParam())
            setenv("DRAVO_NO_XATTR", "1", 1);
        ForgetSettings();
    }
    void TearDown() override
    {
        // Clears while the variable is still set; the other way round, the sidecar's attributes
        // would stay behind.
        ForgetSettings();
        unsetenv("DRAVO_NO_XATTR");
    }
};
} // namespace

TEST_P(SettingsTest, WithoutAttributesTheBuiltInValuesStay)
{
    // Absent attributes are no failure: the call still answers true.
    EXPECT_TRUE(Getsettings("VYDravo.Settings"));
    EXPECT_EQ(TheSettings().GetsetWIN_X, 100);
    EXPECT_EQ(TheSettings().GetsetWIN_Y, 100);
    EXPECT_EQ(TheSettings().GetsetWIN_W, 550);
    EXPECT_EQ(TheSettings().GetsetWIN_H, 220);
    EXPECT_EQ(TheSettings().Getsetbackcolor, make_color(39, 139, 139, 255));
    EXPECT_STREQ(TheSettings().Getsetbackimage, "");
}

TEST_P(SettingsTest, WindowFrameColourAndPictureAreStoredInTheFileOrder)
{
    // As the main window keeps them (ui_MainWindow checks that it does).
    TheSettings().GetsetWIN_X = 300;
    TheSettings().GetsetWIN_Y = 200;
    TheSettings().GetsetWIN_W = 600;
    TheSettings().GetsetWIN_H = 300;
    TheSettings().Getsetbackcolor = make_color(1, 2, 3, 4);
    BoundedCopy(TheSettings().Getsetbackimage, "/pictures/sky.png");
    Setsettings();

    BNode node(ProgramFile().c_str());
    unsigned char rect[16];
    ASSERT_EQ(node.ReadAttr("dv_rect", B_RECT_TYPE, 0, rect, sizeof(rect)), 16);
    EXPECT_EQ(LittleEndianFloat(rect), 300);
    EXPECT_EQ(LittleEndianFloat(rect + 4), 200);
    // The height is stored before the width: bytes 8 to 11 hold 300, bytes 12 to 15 hold 600.
    EXPECT_EQ(LittleEndianFloat(rect + 8), 300);
    EXPECT_EQ(LittleEndianFloat(rect + 12), 600);
    attr_info info;
    ASSERT_EQ(node.GetAttrInfo("dv_rect", &info), B_OK);
    EXPECT_EQ(info.type, uint32(B_RECT_TYPE));
    ASSERT_EQ(node.GetAttrInfo("dv_color", &info), B_OK);
    EXPECT_EQ(info.type, uint32(B_RGB_COLOR_TYPE));
    EXPECT_EQ(info.size, 4);
    ASSERT_EQ(node.GetAttrInfo("dv_image", &info), B_OK);
    EXPECT_EQ(info.type, uint32(B_STRING_TYPE));
    // The closing NUL is stored too: 17 characters make 18 bytes.
    EXPECT_EQ(info.size, off_t(strlen("/pictures/sky.png") + 1));

    // Read back at the next start.
    TheSettings().GetsetWIN_X = TheSettings().GetsetWIN_Y = TheSettings().GetsetWIN_W =
        TheSettings().GetsetWIN_H = 0;
    // Alpha is 255 here by default, so the 4 expected below can only come from the stored colour.
    TheSettings().Getsetbackcolor = make_color(0, 0, 0);
    TheSettings().Getsetbackimage[0] = 0;
    ASSERT_TRUE(Getsettings("VYDravo.Settings"));
    EXPECT_EQ(TheSettings().GetsetWIN_X, 300);
    EXPECT_EQ(TheSettings().GetsetWIN_Y, 200);
    EXPECT_EQ(TheSettings().GetsetWIN_W, 600);
    EXPECT_EQ(TheSettings().GetsetWIN_H, 300);
    EXPECT_EQ(TheSettings().Getsetbackcolor, make_color(1, 2, 3, 4));
    EXPECT_STREQ(TheSettings().Getsetbackimage, "/pictures/sky.png");
}

TEST_P(SettingsTest, LongPicturePathIsStoredWhole)
{
    std::string path = "/" + std::string(400, 'p') + "/picture.png";
    BoundedCopy(TheSettings().Getsetbackimage, path.c_str());
    Setsettings();
    // Emptied so that the 413 characters compared below must come from the attribute.
    TheSettings().Getsetbackimage[0] = 0;
    ASSERT_TRUE(Getsettings());
    EXPECT_EQ(std::string(TheSettings().Getsetbackimage), path);

    // A stored path without its NUL (or a colour of the wrong size) is
    // not taken.
    BNode node(ProgramFile().c_str());
    node.WriteAttr("dv_image", B_STRING_TYPE, 0, "abc", 3);
    node.WriteAttr("dv_color", B_RGB_COLOR_TYPE, 0, "ab", 2);
    // Both values are refused one by one, and memory keeps what it had: the path read back above
    // and the built-in colour.
    Getsettings();
    EXPECT_EQ(std::string(TheSettings().Getsetbackimage), path);
    EXPECT_EQ(TheSettings().Getsetbackcolor, make_color(39, 139, 139, 255));
}

// The lambda turns the parameter into the ending of the test's name, so a failure shows which
// store it happened in.
INSTANTIATE_TEST_SUITE_P(Attributes, SettingsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sidecar" : "Xattr"; });

TEST(ShowAktTime, PrintsTheTimeInQuotes)
{
    testing::internal::CaptureStdout();
    ShowAktTime();
    ShowAktTime("Show ");
    std::string out = testing::internal::GetCapturedStdout();
    // 'Time: 12:34:56'\nShow :'12:34:56'\n
    ASSERT_EQ(out.size(), std::string("'Time: 00:00:00'\nShow :'00:00:00'\n").size());
    // Only the fixed text is compared, as the clock runs on. The first line takes 17 bytes with
    // its newline, so the second starts at 17.
    EXPECT_EQ(out.substr(0, 7), "'Time: ");
    EXPECT_EQ(out.substr(17, 7), "Show :'");
}
