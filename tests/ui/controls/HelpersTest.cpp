/*
 * Checks the helpers for shading a colour, finding one in a dropped message, posting text to a
 * window, showing the stop alert and loading a picture. The two colour tests run over tables and
 * compare colours as text. What the other helpers send out is caught on its way: TextWindow keeps
 * posted messages, DiagCapture takes over the diagnostics stream and RecordAlert stands in for the
 * alert window. The stream and the alert hook outlast a test, so whoever sets them puts them back.
 */
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/Window.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Node.h"
#include "platform/support/Diagnostics.h"
#include "tests/support/TestEnv.h"
#include "ui/MessageCodes.h"
#include "ui/controls/Helpers.h"

namespace {

// Captures the diagnostics channel for one scope.
class DiagCapture
{
  public:
    // The old stream is read in the initialiser list, before the body switches to the temporary
    // file.
    DiagCapture() : fOld(DiagnosticsStream()), fFile(tmpfile()) { SetDiagnosticsStream(fFile); }
    ~DiagCapture()
    {
        // Switched back before the close, so that the channel doesn't point at a closed file.
        SetDiagnosticsStream(fOld);
        fclose(fFile);
    }
    std::string Text()
    {
        // A stream that was written to must be flushed or repositioned before it is read; the
        // rewind makes the text start at the beginning of the capture.
        fflush(fFile);
        rewind(fFile);
        std::string out;
        char buffer[256];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), fFile)) > 0)
            out.append(buffer, n);
        return out;
    }

  private:
    FILE* fOld;
    FILE* fFile;
};

// With components up to 255 the longest result, "(255, 255, 255, 255)", has 20 characters and fits
// the buffer.
std::string ColourText(rgb_color c)
{
    char text[32];
    snprintf(text, sizeof(text), "(%d, %d, %d, %d)", c.red, c.green, c.blue, c.alpha);
    return text;
}

} // namespace

TEST(Helpers, VytintColorShadesAndCatchesTheWrap)
{
    // Red, green and blue are divided by the factor and cut to whole numbers: 216 / 0.891 = 242.4
    // gives 242, 139 / 1.5 = 92.7 gives 92. Alpha stays as it was.
    struct Case
    {
        rgb_color in;
        float factor;
        rgb_color want;
    } cases[] = {
        {{216, 216, 216, 255}, 0.891f, {242, 242, 242, 255}},
        {{216, 216, 216, 255}, 1.42f, {152, 152, 152, 255}},
        // 230 / 0.891 = 258 wraps to 2, 255 / 0.891 = 286 wraps: both 244.
        {{230, 100, 255, 128}, 0.891f, {244, 112, 244, 128}},
        // Above 253 on the dark side becomes 30.
        {{255, 255, 255, 255}, 1.0f, {30, 30, 30, 255}},
        {{39, 139, 139, 255}, 1.5f, {26, 92, 92, 255}},
        {{0, 0, 0, 0}, 0.891f, {0, 0, 0, 0}},
        // A lighter shade that reaches 254 or more is caught as well.
        {{227, 226, 0, 7}, 0.891f, {244, 253, 0, 7}},
        // No factor at all never divides by zero: it counts as running past
        // the top.
        {{100, 0, 200, 255}, 0.0f, {244, 244, 244, 255}},
    };
    for (const Case& c : cases) {
        rgb_color got = vytint_color(c.in, c.factor);
        EXPECT_EQ(ColourText(got), ColourText(c.want)) << ColourText(c.in) << " by " << c.factor;
    }
}

