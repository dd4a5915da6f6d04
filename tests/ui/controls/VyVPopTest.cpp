// The value pop-up: its raised field and a choice from its menu made with
// real keys.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/PopUpMenu.h"
#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/MessageCodes.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/VyVPop.h"

using namespace controltest;

namespace {
const char* const kItems[] = {"Tag all", "Tag none", "Tag found", nullptr};
const char* const kNoItems[] = {nullptr};
} // namespace

TEST(VyVPop, DrawsARaisedField)
{
    WindowHolder w;
    auto* pop = new VyVPop(BRect(20, 50, 119, 69), "TagPop", "Tabs", kMsgTagMenu, kItems);
    w->AddChild(pop);
    pop->Draw(pop->Bounds());
    rgb_color base = ui_color(B_MENU_BACKGROUND_COLOR);
    rgb_color light = vytint_color(base, 0.891f);
    rgb_color dark = vytint_color(base, 1.42f);
    // Grey frame, a light line at top and left, a dark one at right and bottom.
    EXPECT_EQ(Str(pop->PixelAt(0, 0)), Str(make_color(96, 96, 96)));
    EXPECT_EQ(Str(pop->PixelAt(99, 19)), Str(make_color(96, 96, 96)));
    EXPECT_EQ(Str(pop->PixelAt(1, 10)), Str(light));
    EXPECT_EQ(Str(pop->PixelAt(10, 1)), Str(light));
    EXPECT_EQ(Str(pop->PixelAt(98, 10)), Str(dark));
    EXPECT_EQ(Str(pop->PixelAt(10, 18)), Str(dark));
    EXPECT_EQ(Str(pop->PixelAt(5, 10)), Str(base));
    // The text in bold 12 centred as the formula puts it.
    BFont font(be_bold_font);
    font.SetSize(12);
    font_height h;
    font.GetHeight(&h);
    float width = font.StringWidth("Tabs");
    Ink ink = FindInk(pop, BRect(2, 2, 97, 17));
    ASSERT_TRUE(ink.Any());
    EXPECT_NEAR(ink.left, 99 * 0.5f - width * 0.5f + 1, 1.5);
    EXPECT_EQ(ink.bottom, int(std::floor(h.ascent / 2.7f + 19 * 0.5f + 0.5f)));
    Picture(pop, "VyVPop");
}

TEST(VyVPop, ChoosingAnEntryPostsItsTextAndNumber)
{
    WindowHolder w;
    auto* pop = new VyVPop(BRect(20, 80, 119, 99), "TagPop", "Tags", kMsgTagMenu, kItems);
    w->AddChild(pop);
    testinput::Settle(w.window);
    EXPECT_EQ(pop->ItemCount(), 3);

    testinput::AnswerNextPopUp(1);
    testinput::Click(pop, BPoint(10, 10));
    ASSERT_TRUE(testinput::Settle(w.window));
    // Three entries: the menu opens 33 pixels above the field's top.
    EXPECT_EQ(pop->Menu()->LastGoPoint(), pop->ConvertToScreen(BPoint(0, -33)));
    ASSERT_EQ(w->messages.size(), 1u);
    const BMessage& m = w->messages[0];
    EXPECT_EQ(m.what, kMsgTagMenu);
    const char* s = nullptr;
    int32 nr = 0;
    ASSERT_EQ(m.FindString("VyVPop", &s), B_OK);
    EXPECT_STREQ(s, "TagPop");
    ASSERT_EQ(m.FindString("CellTx", &s), B_OK);
    EXPECT_STREQ(s, "Tag none");
    ASSERT_EQ(m.FindInt32("CellNr", &nr), B_OK);
    EXPECT_EQ(nr, 2);
    // Without text mode the field keeps its label.
    EXPECT_STREQ(pop->Text(), "Tags");

    // In text mode the choice becomes the field's text.
    pop->SetTextMode(true);
    testinput::AnswerNextPopUp(2);
    testinput::Click(pop, BPoint(10, 10));
    testinput::Settle(w.window);
    ASSERT_EQ(w->messages.size(), 2u);
    w->messages[1].FindInt32("CellNr", &nr);
    EXPECT_EQ(nr, 3);
    EXPECT_STREQ(pop->Text(), "Tag found");

    // Closing the menu without a choice posts nothing.
    testinput::AnswerNextPopUp(-1);
    testinput::Click(pop, BPoint(10, 10));
    testinput::Settle(w.window);
    EXPECT_EQ(w->messages.size(), 2u);
    EXPECT_STREQ(pop->Text(), "Tag found");
}

TEST(VyVPop, AnEmptyMenuOpensAtTheFieldAndPostsNothing)
{
    WindowHolder w;
    auto* pop = new VyVPop(BRect(20, 80, 119, 99), "Empty", "None", kMsgEditLine, kNoItems);
    w->AddChild(pop);
    testinput::Settle(w.window);
    testinput::Click(pop, BPoint(10, 10));
    testinput::Settle(w.window);
    EXPECT_EQ(pop->ItemCount(), 0);
    EXPECT_EQ(pop->Menu()->LastGoPoint(), pop->ConvertToScreen(BPoint(0, 0)));
    EXPECT_TRUE(w->messages.empty());
}
