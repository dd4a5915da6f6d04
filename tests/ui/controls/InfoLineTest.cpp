// The info line: its look, its texts, the box switch and the progress
// protocol with its 4-per-cent steps.

#include <gtest/gtest.h>

#include <cstring>

#include "app/Settings.h"
#include "platform/interface/Alert.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/StatusBar.h"
#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/MessageCodes.h"
#include "ui/controls/InfoLine.h"

using namespace controltest;

namespace {
const rgb_color kGrey = {96, 96, 96, 255};
const rgb_color kShade = {152, 152, 152, 255};

std::vector<std::string> sAlerts;
int32 RecordAlert(const BAlert& alert)
{
    sAlerts.push_back(alert.Text());
    return 0;
}

// An info line along the bottom of a window, 300 x 14 pixels.
struct InfoLineTest : public ::testing::Test
{
    WindowHolder w{BRect(100, 100, 399, 199)};
    InfoLine* line = nullptr;
    void SetUp() override
    {
        line = new InfoLine(BRect(0, 86, 299, 99), "InfoLine", "hidden");
        w->AddChild(line);
        testinput::Settle(w.window);
        sAlerts.clear();
        BAlert::SetGoHook(RecordAlert);
    }
    void TearDown() override { BAlert::SetGoHook(nullptr); }
    Ink TextInk() const { return FindInk(line, BRect(23, 2, 298, 12), 60); }
};
} // namespace

TEST_F(InfoLineTest, FrameBevelAndBox)
{
    line->Draw(line->Bounds());
    rgb_color view = ui_color(B_MENU_BACKGROUND_COLOR);
    rgb_color light = tint_color(view, B_LIGHTEN_2_TINT);
    EXPECT_EQ(Str(line->ViewColor()), Str(view));
    EXPECT_EQ(Str(line->PixelAt(0, 0)), Str(kGrey));
    EXPECT_EQ(Str(line->PixelAt(299, 13)), Str(kGrey));
    // One pixel inside: dark at bottom and right, light at top and left.
    EXPECT_EQ(Str(line->PixelAt(150, 12)), Str(kShade));
    EXPECT_EQ(Str(line->PixelAt(298, 6)), Str(kShade));
    EXPECT_EQ(Str(line->PixelAt(150, 1)), Str(light));
    EXPECT_EQ(Str(line->PixelAt(1, 6)), Str(light));
    // The box: three lines and its fill in the settings colour.
    EXPECT_EQ(Str(line->PixelAt(20, 6)), Str(kShade));
    EXPECT_EQ(Str(line->PixelAt(21, 6)), Str(kGrey));
    EXPECT_EQ(Str(line->PixelAt(22, 6)), Str(light));
    EXPECT_EQ(Str(line->PixelAt(2, 2)), Str(TheSettings().Getsetbackcolor));
    EXPECT_EQ(Str(line->PixelAt(19, 12)), Str(TheSettings().Getsetbackcolor));
    EXPECT_EQ(Str(line->PixelAt(10, 13)), Str(kGrey));
    Picture(line, "InfoLine-bar-on");
    // With the bar off the box shows the view colour.
    line->UseStatBar(false);
    line->Draw(line->Bounds());
    EXPECT_EQ(Str(line->PixelAt(10, 6)), Str(view));
    Picture(line, "InfoLine-bar-off");
}

TEST_F(InfoLineTest, TextsAtThirtyOrTen)
{
    BMessage message(kMsgInfoText);
    message.AddString("t2view", "Ready");
    w->PostMessage(&message, line);
    testinput::Settle(w.window);
    EXPECT_STREQ(line->Text(), "Ready");
    Ink ink = TextInk();
    ASSERT_TRUE(ink.Any());
    EXPECT_GE(ink.left, 30);
    EXPECT_LE(ink.left, 32);
    Picture(line, "InfoLine-text");
    // The baseline is row 11.
    line->ShowText("Read");
    line->Draw(line->Bounds());
    EXPECT_EQ(TextInk().bottom, 11);

    // Without the bar the text starts at 10.
    line->UseStatBar(false);
    line->Draw(line->Bounds());
    line->ShowText("Ready");
    ink = FindInk(line, BRect(2, 2, 298, 12), 60);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.left, 12);

    // A "vy2V" without text is ignored; a long text is cut at 105.
    BMessage empty(kMsgInfoText);
    line->MessageReceived(&empty);
    EXPECT_STREQ(line->Text(), "Ready");
    std::string longText(200, 'x');
    line->ShowText(longText.c_str());
    EXPECT_EQ(strlen(line->Text()), 105u);

    // Text in a colour.
    line->ShowTextInColor("Red", make_color(200, 0, 0));
    bool red = false;
    for (int x = 10; x < 40 && !red; x++)
        for (int y = 2; y < 13 && !red; y++)
            red = line->PixelAt(x, y).red > 150 && line->PixelAt(x, y).green < 90;
    EXPECT_TRUE(red);
}