TEST(Helpers, HasMsgColorFromDataFromADroppedFileOrTheFallback)
{
    const rgb_color fallback{1, 2, 3, 4};
    const std::string dir = testenv::MakeTempDir("colour");
    // Makes a file and, when data is given, its colour attribute. The checks are EXPECT because
    // ASSERT can't be used in a function that returns a value.
    auto fileWith = [&](const char* name, const void* data, size_t size) {
        std::string path = dir + "/" + name;
        EXPECT_TRUE(testenv::WriteFile(path, "x"));
        if (data != nullptr) {
            BNode node(path.c_str());
            EXPECT_EQ(node.WriteAttr("RGBCOLOR", B_RGB_COLOR_TYPE, 0, data, size), ssize_t(size));
        }
        return path;
    };
    const uint8 four[4] = {10, 20, 30, 40};
    const uint8 eight[8] = {50, 60, 70, 80, 1, 1, 1, 1};
    const std::string coloured = fileWith("coloured", four, 4);
    // One byte short of a colour, so the attribute exists but must be refused.
    const std::string shortAttr = fileWith("short", four, 3);
    const std::string plain = fileWith("plain", nullptr, 0);

    // Null data leaves the RGBColor field out of the message, and an empty file name leaves out
    // the refs.
    struct Case
    {
        const char* what;
        const void* data;
        ssize_t size;
        type_code type;
        std::string file;
        rgb_color want;
    } cases[] = {
        {"nothing", nullptr, 0, 0, "", fallback},
        {"picker colour", four, 4, B_RGB_COLOR_TYPE, "", {10, 20, 30, 40}},
        {"longer data: the first 4 bytes", eight, 8, B_RGB_COLOR_TYPE, "", {50, 60, 70, 80}},
        {"too short to be a colour", four, 2, B_RGB_COLOR_TYPE, "", fallback},
        {"data of another type", four, 4, B_RAW_TYPE, "", fallback},
        {"file with a colour", nullptr, 0, 0, coloured, {10, 20, 30, 40}},
        {"file with 3 bytes", nullptr, 0, 0, shortAttr, fallback},
        {"file without the attribute", nullptr, 0, 0, plain, fallback},
        {"file that is gone", nullptr, 0, 0, dir + "/missing", fallback},
        {"picker colour wins over the file",
         eight,
         4,
         B_RGB_COLOR_TYPE,
         coloured,
         {50, 60, 70, 80}},
    };
    for (const Case& c : cases) {
        BMessage drop(B_SIMPLE_DATA);
        if (c.data != nullptr)
            drop.AddData("RGBColor", c.type, c.data, c.size);
        if (!c.file.empty()) {
            entry_ref ref(c.file.c_str());
            drop.AddRef("refs", &ref);
        }
        EXPECT_EQ(ColourText(HasMsgColor(&drop, fallback)), ColourText(c.want)) << c.what;
    }
    // A null message gives the fallback, like a message without a colour.
    EXPECT_EQ(ColourText(HasMsgColor(nullptr, fallback)), ColourText(fallback));
}

namespace {

// Stores copies, since a delivered message does not outlive its handling.
class TextWindow : public BWindow
{
  public:
    TextWindow() : BWindow(BRect(10, 10, 200, 100), "texts", B_TITLED_WINDOW, 0) {}
    void MessageReceived(BMessage* message) override { got.push_back(*message); }
    std::vector<BMessage> got;
};

} // namespace

TEST(Helpers, MsgToWinPostsTheTextUnderItsName)
{
    // Made with new because Quit deletes the window.
    auto* window = new TextWindow();
    window->Show();
    DiagCapture diag;
    // A known code carries its text as "t2view". An unknown one uses "unknown" and is reported as
    // well, and a null window leads to a report alone.
    MsgToWin(kMsgInfoText, "load:'/x/Adressen'", window);
    MsgToWin('tOdd', "odd", window);
    MsgToWin(kMsgInfoText, "nobody", nullptr);
    // Posted messages arrive through the message loop, not during the call. Two are awaited, as
    // the third call had no window.
    ASSERT_TRUE(process_messages_until([&] { return window->got.size() == 2; }, 5000000));
    const char* text = nullptr;
    EXPECT_EQ(window->got[0].what, kMsgInfoText);
    EXPECT_EQ(window->got[0].FindString("t2view", &text), B_OK);
    EXPECT_STREQ(text, "load:'/x/Adressen'");
    EXPECT_FALSE(window->got[0].HasString("unknown"));
    EXPECT_EQ(window->got[1].what, uint32('tOdd'));
    EXPECT_EQ(window->got[1].FindString("unknown", &text), B_OK);
    EXPECT_STREQ(text, "odd");
    // The known code adds nothing here: the first two lines come from 'tOdd', the last from the
    // null window.
    EXPECT_EQ(diag.Text(), "#unknown Message to Win :\n<odd>\ncan't send Message to Win :(\n");
    window->Lock();
    window->Quit();
}

