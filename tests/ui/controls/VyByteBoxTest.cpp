// The byte box: cells, caption, every mark style, and clicks and drops.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/interface/InterfaceDefs.h"
#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/MessageCodes.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/VyByteBox.h"

using namespace controltest;

namespace {
// Expected pixels are compared through Str, so a failed check prints both colours. The alpha of
// 255 belongs to the expected value.
const rgb_color kPanel = {217, 217, 217, 255};
const rgb_color kGrey = {96, 96, 96, 255};

// The count goes up before the real drawing runs, so a test can take the difference between two
// moments and tell how many redraws an action caused.
class CountingBox : public VyByteBox
{
  public:
    using VyByteBox::VyByteBox;
    void Draw(BRect r) override
    {
        draws++;
        VyByteBox::Draw(r);
    }
    int draws = 0;
};

// A box 85 wide (cells of 10, 5 pixels left empty) and 40 high.
struct ByteBoxTest : public ::testing::Test
{
    WindowHolder w;
    CountingBox* box = nullptr;
    void SetUp() override
    {
        box = new CountingBox(BRect(10, 10, 95, 50), "Sample", "unused Bit-Mode", 6,
                              kMsgSampleByteBox);
        w->AddChild(box);
        // Style and user colour are read back through static functions and so outlive a single
        // box. Setting both here keeps a test from inheriting what the one before it left behind.
        box->SetStyle(3);
        rgb_color user = ui_color(B_MENU_BACKGROUND_COLOR);
        box->SetUserCol(&user);
        testinput::Settle(w.window);
        box->Draw(box->Bounds());
    }
    // The centre is worked out from the present strip, so it follows the caption position. Cell 2
    // with the caption below gives x = 5 + 20 + 5 = 30 and y = 5.
    BPoint CellCentre(int i) const
    {
        BRect s = box->CellStrip();
        return BPoint(s.left + i * 10 + 5, s.top + 5);
    }
};
} // namespace

TEST_F(ByteBoxTest, CellsAndCaption)
{
    // The bounds are 85 wide, and 85 / 8 rounds down to cells of 10. These fill 80 pixels, and the
    // 5 left over stand before the first cell.
    BRect strip = box->CellStrip();
    EXPECT_EQ(strip, BRect(5, 0, 85, 10)); // caption below: cells along the top
    EXPECT_EQ(box->CaptionRect(), BRect(5, 10, 85, 40));
    // The remainder at the left stays panel colour; each cell is a well.
    EXPECT_EQ(Str(box->PixelAt(2, 5)), Str(kPanel));
    rgb_color light = vytint_color(kPanel, 0.891f), dark = vytint_color(kPanel, 1.42f);
    for (int i = 0; i < 8; i++) {
        // These are the cell's edges taken in by one pixel: cell 0 runs from 5 to 15, so l = 6 and
        // r = 14. Light at the bottom and right with dark at the top makes it look sunken.
        float l = 5 + i * 10 + 1, t = 1, r = 5 + (i + 1) * 10 - 1, b = 9;
        SCOPED_TRACE("cell " + std::to_string(i));
        EXPECT_EQ(Str(box->PixelAt(l + 3, b)), Str(light));
        EXPECT_EQ(Str(box->PixelAt(r, t + 4)), Str(light));
        EXPECT_EQ(Str(box->PixelAt(l + 3, t)), Str(dark));
        EXPECT_EQ(Str(box->PixelAt(l + 2, t + 1)), Str(kGrey));
        EXPECT_EQ(Str(box->PixelAt(l + 1, t + 3)), Str(kGrey));
    }
    // The caption is measured at the rectangle's height and shrunk to fit.
    BFont font(be_plain_font);
    font.SetSize(30);
    float width = font.StringWidth("unused Bit-Mode");
    // The formula below holds for text that is wider than the 80 pixels of the rectangle at size
    // 30, so the test stops here if the font is too narrow.
    ASSERT_GT(width, 80);
    // With a width of 240 this gives 30 * (80 / 120) / 2.15, about 9.3. Since width grows with
    // size, the shrunk text is always about 160 / 2.15 = 74 pixels wide and fits into 80.
    float expected = 30 * (80 / (width / 2)) / 2.15f;
    EXPECT_NEAR(box->CaptionFontSize(), expected, 0.01);
    font.SetSize(box->CaptionFontSize());
    // The search starts one pixel below the strip, which ends at 10, so that the cells' own edges
    // are not taken for text.
    Ink ink = FindInk(box, BRect(0, 11, 85, 40));
    ASSERT_TRUE(ink.Any());
    // The baseline lies one font size below the rectangle's top at 10, rounded to the nearest
    // pixel. A size of 9.3 gives 19.3 and so row 19.
    EXPECT_EQ(ink.bottom, int(std::floor(10 + box->CaptionFontSize() + 0.5f)));
    EXPECT_NEAR(ink.left, 80 / 2.0f - font.StringWidth("unused Bit-Mode") / 2 + 1, 1.5);
    Picture(box, "VyByteBox-caption-below");

    // Caption above: the cells along the bottom; no caption: full height.
    box->SetCaptionPosition(1);
    box->Draw(box->Bounds());
    EXPECT_EQ(box->CellStrip(), BRect(5, 30, 85, 40));
    Picture(box, "VyByteBox-caption-above");
    box->SetCaptionPosition(7); // above 2 counts as none
    box->Draw(box->Bounds());
    EXPECT_EQ(box->CellStrip(), BRect(5, 0, 85, 40));
    Picture(box, "VyByteBox-no-caption");
}

