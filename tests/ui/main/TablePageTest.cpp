// The table page: the search from the find field and the case button, its
// count, the tag menu row and the card check, under real input.

#include <cstring>

#include "app/Workspace.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "store/Search.h"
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

// The lines are the cards' own bytes, read where the list keeps them, and
// the fields stand in columns: the same field starts at the same x on
// every line, at a column stop.
TEST_F(TablePageTest, TheLinesAreTheCardsInColumns)
{
    Find("v*");
    BTextView* text = page->TextView();
    ListHead* list = TheWorkspace().liste();
    ASSERT_TRUE(text->ShowsLinesInPlace());
    int32 length = 0;
    EXPECT_EQ(text->LineText(0, &length), list->index[0]->card->text);
    EXPECT_EQ(length, int32(strlen(list->index[0]->card->text)));
    std::vector<float> stops = text->ColumnStops();
    ASSERT_GE(stops.size(), 3u); // "ID0", "ID1" and the end
    for (int32 line = 0; line < 5; line++) {
        int32 start = text->OffsetAt(line);
        const char* bytes = text->LineText(start, &length);
        const char* second = static_cast<const char*>(memchr(bytes, '\x02', size_t(length))) + 1;
        BPoint at = text->PointAt(start + int32(second - bytes));
        EXPECT_NEAR(at.x, stops[1] + 4, 0.5) << line;
    }
    // The bytes stay the cards' bytes; a tab-separated copy is offered too.
    text->Select(text->OffsetAt(1), text->OffsetAt(3));
    EXPECT_EQ(text->SelectionAsTabbed(), "v1\tName 1\nv2\tName 2\n");
    EXPECT_EQ(CardOfSelectedLine(list, text), 1u);
    EXPECT_TRUE(text->ShowsLinesInPlace());
    EXPECT_EQ(Shown().substr(0, 11), std::string("v0\x02Name 0\x02\n"));
}

// Tagged cards carry a mark in the margin, in the colour of the marks.
TEST_F(TablePageTest, TaggedCardsAreMarked)
{
    ListHead* list = TheWorkspace().liste();
    SetTag(list, 1, 1, nullptr); // "Tag this" on card 1
    Find("v*");
    BTextView* text = page->TextView();
    text->Invalidate();
    Settle();
    auto marked = [&](int32 line) {
        BPoint at = text->PointAt(text->OffsetAt(line));
        float height = text->LineHeight();
        for (float x = 0; x < at.x; x++) {
            rgb_color c = text->PixelAt(x, at.y + height / 2);
            if (c.red > 150 && c.green < 110 && c.blue < 90)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(2));
    // "Tag All" from the tag menu marks every line at once.
    testinput::AnswerNextPopUp(4);
    testinput::Click(page->TagMenu(), BPoint(10, 10));
    Settle();
    EXPECT_TRUE(marked(0));
    EXPECT_TRUE(marked(2));
}

// A card shown in place that changes or goes leaves the shown text as it
// was: the view takes a copy of its own first.
TEST_F(TablePageTest, ACardThatGoesLeavesTheShownTextWhole)
{
    Find("v*");
    BTextView* text = page->TextView();
    ASSERT_TRUE(text->ShowsLinesInPlace());
    std::string before;
    for (int32 line = 0; line < text->CountLines(); line++) {
        int32 length = 0;
        const char* bytes = text->LineText(text->OffsetAt(line), &length);
        before.append(bytes, size_t(length));
        if (line + 1 < text->CountLines())
            before += '\n';
    }
    ListHead* list = TheWorkspace().liste();
    ASSERT_EQ(ModifyIndexNr(list, 0, "changed\x02"), 1);
    EXPECT_FALSE(text->ShowsLinesInPlace());
    EXPECT_EQ(Shown(), before);
    // Shown again in place, then the list closed: nothing read after it.
    Find("v*");
    EXPECT_TRUE(text->ShowsLinesInPlace());
    Choose(kMsgClose);
    EXPECT_EQ(Shown(), "");
}

// The table's context menu copies the selected lines as tab-separated text;
// pasted back, they are exactly that.
TEST_F(TablePageTest, TheContextMenuCopiesTabSeparatedText)
{
    Find("x*");
    BTextView* text = page->TextView();
    text->Select(text->OffsetAt(0), text->OffsetAt(2));
    testinput::AnswerNextPopUp(1); // "Copy as Tab-Separated Text"
    testinput::Click(text, text->PointAt(text->OffsetAt(1)) + BPoint(5, 3),
                     B_SECONDARY_MOUSE_BUTTON);
    Settle();
    const int32 end = text->TextLength();
    text->Select(end, end);
    text->Paste();
    EXPECT_EQ(Shown().substr(size_t(end)), "x0\tName 0\nx1\tName 1\n");
}