namespace {
std::vector<std::string> sAlerts;
// Joins title, text, buttons, type and width with bars, so that one comparison covers the whole
// alert. The 0 returned is what DoAlert is expected to hand on.
int32 RecordAlert(const BAlert& alert)
{
    std::string buttons;
    for (const std::string& b : alert.Buttons())
        buttons += "[" + b + "]";
    sAlerts.push_back(alert.Title() + "|" + alert.Text() + "|" + buttons + "|" +
                      std::to_string(int(alert.Type())) + "|" +
                      std::to_string(int(alert.ButtonWidth())));
    return 0;
}
} // namespace

TEST(Helpers, DoAlertShowsTheStopAlertWithOneButton)
{
    BAlert::SetGoHook(&RecordAlert);
    sAlerts.clear();
    EXPECT_EQ(DoAlert("can't open\n\tthe file"), 0);
    EXPECT_EQ(DoAlert(nullptr), 0);
    // Taken out before the first ASSERT, which would leave the test early and keep the hook set.
    BAlert::SetGoHook(nullptr);
    const std::string tail = "|[ Outch ]|" + std::to_string(int(B_STOP_ALERT)) + "|" +
                             std::to_string(int(B_WIDTH_AS_USUAL));
    ASSERT_EQ(sAlerts.size(), 2u);
    EXPECT_EQ(sAlerts[0], "#E1401 Alert|can't open\n\tthe file" + tail);
    EXPECT_EQ(sAlerts[1], "#E1401 Alert|" + tail);
}

TEST(GetImage, ReadsAnyKnownFormatAndRemembersThePath)
{
    // Emptied first, so that a path left from earlier can't satisfy the check below.
    TheSettings().Getsetbackimage[0] = 0;
    // A 2 x 1 picture in the portable pixmap format, written here.
    std::string dir = testenv::MakeTempDir("img");
    std::string ppm = dir + "/two.ppm";
    // The length 6 is needed because the pixel bytes contain zeros, at which a plain C string
    // would end.
    testenv::WriteFile(ppm,
                       std::string("P6\n2 1\n255\n") + std::string("\xff\x00\x00\x00\x00\xff", 6));
    // The bitmap belongs to the caller, who deletes it.
    BBitmap* bitmap = GetImage(ppm.c_str());
    ASSERT_NE(bitmap, nullptr);
    // Bounds include their last pixel: 2 x 1 pixels run from 0 to 1 and from 0 to 0.
    EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 1, 0));
    EXPECT_EQ(bitmap->ColorAt(0, 0), make_color(255, 0, 0));
    EXPECT_EQ(bitmap->ColorAt(1, 0), make_color(0, 0, 255));
    EXPECT_STREQ(TheSettings().Getsetbackimage, ppm.c_str());
    delete bitmap;

    // Not a picture: null, a diagnostic, and the setting unchanged.
    std::string text = dir + "/notes.txt";
    testenv::WriteFile(text, "just words");
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetImage(text.c_str()), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    // The literal is split after \xA0 because the c and a of "can't" are hex digits too and would
    // be read into the escape.
    EXPECT_EQ(out, "\xC2\xA0"
                   "can't translate '" +
                       text + "'\n");
    EXPECT_STREQ(TheSettings().Getsetbackimage, ppm.c_str());
    EXPECT_EQ(GetImage((dir + "/missing.png").c_str()), nullptr);
}
