// The table page: the search from the find field and the case button, its
// count, the tag menu row and the card check, under real input.

#include "app/Workspace.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "store/Tagging.h"
#include "tests/ui/main/MainTestSupport.h"
#include "ui/MessageCodes.h"
#include "ui/controls/VyButA.h"
#include "ui/controls/VyVPop.h"
#include "ui/main/FormTView.h"

using namespace maintest;

namespace {
struct TablePageTest : public MainWindowTest
{
    FormTView* page = nullptr;
    void SetUp() override
    {
        MainWindowTest::SetUp();
        page = window->TablePage();
        ASSERT_NE(page, nullptr);
        // "v0".."v4", "x0".."x2" and two upper-case "V" cards.
        std::vector<std::string> cards = Cards(5, "v");
        for (const std::string& card : Cards(3, "x"))
            cards.push_back(card);
        cards.push_back("VAda\x02Lovelace\x02");
        cards.push_back("VBob\x02Smith\x02");
        Open(DataFile(home, "Tabelle", cards));
        ASSERT_NE(TheWorkspace().liste(), nullptr);
    }
    void Find(const char* pattern)
    {
        page->FindField()->SetText(pattern);
        page->FindField()->MakeFocus(true);
        testinput::Type(page->FindField(), "\n");
        Settle();
    }
    std::string Shown() const { return page->TextView()->Text(); }
};
} // namespace

TEST_F(TablePageTest, EnterInTheFindFieldShowsTheMatches)
{
    EXPECT_STREQ(page->FindField()->Text(), "v*");
    Find("v*");
    EXPECT_EQ(Info(), "Found: 5 ");
    EXPECT_EQ(page->GetLines(), 6); // five lines and the empty one after them
    EXPECT_EQ(Shown().substr(0, 11), std::string("v0\x02Name 0\x02\n"));
    // A second search replaces the first.
    Find("x*");
    EXPECT_EQ(Info(), "Found: 3 ");
    EXPECT_EQ(Shown().find('v'), std::string::npos);
    Find("nothing*");
    EXPECT_EQ(Info(), "Found: 0 ");
    EXPECT_EQ(Shown(), "");
}

TEST_F(TablePageTest, TheCaseButtonSearchesLowered)
{
    Find("v*");
    VyButA* button = page->CaseButton();
    testinput::Click(button, BPoint(10, 10));
    Settle();
    EXPECT_TRUE(button->GetValue());
    EXPECT_EQ(TheWorkspace().liste()->casesense, 1);
    EXPECT_EQ(Info(), ".Found: 7 ");
    // Toggled back, case counts again.
    testinput::Click(button, BPoint(10, 10));
    Settle();
    EXPECT_EQ(TheWorkspace().liste()->casesense, 0);
    EXPECT_EQ(Info(), ".Found: 5 ");
}

// With a=A on, "*über*" finds the cards that start with "Über".
TEST_F(TablePageTest, TheCaseButtonFoldsLettersBeyondAscii)
{
    std::vector<std::string> cards;
    for (int i = 0; i < 23; i++)
        cards.push_back("\xc3\x9c"
                        "ber " +
                        std::to_string(i) +
                        "\x02M\xc3\xbc"
                        "nchen\x02");
    cards.push_back("Ulm\x02");
    Open(DataFile(home, "Ueber", cards));
    Find("*\xc3\xbc"
         "ber*");
    EXPECT_EQ(Info(), "Found: 0 ");
    testinput::Click(page->CaseButton(), BPoint(10, 10));
    Settle();
    EXPECT_EQ(Info(), ".Found: 23 ");
    EXPECT_EQ(Shown().substr(0, 8), std::string("\xc3\x9c"
                                                "ber 0\x02"));
}

TEST_F(TablePageTest, TheTagMenuRow)
{
    // Without "CellNr" nothing changes.
    BMessage bare(kMsgTagMenu);
    Post(&bare);
    EXPECT_EQ(TaggerAnzahl(TheWorkspace().liste()), 0u);
    EXPECT_EQ(Info(), " ...2beCont..");
    // "Tag Wildcard" with the find text, chosen from the menu.
    page->FindField()->SetText("x*");
    testinput::AnswerNextPopUp(3);
    testinput::Click(page->TagMenu(), BPoint(10, 10));
    Settle();
    EXPECT_EQ(TaggerAnzahl(TheWorkspace().liste()), 3u);
    EXPECT_EQ(Info(), "   TagMenu:  [N:10][Taged:3]");
}

TEST_F(TablePageTest, TheCardCheckWalksEveryCard)
{
    Post(kMsgCheckCards);
    EXPECT_EQ(Info(), " Testen Durch");
}

TEST_F(TablePageTest, ClosingTheListErasesTheText)
{
    Find("v*");
    ASSERT_FALSE(Shown().empty());
    Choose(kMsgClose);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(TheWorkspace().liste(), nullptr);
    // The page is never sent to a closed list.
    Find("v*");
    EXPECT_EQ(Shown(), "");
}

TEST_F(TablePageTest, SelectingAListSetsTheCaseButton)
{
    TheWorkspace().liste()->casesense = 1;
    Choose(kMsgNew);
    EXPECT_FALSE(page->CaseButton()->GetValue());
    testinput::Click(window->ListView(), window->ListView()->ItemFrame(0).LeftTop() + BPoint(5, 3));
    Settle();
    EXPECT_TRUE(page->CaseButton()->GetValue());
}