// In the main window the line's last row lies below the window: the text's
// descenders must show over the bevel's bottom line, after every redraw,
// and a new text leaves none of the old one there.
TEST_F(InfoLineTest, DescendersAreNotCutByTheBevel)
{
    auto* low = new InfoLine(BRect(-1, 40, 299, 54), "MIL_A", "MIL");
    w->AddChild(low);
    testinput::Settle(w.window);
    const BRect shadeRow(30, 13, 120, 13);
    low->ShowText("gjpqy gjpqy");
    low->Draw(low->Bounds());
    EXPECT_TRUE(FindInk(low, shadeRow, 60).Any()) << "descenders cut";
    low->ShowText("aaaaa");
    EXPECT_FALSE(FindInk(low, shadeRow, 60).Any()) << "old descenders left";
    EXPECT_EQ(Str(low->PixelAt(100, 13)), Str(kShade));
}

TEST_F(InfoLineTest, ClickOnTheBoxSwitchesTheBar)
{
    testinput::Click(line, BPoint(10, 6));
    testinput::Settle(w.window);
    EXPECT_STREQ(line->Text(), "StatBar=OFF");
    EXPECT_FALSE(line->UsesStatBar());
    EXPECT_EQ(line->TextX(), 30); // a click leaves the text where it was
    testinput::Click(line, BPoint(10, 6));
    testinput::Settle(w.window);
    EXPECT_STREQ(line->Text(), "StatBar=ON ");
    EXPECT_TRUE(line->UsesStatBar());

    // Without the box a click does nothing.
    line->SetOptionals(false, make_color(1, 2, 3));
    line->ShowText("kept");
    testinput::Click(line, BPoint(10, 6));
    testinput::Settle(w.window);
    EXPECT_STREQ(line->Text(), "kept");
    EXPECT_EQ(line->TextX(), 10);
}

TEST_F(InfoLineTest, PercentInStepsOfFour)
{
    line->UseStatBar(false);
    line->ShowStatusBar();
    int changes = 0;
    std::string last = line->Text();
    for (int i = 0; i <= 99; i++) {
        line->UpdateStatusBar(float(i), 99);
        if (last != line->Text()) {
            changes++;
            last = line->Text();
        }
    }
    EXPECT_EQ(changes, 25);
    EXPECT_EQ(last, " 99| 100% ");
    Picture(line, "InfoLine-percent");
    // A total of 0 changes nothing.
    line->UpdateStatusBar(5, 0);
    EXPECT_EQ(last, line->Text());
    testing::internal::CaptureStdout();
    line->HideStatusBar(); // only beeps without the bar
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Hide :'"), std::string::npos);
    EXPECT_TRUE(sAlerts.empty());
}

TEST_F(InfoLineTest, BarMovesOnlyByMoreThanItsStep)
{
    BStatusBar* bar = line->GetSBarAdr();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsHidden());
    // Only the bar lies inside the strip, below its label line.
    EXPECT_EQ(bar->Frame(), BRect(22, -15, 297, 19));
    EXPECT_EQ(bar->ConvertToParent(bar->BarFrame()).top, 1);
    line->ShowStatusBar(1000);
    EXPECT_FALSE(bar->IsHidden());
    EXPECT_EQ(line->Step(), 20);
    std::vector<float> values;
    for (int i = 1; i <= 10; i++) {
        line->UpdateStatusBar(float(20 * i), 1000);
        values.push_back(bar->CurrentValue());
    }
    // A change must exceed 20: every second call moves the bar to current.
    EXPECT_EQ(values, (std::vector<float>{1, 40, 40, 80, 80, 120, 120, 160, 160, 200}));
    w->Sync();
    Picture(line, "InfoLine-status-bar");
    line->HideStatusBar();
    EXPECT_TRUE(bar->IsHidden());
    EXPECT_EQ(bar->CurrentValue(), 0);
}

TEST_F(InfoLineTest, SecondaryButtonHeldDuringAWalkAlerts)
{
    line->ShowStatusBar(100);
    testinput::Press(line, BPoint(100, 6), B_SECONDARY_MOUSE_BUTTON);
    for (int i = 1; i <= 3; i++)
        line->UpdateStatusBar(float(i), 100);
    EXPECT_EQ(sAlerts, std::vector<std::string>(3, "Global-Right-Klick\n"));
    testinput::Release(line, BPoint(100, 6), B_SECONDARY_MOUSE_BUTTON);
    line->UpdateStatusBar(4, 100);
    EXPECT_EQ(sAlerts.size(), 3u);
    line->HideStatusBar();
    testinput::Settle(w.window);
}
