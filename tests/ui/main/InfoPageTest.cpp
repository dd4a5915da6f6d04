// The list info page: its lines and colours, the sample controls' texts in
// the info line, and renaming through the name field.

#include "app/Workspace.h"
#include "platform/interface/Box.h"
#include "platform/interface/TabView.h"
#include "platform/interface/TextControl.h"
#include "store/DataFile.h"
#include "tests/ui/main/MainTestSupport.h"
#include "ui/MessageCodes.h"
#include "ui/controls/VyButA.h"
#include "ui/controls/VyByteBox.h"
#include "ui/main/FormView.h"

using namespace maintest;

namespace {
// Pixels of a colour (within a few steps) inside a rectangle of a view.
int CountColor(const BView* view, BRect area, rgb_color c)
{
    // Both edges of the area are included. A channel may be off by at most 39, so blended pixels
    // at the edge of a letter count only while they stay near the full colour.
    int n = 0;
    for (int y = int(area.top); y <= int(area.bottom); y++)
        for (int x = int(area.left); x <= int(area.right); x++) {
            rgb_color p = view->PixelAt(float(x), float(y));
            if (abs(p.red - c.red) < 40 && abs(p.green - c.green) < 40 && abs(p.blue - c.blue) < 40)
                n++;
        }
    return n;
}
// The two colours lie 244 apart in red and in blue, so no pixel counts for both: kRed needs a red
// value above 214, kBlue one below 50.
const rgb_color kRed = {254, 10, 10, 255};
const rgb_color kBlue = {10, 10, 254, 255};

struct InfoPageTest : public MainWindowTest
{
    FormView* page = nullptr;
    void SetUp() override
    {
        // The base SetUp has to run first, as it creates the window. If the second tab holds no
        // FormView, the ASSERT below fails and googletest skips the test body, so the tests can
        // use page unchecked.
        MainWindowTest::SetUp();
        window->TabView()->Select(1);
        Settle();
        page = dynamic_cast<FormView*>(window->TabView()->TabAt(1)->View());
        ASSERT_NE(page, nullptr);
    }
    BBox* Top() const { return page->TopBox(); }
    // The tests set fields of liste directly, which tells the page nothing, so it must be drawn
    // again before its pixels are read.
    void Redraw()
    {
        page->Invalidate();
        Settle();
    }
    // The value after "Modified : " and after "Casesensitiv-Search : ".
    BRect ModifiedValue() const { return BRect(20 + 11 * 7, 34, 20 + 15 * 7, 47); }
    // Text starts at x 20 with 7 pixels to a character. "Casesensitiv-Search : " has 22
    // characters, so the value starts at 20 + 154 = 174 and has room for six characters, up to
    // 216.
    BRect CaseValue() const { return BRect(20 + 22 * 7, 49, 20 + 28 * 7, 62); }
};
} // namespace

TEST_F(InfoPageTest, NoListLoaded)
{
    // The text fits its box in the window of the test and in a narrow, tall
    // one, whose box is tall and its text large.
    VyDbWindow* tall = new VyDbWindow(BRect(100, 100, 650, 520));
    tall->Show();
    testinput::Settle(tall);
    tall->TabView()->Select(1);
    testinput::Settle(tall);
    for (VyDbWindow* shown : {window, tall}) {
        FormView* info = dynamic_cast<FormView*>(shown->TabView()->TabAt(1)->View());
        ASSERT_NE(info, nullptr);
        info->Invalidate();
        testinput::Settle(shown);
        EXPECT_FALSE(info->NameShown());
        BBox* box = info->TopBox();
        BRect inner = box->Bounds().InsetByCopy(3, 3);
        SCOPED_TRACE(inner.Height());
        EXPECT_GT(CountColor(box, inner, kBlue), 100);
        // No blue along the box's inner edges: nothing is cut off.
        for (BRect edge : {BRect(inner.right - 3, inner.top, inner.right, inner.bottom),
                           BRect(inner.left, inner.bottom - 2, inner.right, inner.bottom),
                           BRect(inner.left, inner.top, inner.right, inner.top + 2)})
            EXPECT_EQ(CountColor(box, edge, kBlue), 0) << edge.left << "," << edge.top;
    }
    if (tall->Lock())
        tall->Quit();
}