TEST_F(ByteBoxTest, EveryMarkStyle)
{
    // Value 6: the second and third cells from the left are marked.
    struct Case
    {
        int style;
        rgb_color mark;
        rgb_color background;
    };
    rgb_color markLight = vytint_color(VyByteBox::MarkColor(), 0.891f);
    const Case cases[] = {
        {0, VyByteBox::MarkColor(), kPanel},
        {1, make_color(250, 10, 10), make_color(253, 253, 253)},
        {2, markLight, make_color(253, 253, 253)},
        {3, VyByteBox::UserColor(), kPanel},
    };
    // The order matters: the loop ends on style 3, and the check after the refused style 4 expects
    // to find that 3 again.
    for (const Case& c : cases) {
        box->SetStyle(c.style);
        box->Draw(box->Bounds());
        SCOPED_TRACE("style " + std::to_string(c.style));
        BPoint unmarked = CellCentre(0);
        EXPECT_EQ(Str(box->PixelAt(unmarked)), Str(c.background));
        for (int i : {1, 2}) {
            // The mark's colour somewhere in the cell's middle.
            bool found = false;
            BPoint m = CellCentre(i);
            // A mark need not cover the exact centre, so a square of 5 by 5 pixels around it is
            // searched until one pixel matches.
            for (int dy = -2; dy <= 2 && !found; dy++)
                for (int dx = -2; dx <= 2 && !found; dx++)
                    found = box->PixelAt(m.x + dx, m.y + dy) == c.mark;
            EXPECT_TRUE(found) << "cell " << i;
        }
        EXPECT_NE(Str(box->PixelAt(CellCentre(3))), Str(c.mark));
        Picture(box, "VyByteBox-style" + std::to_string(c.style));
    }
    testing::internal::CaptureStdout();
    // A style outside 0 to 3 is refused with a line on standard output and leaves the global style
    // as it was.
    box->SetStyle(4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " ByteBoxStyle:'0-3' \n");
    EXPECT_EQ(VyByteBox::GlobalStyle(), 3);
}

TEST_F(ByteBoxTest, ClickingTheLeftmostCellOfSix)
{
    testinput::Click(box, CellCentre(0));
    ASSERT_TRUE(testinput::Settle(w.window));
    // Clicks are handled through the window's messages, so the list is read after Settle. The
    // assertion also guards the access to the first element.
    ASSERT_EQ(w->messages.size(), 1u);
    const BMessage& m = w->messages[0];
    EXPECT_EQ(m.what, kMsgSampleByteBox);
    int32 v = 0, mirror = 0, reversed = 0;
    const char* name = nullptr;
    void* source = nullptr;
    ASSERT_EQ(m.FindInt32("be:value", &v), B_OK);
    ASSERT_EQ(m.FindInt32("be:value>", &mirror), B_OK);
    ASSERT_EQ(m.FindInt32("be:value<", &reversed), B_OK);
    ASSERT_EQ(m.FindString("viewname", &name), B_OK);
    ASSERT_EQ(m.FindPointer("source", &source), B_OK);
    // The leftmost cell stands for 1, so clicking it turns 6 (binary 110) into 7 (binary 111).
    EXPECT_EQ(v, 7);
    EXPECT_EQ(mirror, 7);
    // 224 is binary 11100000, the eight bits of 7 in reverse order.
    EXPECT_EQ(reversed, 224);
    EXPECT_STREQ(name, "Sample");
    EXPECT_EQ(source, box);
    EXPECT_EQ(box->GetValue(), 7);
    EXPECT_EQ(Str(box->PixelAt(CellCentre(0))), Str(VyByteBox::UserColor()));

    // Right of the cells nothing changes, and the message still goes.
    testinput::Click(box, BPoint(85, 5));
    testinput::Settle(w.window);
    // x = 85 gives (85 - 5) / 10 = 8, one past the last cell index of 7, so no bit is switched
    // although a second message arrives.
    ASSERT_EQ(w->messages.size(), 2u);
    w->messages[1].FindInt32("be:value", &v);
    EXPECT_EQ(v, 7);
}

TEST_F(ByteBoxTest, SecondaryClickCyclesToDots)
{
    testinput::Click(box, CellCentre(4), B_SECONDARY_MOUSE_BUTTON);
    testinput::Settle(w.window);
    // The fixture starts on style 3, so one step wraps round to 0.
    EXPECT_EQ(VyByteBox::GlobalStyle(), 0);
    EXPECT_TRUE(w->messages.empty());
    // Cell 1 is examined instead of the clicked cell 4, because value 6 has a mark there.
    EXPECT_EQ(Str(box->PixelAt(CellCentre(1))), Str(VyByteBox::MarkColor()));
    EXPECT_EQ(box->GetValue(), 6);
}

TEST_F(ByteBoxTest, DroppedColourBecomesTheUserColour)
{
    const rgb_color green = {20, 200, 60, 255};
    // SetUp has already caused an unknown number of draws, so the later checks count from here.
    int before = box->draws;
    testinput::DropColor(w.window, BPoint(40, 15), green);
    testinput::Settle(w.window);
    EXPECT_EQ(Str(VyByteBox::UserColor()), Str(green));
    EXPECT_EQ(box->draws, before + 1);
    EXPECT_EQ(Str(box->PixelAt(CellCentre(1))), Str(green));
    testinput::DropColor(w.window, BPoint(40, 15), green);
    testinput::Settle(w.window);
    // Dropping the colour that is already in use must not cause another redraw.
    EXPECT_EQ(box->draws, before + 1);
    EXPECT_TRUE(w->messages.empty());
}