TEST_F(InfoPageTest, LinesAndColoursOfAModifiedAndASavedList)
{
    Open(DataFile(home, "Fakten", Cards(4)));
    Redraw();
    EXPECT_TRUE(page->NameShown());
    EXPECT_STREQ(page->NameField()->Text(), "Fakten");
    // Saved: "No" in blue, case counts: "True" in red.
    EXPECT_GT(CountColor(Top(), ModifiedValue(), kBlue), 5);
    EXPECT_EQ(CountColor(Top(), ModifiedValue(), kRed), 0);
    EXPECT_GT(CountColor(Top(), CaseValue(), kRed), 5);

    TheWorkspace().liste()->ismodify = 1;
    TheWorkspace().liste()->casesense = 1;
    Redraw();
    EXPECT_GT(CountColor(Top(), ModifiedValue(), kRed), 5);
    EXPECT_EQ(CountColor(Top(), ModifiedValue(), kBlue), 0);
    EXPECT_GT(CountColor(Top(), CaseValue(), kBlue), 5);

    // Saved with "Save...": "No" again at the next drawing.
    BMessage save(kMsgSaveAs);
    entry_ref dir(home.c_str());
    save.AddRef("directory", &dir);
    save.AddString("name", "Fakten-Kopie");
    Post(&save);
    EXPECT_GT(CountColor(Top(), ModifiedValue(), kBlue), 5);
}

TEST_F(InfoPageTest, TheCaseLineFollowsTheCaseButtonAtOnce)
{
    Open(DataFile(home, "Fall", Cards(4)));
    Redraw();
    EXPECT_GT(CountColor(Top(), CaseValue(), kRed), 5);
    BMessage click(kMsgCaseSwitch);
    click.AddBool("be:value", true);
    Post(&click);
    EXPECT_GT(CountColor(Top(), CaseValue(), kBlue), 5);
    EXPECT_EQ(CountColor(Top(), CaseValue(), kRed), 0);
}

TEST_F(InfoPageTest, TheSampleControlsShowTheirStateInTheInfoLine)
{
    VyButA* button = page->SampleButton();
    testinput::Click(button, BPoint(20, 10));
    Settle();
    EXPECT_EQ(Info(), " BigButton is: '1'");
    testinput::Click(button, BPoint(20, 10));
    Settle();
    EXPECT_EQ(Info(), " BigButton is: '0'");
    VyByteBox* box = page->ByteBox();
    BRect strip = box->CellStrip();
    // Both numbers describe the same eight cells, read from opposite ends: 7 is 00000111, and
    // mirrored it is 11100000, which is 224.
    testinput::Click(box, BPoint(strip.left + 2, strip.top + 2));
    Settle();
    EXPECT_EQ(Info(), " ValueOfByteBox: [l2r: 7]  [r2l: 224]");
}

TEST_F(InfoPageTest, RenamingGoesThroughTheNameCheck)
{
    Open(DataFile(home, "Alt", Cards(2)));
    Open(DataFile(home, "Andere", Cards(2)));
    // Another list's data file, not loaded: saving under its name would
    // replace it.
    const std::string victim = DataFile(std::string(ProgramFolder()) + "_DATA", "Victim", Cards(3));
    const std::string victimBytes = testenv::ReadFile(victim);
    testinput::Click(window->ListView(), window->ListView()->ItemFrame(0).LeftTop() + BPoint(5, 3));
    Redraw();
    ASSERT_STREQ(TheWorkspace().liste()->DFName, "Alt");
    const std::string tooLong(60, 'n');
    struct Case
    {
        std::string name;
        bool taken;
    };
    const Case cases[] = {{"a/b", false},   {".", false},      {"..", false},     {"", false},
                          {tooLong, false}, {"Andere", false}, {"Victim", false}, {"Neu", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->NameField()->SetText(c.name.c_str());
        page->NameField()->MakeFocus(true);
        testinput::Type(page->NameField(), "\n");
        Settle();
        if (c.taken) {
            EXPECT_STREQ(TheWorkspace().liste()->DFName, "Neu");
            EXPECT_STREQ(static_cast<BSTList*>(window->ListView()->ItemAt(0))->Text(), "Neu");
            EXPECT_TRUE(TheWorkspace().liste()->ismodify);
            EXPECT_EQ(Info(), " renamed: 'Neu'"); // no refusal left standing
        } else {
            EXPECT_STREQ(TheWorkspace().liste()->DFName, "Alt");
            EXPECT_FALSE(TheWorkspace().liste()->ismodify);
            EXPECT_EQ(Info().rfind(" Name refused", 0), 0u) << Info();
        }
    }
    // Saved at quit under its new name.
    EXPECT_TRUE(window->QuitRequested());
    EXPECT_EQ(testenv::ReadFile(DataPath("Neu")), testenv::ReadFile(home + "/Alt"));
    EXPECT_EQ(testenv::ReadFile(victim), victimBytes);
}
