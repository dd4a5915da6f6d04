// The card editor window under real input: its cell layout from and to the
// data file's attributes, navigation, the options, drops, and the list
// going away under it.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Settings.h"
#include "app/Workspace.h"
#include "import/CellFields.h"
#include "platform/app/Looper.h"
#include "platform/interface/Box.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Node.h"
#include "platform/storage/Path.h"
#include "store/DataFile.h"
#include "store/Fields.h"
#include "store/ProgramFolder.h"
#include "tests/store/StoreTestUtil.h"
#include "tests/support/AlertRecorder.h"
#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/MessageCodes.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/VyButA.h"
#include "ui/controls/VyVPop.h"
#include "ui/editor/SingleEdit.h"
#include "ui/editor/VyTextBox.h"
#include "ui/main/FormTView.h"
#include "ui/report/SelectorWin.h"

using namespace storetest;
using controltest::Str;
using testenv::AlertRecorder;

namespace {

const char kLoseSetting[] = "\tlose setting\nSave NEW-(or RENAMED)-LIST first!";
const char kCardTooBig[] = "Card-Size: is big!! \n\tnot CUTTED by 2KB!";

// These values are indexes passed to Button(), so their order must follow that of the editor's
// buttons.
enum { kFirst, kPrev, kNext, kLast };
// These are menu entries counted from 0. The message carries the number plus one, so kDelete
// arrives as 1 and kTag as 5.
enum { kDelete, kAddNew, kAddField, kPrint, kTag };

// The fixture keeps one list and remembers the editors opened on it. Input goes in through the
// helpers, which wait for the editor to settle, so a test can compare the cells, the info line and
// the cards directly after a call.
struct EditorTest : public ::testing::Test
{
    void SetUp() override
    {
        dir = UseProgramFolder();
        // The settings are shared by the whole process, and one test below points them at a
        // picture, so each test starts by clearing the path.
        TheSettings().Getsetbackimage[0] = '\0';
    }
    void TearDown() override
    {
        // Editors go before the list because they work on it. Many tests have closed theirs
        // already, so IsAlive is asked before a pointer is used.
        for (SingleEdit* editor : editors) {
            if (BLooper::IsAlive(editor) && editor->Lock())
                editor->Quit();
        }
        // A test that deletes the list itself must set the pointer to null, or it would be deleted
        // a second time here.
        if (list != nullptr)
            ListDelAll(list);
    }

    // A list saved under the test's name in "_DATA".
    ListHead* MakeSaved(const std::vector<std::string>& cards)
    {
        list = MakeList(cards);
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterised test contains a slash, which would be read as a folder in
        // the file name. It is replaced before the name is cut to 40 characters.
        std::replace(name.begin(), name.end(), '/', '-');
        BoundedCopy(list->DFName, name.substr(0, 40).c_str());
        list->AnzCells = CountFelder(list);
        EXPECT_EQ(ListSave(list), 1);
        return list;
    }
    // The path is built from the list's name, so it must be fetched while the list still exists.
    std::string DataPath() const { return dir + "_DATA/" + list->DFName; }

    // Without a second argument the editor opens on the fixture's list. It is remembered for
    // TearDown, whichever list it shows.
    SingleEdit* Open(uint32 index, ListHead* on = nullptr)
    {
        auto* editor = new SingleEdit(BRect(100, 100, 500, 300), "se", on ? on : list, index);
        editors.push_back(editor);
        testinput::Settle(editor);
        return editor;
    }
    // Closing writes the card and the layout, so the helper waits until the window has ended.
    // After that the files can be checked, and the editor pointer must not be used.
    void Close(SingleEdit* editor)
    {
        testinput::Close(editor);
        process_messages_until([editor] { return !BLooper::IsAlive(editor); }, 2000000);
        EXPECT_FALSE(BLooper::IsAlive(editor));
    }
    void Press(SingleEdit* editor, int button)
    {
        testinput::Click(editor->Button(button), BPoint(10, 5));
        testinput::Settle(editor);
    }
    void Option(SingleEdit* editor, int entry)
    {
        // The answer has to be set before the click, because the click opens the menu that takes
        // it.
        testinput::AnswerNextPopUp(entry);
        testinput::Click(editor->Options(), BPoint(10, 5));
        testinput::Settle(editor);
    }
    // Clicks at the end of a cell's line and types there.
    void TypeInto(SingleEdit* editor, int cell, const char* text)
    {
        BTextControl* field = editor->Cell(cell)->ContentControl();
        testinput::Click(field, BPoint(field->Bounds().right - 2, 8));
        testinput::Type(field, text);
        testinput::Settle(editor);
    }
    // This is the text in the form, which can differ from the card in the list until the editor
    // saves.
    static std::string Shown(SingleEdit* editor, int cell)
    {
        return editor->Cell(cell)->GetThisText();
    }
    static std::string Info(SingleEdit* editor) { return editor->Info()->Text(); }
    // Text pixels of the info line in red (200, 10, 10) or in near black.
    static bool InfoHasInk(SingleEdit* editor, bool red)
    {
        InfoLine* info = editor->Info();
        // Two pixels at each side are left out so that the frame of the line is not counted as
        // text.
        BRect b = info->Bounds().InsetByCopy(2, 2);
        for (float y = b.top; y <= b.bottom; y++)
            for (float x = b.left; x <= b.right; x++) {
                rgb_color c = info->PixelAt(x, y);
                // Green and blue must both be low, and red then decides: (200, 10, 10) counts as
                // red and (0, 0, 0) as black. Pale pixels at the edges of letters, blended with
                // the background, count as neither.
                bool dark = c.green < 70 && c.blue < 70;
                if (dark && (red ? c.red > 140 : c.red < 70))
                    return true;
            }
        return false;
    }

    std::string dir;
    ListHead* list = nullptr;
    std::vector<SingleEdit*> editors;
    AlertRecorder alerts;
};

// The number in the first field shows which card is meant after deletions have shifted the
// indexes.
std::vector<std::string> TenCards()
{
    std::vector<std::string> cards;
    for (int i = 0; i < 10; i++)
        cards.push_back("card" + std::to_string(i) + "\x02x\x02");
    return cards;
}

// The parameter selects where attributes are kept: true sets the variable that sends them to a
// sidecar file, false leaves them on the data file itself.
struct LayoutTest : public EditorTest, public ::testing::WithParamInterface<bool>
{
    void SetUp() override
    {
        // The variable is set before the base SetUp and removed after the base TearDown, so a
        // layout written by an editor closing that late still goes to the same store.
        if (GetParam())
            setenv("DRAVO_NO_XATTR", "1", 1);
        EditorTest::SetUp();
    }
    void TearDown() override
    {
        EditorTest::TearDown();
        unsetenv("DRAVO_NO_XATTR");
    }
};

} // namespace

TEST_P(LayoutTest, DefaultCellsAnAddedFieldAndTheLayoutWrittenAtClose)
{
    MakeSaved({"a\x02"
               "b\x02"
               "c\x02",
               "d\x02"
               "e\x02"
               "f\x02"});
    SingleEdit* editor = Open(0);
    ASSERT_EQ(editor->CellCount(), 3);
    // Cells without a stored layout are 340 wide and 22 high, and each stands 25 below the last:
    // cell 2 has its top at 5 + 2 * 25 = 55.
    const BRect defaults[] = {{10, 5, 350, 27}, {10, 30, 350, 52}, {10, 55, 350, 77}};
    const char* ids[] = {"ID0:", "ID1:", "ID2:"};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(editor->Cell(i)->Frame(), defaults[i]);
        EXPECT_STREQ(editor->Cell(i)->GetVarName(), ids[i]);
    }
    // The window leaves 10 to the right of the widest cell and 25 below the lowest one: 350 + 10
    // and 77 + 25.
    EXPECT_EQ(editor->Bounds(), BRect(0, 0, 360, 102));
    EXPECT_EQ(Shown(editor, 1), "b");

    TypeInto(editor, 0, "+");
    Option(editor, kAddField);
    ASSERT_EQ(editor->CellCount(), 4);
    EXPECT_EQ(Shown(editor, 0), "a+"); // the typing stays
    // An added cell is narrower than the default ones and starts 8 below the lowest cell, at 77 +
    // 8 = 85. The window grows with it to 107 + 25 = 132.
    EXPECT_EQ(editor->Cell(3)->Frame(), BRect(10, 85, 200, 107));
    EXPECT_STREQ(editor->Cell(3)->GetVarName(), "ID3");
    EXPECT_EQ(editor->Bounds(), BRect(0, 0, 360, 132));
    EXPECT_EQ(list->AnzCells, 4);

    // The user moves cell 2 and renames cell 0 with the mouse.
    VyTextBox* moved = editor->Cell(2);
    // The cell's corner follows the pointer. From (10, 55) the pointer reaches (203, 147) in the
    // cell area, and the corner ends on the multiples of 10 below that, (200, 140), with the size
    // unchanged.
    testinput::Press(moved, BPoint(10, 8), B_PRIMARY_MOUSE_BUTTON);
    testinput::Move(moved, BPoint(193, 92), B_PRIMARY_MOUSE_BUTTON);
    testinput::Release(moved, BPoint(193, 92), B_PRIMARY_MOUSE_BUTTON);
    testinput::Settle(editor);
    EXPECT_EQ(moved->Frame(), BRect(200, 140, 540, 162));
    VyTextBox* renamed = editor->Cell(0);
    // The first secondary click opens the editor for the caption, and a second one takes over what
    // was typed.
    testinput::Click(renamed, BPoint(2, 10), B_SECONDARY_MOUSE_BUTTON);
    testinput::Settle(editor);
    testinput::Type(renamed->IdEditor(), "Name");
    testinput::Click(renamed, BPoint(2, renamed->Bounds().top + 10), B_SECONDARY_MOUSE_BUTTON);
    testinput::Settle(editor);
    EXPECT_STREQ(renamed->GetVarName(), "Name");

    // The frames are copied now because the cells go away with the window.
    std::vector<BRect> frames;
    for (int i = 0; i < 4; i++)
        frames.push_back(editor->Cell(i)->Frame());
    Close(editor);

    // One record of 48 bytes per cell, of the string type, whatever its caption.
    BNode node(DataPath().c_str());
    for (int i = 0; i < 4; i++) {
        char name[32];
        CellAttrName(i, name, sizeof(name));
        attr_info info;
        ASSERT_EQ(node.GetAttrInfo(name, &info), B_OK) << name;
        EXPECT_EQ(info.type, B_STRING_TYPE);
        EXPECT_EQ(info.size, 48);
    }
    // A record is 32 bytes of caption followed by 16 bytes for the four floats of the frame.
    uint8 raw[48];
    ASSERT_EQ(node.ReadAttr("dv_cell/ID0", B_STRING_TYPE, 0, raw, 48), 48);
    // The caption ends at its first zero and the rest is filled. Both strings are built with a
    // length of 32, since they would otherwise stop at that zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), 32),
              std::string("Name\0                         \0\0", 32));
    // The sidecar file must exist in the sidecar run and must be absent in the other.
    EXPECT_EQ(GetParam(), access(NodeSidecarPath(DataPath().c_str()).c_str(), F_OK) == 0);

    SingleEdit* again = Open(0);
    ASSERT_EQ(again->CellCount(), 4);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(again->Cell(i)->Frame(), frames[i]) << i;
    EXPECT_STREQ(again->Cell(0)->GetVarName(), "Name");
    EXPECT_STREQ(again->Cell(3)->GetVarName(), "ID3");
    // The moved cell now sets the size: 540 + 10 = 550 and 162 + 25 = 187.
    EXPECT_EQ(again->Bounds(), BRect(0, 0, 550, 187));
}

INSTANTIATE_TEST_SUITE_P(Attributes, LayoutTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sidecar" : "Xattr"; });

TEST_F(EditorTest, StoredFramesAreCorrectedAndShortRecordsIgnored)
{
    MakeSaved({"a\x02"
               "b\x02"});
    BNode node(DataPath().c_str());
    fields small;
    BoundedCopy(small.id, "Name");
    // This frame is too near the edge and too small. It comes back with its corner moved to (5, 5)
    // and its size raised to 60 by 22.
    small.rect = BRect(2, 2, 40, 10);
    ASSERT_TRUE(WriteCellLayout(node, 0, small));
    // Five bytes are not a full record of 48, so cell 1 falls back to its default frame and
    // caption, with a line in the diagnostics.
    ASSERT_EQ(node.WriteAttr("dv_cell/ID1", B_STRING_TYPE, 0, "short", 5), 5);
    DiagCapture diag;
    SingleEdit* editor = Open(0);
    EXPECT_EQ(editor->Cell(0)->Frame(), BRect(5, 5, 65, 27));
    EXPECT_STREQ(editor->Cell(0)->GetVarName(), "Name");
    EXPECT_EQ(editor->Cell(1)->Frame(), BRect(10, 30, 350, 52));
    EXPECT_STREQ(editor->Cell(1)->GetVarName(), "ID1:");
    EXPECT_NE(diag.text().find("No Defaults for: 'dv_cell/ID1'\n"), std::string::npos);
}

TEST_F(EditorTest, NavigationSavesOnlyWhenItMoves)
{
    MakeSaved(TenCards());
    SingleEdit* editor = Open(0);
    // The line counts from one while CardIndex counts from zero.
    EXPECT_EQ(Info(editor), "1 of 10");

    // FIRST and PREV on card 0: nothing at all, the typing stays.
    TypeInto(editor, 0, "+");
    Press(editor, kFirst);
    Press(editor, kPrev);
    EXPECT_EQ(Shown(editor, 0), "card0+");
    // The list still holds the old text, which shows that a button that cannot move does not save
    // either.
    EXPECT_EQ(Cards(list)[0], "card0\x02x\x02");

    // LAST saves the card and shows the last one.
    Press(editor, kLast);
    EXPECT_EQ(Cards(list)[0], "card0+\x02x\x02");
    EXPECT_EQ(editor->CardIndex(), 9u);
    EXPECT_EQ(Info(editor), "10 of 10");
    EXPECT_EQ(Shown(editor, 0), "card9");

    // NEXT on the last card: nothing; LAST on it saves and refills.
    TypeInto(editor, 0, "+");
    Press(editor, kNext);
    EXPECT_EQ(Shown(editor, 0), "card9+");
    // NEXT is silent at the end of the list, whereas LAST below saves even when the card shown is
    // already the last.
    EXPECT_EQ(Cards(list)[9], "card9\x02x\x02");
    Press(editor, kLast);
    EXPECT_EQ(Cards(list)[9], "card9+\x02x\x02");
    EXPECT_EQ(Shown(editor, 0), "card9+");

    Press(editor, kPrev);
    EXPECT_EQ(Info(editor), "9 of 10");
    Press(editor, kFirst);
    EXPECT_EQ(Shown(editor, 0), "card0+");

    // An option number outside 1 to 5 only refills the cells.
    TypeInto(editor, 0, "?");
    // The menu offers numbers 1 to 5, so the message is posted directly to reach the handler with
    // 9. The refill throws away the typed "?" without saving it.
    BMessage odd(kMsgCardOptions);
    odd.AddInt32("CellNr", 9);
    editor->PostMessage(&odd);
    testinput::Settle(editor);
    EXPECT_EQ(Shown(editor, 0), "card0+");
    EXPECT_EQ(list->anzahl, 10u);
    EXPECT_TRUE(alerts.texts().empty());
}

TEST_F(EditorTest, DeleteAddAsNewAndTag)
{
    MakeSaved(TenCards());
    SingleEdit* editor = Open(3);
    Option(editor, kDelete);
    EXPECT_EQ(list->anzahl, 9u);
    // After a deletion the card before it is shown: index 3 goes and index 2 appears, which is "3
    // of 9".
    EXPECT_EQ(Shown(editor, 0), "card2");
    EXPECT_EQ(Info(editor), "3 of 9");

    Press(editor, kFirst);
    Option(editor, kDelete);
    // Index 0 has no card before it, so the index stays and the next card moves into its place.
    EXPECT_EQ(editor->CardIndex(), 0u);
    EXPECT_EQ(Shown(editor, 0), "card1");
    EXPECT_EQ(Info(editor), "1 of 8");

    // The form goes in as a new last card; the card shown before keeps its text.
    TypeInto(editor, 0, "+");
    Option(editor, kAddNew);
    EXPECT_EQ(list->anzahl, 9u);
    EXPECT_EQ(Cards(list)[8], "card1+\x02x\x02");
    // Adding does not save the form to the card it came from, so card 0 has no plus sign.
    EXPECT_EQ(Cards(list)[0], "card1\x02x\x02");
    EXPECT_EQ(Info(editor), "9 of 9");
    EXPECT_EQ(list->ismodify, 1);

    // A tagged card's number is red; the typing stays.
    EXPECT_TRUE(InfoHasInk(editor, false));
    TypeInto(editor, 1, "!");
    Option(editor, kTag);
    EXPECT_EQ(list->index[8]->tag, 1);
    EXPECT_TRUE(InfoHasInk(editor, true));
    EXPECT_FALSE(InfoHasInk(editor, false));
    EXPECT_EQ(Shown(editor, 1), "x!");
    Press(editor, kFirst);
    EXPECT_FALSE(InfoHasInk(editor, true));
    // The tag itself saved nothing. It was the move to the first card that wrote the "x!" kept in
    // the form.
    EXPECT_EQ(Cards(list)[8], "card1+\x02x!\x02");
}

TEST_F(EditorTest, PrintOpensTheReportSelectorOnTheShownCard)
{
    MakeSaved(TenCards());
    SingleEdit* editor = Open(4);
    TypeInto(editor, 0, "+");
    Option(editor, kPrint);
    SelectorWin* selector = SelectorWin::Current();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->List(), list);
    EXPECT_EQ(TheWorkspace().selector.selWhich, 0);
    EXPECT_EQ(Shown(editor, 0), "card4+");
    // The selector is not among the remembered editors, so it is closed here, before TearDown
    // deletes the list it shows.
    testinput::Close(selector);
    process_messages_until([] { return SelectorWin::Current() == nullptr; }, 2000000);
    EXPECT_EQ(SelectorWin::Current(), nullptr);
}

TEST_F(EditorTest, NewEditorsStand25PixelsApart)
{
    MakeSaved(TenCards());
    SingleEdit* one = Open(0);
    SingleEdit* two = Open(1);
    EXPECT_EQ(two->Frame().left - one->Frame().left, 25);
    EXPECT_EQ(two->Frame().top - one->Frame().top, 25);
    // The count covers the whole process, so it holds as long as earlier tests have closed all
    // their editors.
    EXPECT_EQ(SingleEdit::OpenWindows(), 2);
    EXPECT_STREQ(two->Title(), list->DFName);
    EXPECT_EQ(Info(two), "2 of 10");
    // Without a settings picture the cells stand on the settings colour.
    EXPECT_EQ(Str(two->CellArea()->PixelAt(200, 2)), Str(TheSettings().Getsetbackcolor));
    two->WriteImage((controltest::PictureDir() + "/SingleEdit.png").c_str());
}

TEST_F(EditorTest, TheCardTextOfTheCells)
{
    MakeSaved({"\x02\x02\x02"});
    SingleEdit* editor = Open(0);
    TypeInto(editor, 0, "a");
    TypeInto(editor, 1, "b");
    EXPECT_EQ(std::string(editor->GetCellsContent()), "a\x02"
                                                      "b\x02\x02");
    EXPECT_TRUE(alerts.texts().empty());

    // Separators and card marks pasted into a cell split nothing.
    editor->Cell(2)->SetInhalt("x\x02y\x01z");
    // Values 1 and 2 have a meaning in the file, so inside a cell's text they become spaces and
    // the card keeps its three fields.
    EXPECT_EQ(std::string(editor->GetCellsContent()), "a\x02"
                                                      "b\x02"
                                                      "x y z\x02");

    // Too much text is cut with the alert, and every field keeps its separator.
    std::string big(6000, 'w');
    editor->Cell(0)->SetInhalt(big.c_str());
    std::string card = editor->GetCellsContent();
    ASSERT_EQ(alerts.texts().size(), 1u);
    EXPECT_EQ(alerts.texts()[0], kCardTooBig);
    // The text and three separators make 5116 + 3 = 5119 characters, one below 5120. The first
    // cell takes all the room, so the text of the other two is dropped while their separators
    // remain.
    EXPECT_EQ(card, std::string(5116, 'w') + "\x02\x02\x02");
}

TEST_F(EditorTest, FieldsBeyondTheTwentiethAreKept)
{
    std::string card;
    for (int i = 0; i < 25; i++)
        card += "f" + std::to_string(i) + "\x02";
    // The first card has 25 fields and a tail without a separator, so saving must put back both
    // the fields that have no cell and the unfinished end.
    MakeSaved({card + "tail", "other\x02"});
    SingleEdit* editor = Open(0);
    ASSERT_EQ(editor->CellCount(), 20);
    EXPECT_EQ(Shown(editor, 19), "f19");
    TypeInto(editor, 1, "+");
    Press(editor, kNext);
    std::string expected = card + "tail";
    // The separator is part of the search, so "f1" cannot match inside "f10" to "f19". The three
    // characters replaced are the name and its separator.
    expected.replace(expected.find("f1\x02"), 3, "f1+\x02");
    EXPECT_EQ(Cards(list)[0], expected);
    // The list's field count stays at 25 although the editor shows 20 cells.
    EXPECT_EQ(list->AnzCells, 25);

    // No 21st cell.
    DiagCapture diag;
    Option(editor, kAddField);
    EXPECT_EQ(editor->CellCount(), 20);
    EXPECT_NE(diag.text().find("max: 20 Felder\n"), std::string::npos);
}

TEST_F(EditorTest, ColourAndPictureDropsKeepWhatWasTyped)
{
    MakeSaved(TenCards());
    SingleEdit* editor = Open(0);
    TypeInto(editor, 0, "+");
    rgb_color teal = make_color(20, 120, 140);
    // The first cell begins at y = 5, so a drop at y = 3 lands on the cell area itself and not on
    // a cell.
    testinput::DropColor(editor, BPoint(200, 3), teal);
    testinput::Settle(editor);
    EXPECT_EQ(Str(editor->CellAreaColor()), Str(teal));
    EXPECT_EQ(Str(editor->CellArea()->ViewColor()), Str(teal));
    EXPECT_EQ(Shown(editor, 0), "card0+");

    // A picture, made by a view and typed as one.
    std::string picture = testenv::MakeTempDir("pic") + "/tile.png";
    ASSERT_TRUE(editor->Info()->WriteImage(picture.c_str(), false));
    SetThisType(picture.c_str(), "image/png", "PNG");
    testinput::DropFiles(editor, BPoint(200, 3), {picture});
    testinput::Settle(editor);
    // A dropped picture replaces the teal with the plain panel colour as the view's colour.
    EXPECT_EQ(Str(editor->CellArea()->ViewColor()), Str(make_color(217, 217, 217)));
    EXPECT_EQ(Shown(editor, 0), "card0+");
    // The drop belongs to this window and must not reach the shared settings.
    EXPECT_STREQ(TheSettings().Getsetbackimage, "");
    // Neither drop saved the card, so the typed plus sign exists in the form alone.
    EXPECT_EQ(Cards(list)[0], "card0\x02x\x02");
}

TEST_F(EditorTest, TheSettingsPictureIsTheCellAreasBackground)
{
    MakeSaved(TenCards());
    std::string picture = testenv::MakeTempDir("pic") + "/back.png";
    {
        // The helper window lives inside this block, so it is gone before the editor opens.
        controltest::WindowHolder w;
        auto* tile = new BView(BRect(0, 0, 15, 15), "tile", B_FOLLOW_NONE, B_WILL_DRAW);
        tile->SetViewColor(make_color(200, 40, 90));
        w->AddChild(tile);
        tile->Invalidate();
        ASSERT_TRUE(tile->WriteImage(picture.c_str(), false));
    }
    SetThisType(picture.c_str(), "image/png", "PNG");
    // The path must be in the settings before Open, which is when the cell area gets its
    // background.
    BoundedCopy(TheSettings().Getsetbackimage, picture.c_str());
    SingleEdit* editor = Open(0);
    // The plain colour is still the panel grey, while the pixel below comes from the picture of a
    // single colour.
    EXPECT_EQ(Str(editor->CellAreaColor()), Str(make_color(217, 217, 217)));
    EXPECT_EQ(Str(editor->CellArea()->PixelAt(200, 2)), Str(make_color(200, 40, 90)));
}

TEST_F(EditorTest, TheLastCardDeleted)
{
    MakeSaved({"only\x02x\x02"});
    SingleEdit* editor = Open(0);
    Option(editor, kDelete);
    EXPECT_EQ(list->anzahl, 0u);
    EXPECT_EQ(Info(editor), "0 of 0");
    EXPECT_EQ(Shown(editor, 0), "");
    EXPECT_EQ(Shown(editor, 1), "");
    // With no cards left the index must stay at 0 for all four buttons. It is unsigned, so a step
    // back from 0 would wrap to a huge number.
    for (int button : {kFirst, kPrev, kNext, kLast}) {
        Press(editor, button);
        EXPECT_EQ(editor->CardIndex(), 0u);
        EXPECT_EQ(Info(editor), "0 of 0");
    }
    Option(editor, kDelete);
    EXPECT_EQ(Info(editor), "0 of 0");

    TypeInto(editor, 0, "new");
    Option(editor, kAddNew);
    ASSERT_EQ(list->anzahl, 1u);
    // The card gets a separator for each of the two cells, the empty one included.
    EXPECT_EQ(Cards(list)[0], "new\x02\x02");
    EXPECT_EQ(Info(editor), "1 of 1");

    Option(editor, kDelete);
    // Text typed while there is no card has nowhere to go. Closing drops it without making a card
    // and without an alert.
    TypeInto(editor, 0, "gone");
    Close(editor);
    EXPECT_EQ(list->anzahl, 0u);
    EXPECT_TRUE(alerts.texts().empty());
}

TEST_F(EditorTest, AListThatGoesAwayTakesItsEditorsWithIt)
{
    MakeSaved(TenCards());
    // This second list is not held by the fixture, so the test deletes it at its end.
    ListHead* other = MakeList({"keep\x02"});
    BoundedCopy(other->DFName, "OtherList");
    other->AnzCells = 1;
    ASSERT_EQ(ListSave(other), 1);
    SingleEdit* one = Open(2);
    SingleEdit* two = Open(5);
    SingleEdit* stays = Open(0, other);
    TypeInto(one, 0, "+");
    TypeInto(two, 1, "?");

    // The call returns once both editors have written their cards and let go of the list. The
    // windows themselves close later, which is why the list can be deleted before they are gone.
    TheWorkspace().ListGoing(list);
    // The list is still whole when the call returns, with what was typed.
    EXPECT_EQ(Cards(list)[2], "card2+\x02x\x02");
    EXPECT_EQ(Cards(list)[5], "card5\x02x?\x02");
    EXPECT_EQ(one->List(), nullptr);
    EXPECT_EQ(two->List(), nullptr);
    // The path is taken first because DataPath reads the name from the list that is deleted next.
    std::string path = DataPath();
    ListDelAll(list);
    list = nullptr;
    process_messages_until([&] { return !BLooper::IsAlive(one) && !BLooper::IsAlive(two); },
                           2000000);
    EXPECT_FALSE(BLooper::IsAlive(one));
    EXPECT_FALSE(BLooper::IsAlive(two));
    // An editor on another list must not be affected by the call.
    ASSERT_TRUE(BLooper::IsAlive(stays));
    EXPECT_EQ(stays->List(), other);

    // The layout of the gone list was written.
    BNode node(path.c_str());
    attr_info info;
    EXPECT_EQ(node.GetAttrInfo("dv_cell/ID1", &info), B_OK);
    // The editor closes before its list is deleted, since closing still writes to it.
    Close(stays);
    ListDelAll(other);
}

TEST_F(EditorTest, AListThatGoesAwayDuringADragLeavesNothingBehind)
{
    // Another window closes the list while the user drags a cell; the
    // editor closes with the button still held.
    struct Closer : public BWindow
    {
        Closer() : BWindow(BRect(600, 100, 700, 200), "closer", B_TITLED_WINDOW, 0) {}
        void MessageReceived(BMessage* message) override
        {
            if (message->what != 'Clos')
                return;
            // No current message means that the editor has returned from its mouse handler. A drag
            // that looped inside the handler would show up here.
            editorIdle = dragging->CurrentMessage() == nullptr;
            cellAt = cell->Frame().LeftTop();
            // The call comes from the thread of another window, so the editor has to give up the
            // list while its own drag is unfinished.
            TheWorkspace().ListGoing(gone);
        }
        ListHead* gone = nullptr;
        SingleEdit* dragging = nullptr;
        VyTextBox* cell = nullptr;
        bool editorIdle = false;
        BPoint cellAt;
    };
    MakeSaved(TenCards());
    SingleEdit* editor = Open(0);
    TypeInto(editor, 0, "+");
    auto* closer = new Closer;
    // All three pointers are set before the message is posted, because the handler uses them
    // without a check.
    closer->gone = list;
    closer->dragging = editor;
    closer->Show();
    VyTextBox* cell = editor->Cell(1);
    closer->cell = cell;
    testinput::Press(cell, BPoint(10, 8), B_PRIMARY_MOUSE_BUTTON);
    // No release follows, so the button still counts as held when the list goes away.
    testinput::Move(cell, BPoint(60, 40), B_PRIMARY_MOUSE_BUTTON);
    ASSERT_TRUE(testinput::Settle(editor));
    closer->PostMessage('Clos');
    process_messages_until([editor] { return !BLooper::IsAlive(editor); }, 3000000);
    EXPECT_FALSE(BLooper::IsAlive(editor));
    // The drag waited in no handler of the editor, and the cell stood where
    // the pointer had taken it.
    EXPECT_TRUE(closer->editorIdle);
    // The cell started at (10, 30) and the pointer was moved by (60, 40) from that corner, which
    // gives (70, 70).
    EXPECT_EQ(closer->cellAt, BPoint(70, 70));
    EXPECT_EQ(Cards(list)[0], "card0+\x02x\x02");
    if (closer->Lock())
        closer->Quit();
}

TEST_F(EditorTest, ABusyListIsReportedInTheInfoLineAndTheEditorMoves)
{
    MakeSaved(TenCards());
    SingleEdit* editor = Open(0);
    TypeInto(editor, 0, "+");
    // The flag makes the list busy for this one press. Press waits until the editor has settled,
    // so it can be cleared directly afterwards.
    list->progress = 1;
    Press(editor, kNext);
    list->progress = 0;
    EXPECT_EQ(editor->CardIndex(), 1u);
    EXPECT_EQ(Info(editor), "2 of 10  List is in Progress... not saved!");
    // The editor moved on although the save was refused, so the typed plus sign is lost and the
    // info line is the one place that says so.
    EXPECT_EQ(Cards(list)[0], "card0\x02x\x02");
    EXPECT_TRUE(alerts.texts().empty());
    Press(editor, kNext);
    // The warning belongs to the move that failed and is gone after the next one.
    EXPECT_EQ(Info(editor), "3 of 10");
}

TEST_F(EditorTest, ALayoutThatCannotBeWrittenIsReportedAndTheWindowCloses)
{
    // An empty list is never saved, so it has no data file.
    list = ListCreate();
    BoundedCopy(list->DFName, "NeverSaved");
    SingleEdit* editor = Open(0);
    EXPECT_EQ(Info(editor), "0 of 0");
    Close(editor);
    // One alert in all means that opening stayed silent and closing reported the layout.
    ASSERT_EQ(alerts.texts().size(), 1u);
    EXPECT_EQ(alerts.texts()[0], kLoseSetting);
    EXPECT_NE(access((dir + "_DATA/NeverSaved").c_str(), F_OK), 0);
}

TEST_F(EditorTest, ADataFileThatDoesNotExistYetIsSavedFirst)
{
    list = MakeList({"fresh\x02"});
    BoundedCopy(list->DFName, "FreshList");
    list->AnzCells = 1;
    SingleEdit* editor = Open(0);
    // Opening the editor is enough to save the list, because the layout needs a file to be
    // attached to.
    EXPECT_EQ(testenv::ReadFile(dir + "_DATA/FreshList"), "\x01"
                                                          "fresh\x02");
    EXPECT_TRUE(IsNodeTypeOk((dir + "_DATA/FreshList").c_str(), "text/x-dv_data"));
    Close(editor);
    EXPECT_TRUE(alerts.texts().empty());
    BNode node((dir + "_DATA/FreshList").c_str());
    attr_info info;
    EXPECT_EQ(node.GetAttrInfo("dv_cell/ID0", &info), B_OK);
}

TEST_F(EditorTest, ADataFileThatCannotBeSavedForTheLayoutIsReported)
{
    list = MakeList({std::string(200, 'x') + "\x02"});
    BoundedCopy(list->DFName, "TooBig");
    list->AnzCells = 1;
    // Files bigger than the limit cannot be written (an ordinary write error).
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with the error whose text the alert quotes.
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // The soft limit alone is lowered. The hard limit keeps its value, so the process may raise
    // the soft one again. The card of more than 200 bytes cannot fit into 100.
    const struct rlimit small = {100, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SingleEdit* editor = Open(0);
    // Limit and signal handler are put back before the checks on the alerts, since a failed
    // assertion would leave the test and pass both on to later ones.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    signal(SIGXFSZ, previous);
    ASSERT_EQ(alerts.texts().size(), 1u);
    EXPECT_EQ(alerts.texts()[0], "'" + dir +
                                     "_DATA/TooBig' could not be saved for the layout of its "
                                     "cells:\n\twrite failed: File too large; no file was made.");
    // The failed save must not leave a partial file behind.
    EXPECT_NE(access((dir + "_DATA/TooBig").c_str(), F_OK), 0);
    Close(editor);
}

TEST_F(EditorTest, SaveSingleSettingsWritesFramesAndCaptions)
{
    MakeSaved({"a\x02"
               "b\x02"});
    SingleEdit* editor = Open(0);
    ASSERT_TRUE(editor->SaveSingleSettings());
    BPath settings;
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &settings), B_OK);
    std::string bytes =
        testenv::ReadFile(std::string(settings.Path()) + "/VYDB.settings/" + list->DFName);
    // Each cell takes 16 bytes for four floats, 4 for the length of the caption and 4 for a
    // caption such as "ID0:", so two cells make 48.
    ASSERT_EQ(bytes.size(), 2u * (16 + 4 + 4));
    float edges[4];
    // The second cell's entry starts at byte 24, and its frame is copied out because the bytes in
    // the string need not be aligned for floats.
    memcpy(edges, bytes.data() + 24, sizeof(edges));
    EXPECT_EQ(BRect(edges[0], edges[1], edges[2], edges[3]), BRect(10, 30, 350, 52));
    // The length comes first with its lowest byte in front, then the caption without a closing
    // zero. The explicit 8 keeps the zeros in the expected string.
    EXPECT_EQ(bytes.substr(24 + 16), std::string("\x04\0\0\0ID1:", 8));
}

TEST_F(EditorTest, TheTablePagesSelectedLineNamesTheCard)
{
    MakeSaved({"Oslo\x02Walnut\x02", "Walnut\x02", "Lima\x02"});
    controltest::WindowHolder w;
    auto* text =
        new BTextView(BRect(0, 0, 300, 100), "TMTextView", BRect(0, 0, 300, 100), B_FOLLOW_ALL);
    w->AddChild(text);
    const std::string lines = std::string("Walnut\x02\n") + "Lima\x02\n" + "Rome\x02\n";
    text->SetText(lines.c_str());
    struct Case
    {
        int32 offset;
        uint32 card;
    };
    // The whole line counts, wherever the caret stands in it; an equal card
    // comes before one that only contains the line; no card gives card 0.
    const Case cases[] = {{0, 1}, {3, 1}, {8, 2}, {12, 2}, {14, 0}, {int32(lines.size()) - 1, 0}};
    for (const Case& c : cases) {
        text->Select(c.offset, c.offset);
        EXPECT_EQ(CardOfSelectedLine(list, text), c.card) << c.offset;
    }
}

// Tab goes through the cells in reading order as they stand now, with the
// caret at the end so that typing adds to the text; Shift+Tab goes back.
TEST_F(EditorTest, TabGoesThroughTheCellsInReadingOrder)
{
    MakeSaved({"one\x02two\x02three\x02"});
    SingleEdit* editor = Open(0);
    // cell 0 placed below cell 2, cell 1 stays first
    editor->Cell(0)->MoveTo(10, 90);
    // The cell was moved by a direct call and not by the mouse, so the message is posted by hand.
    // By their tops the order is now cell 1 at 30, cell 2 at 55 and cell 0 at 90.
    editor->PostMessage(kMsgCellDragged);
    testinput::Settle(editor);
    TypeInto(editor, 1, "A");
    // Starting from cell 1, two Tabs lead to cells 2 and 0, and two Shift+Tabs lead back through 2
    // to 1.
    const struct
    {
        uint32 modifiers;
        int cell;
        const char* letter;
    } steps[] = {{0, 2, "B"}, {0, 0, "C"}, {B_SHIFT_KEY, 2, "D"}, {B_SHIFT_KEY, 1, "E"}};
    BView* from = editor->Cell(1)->ContentControl();
    for (const auto& step : steps) {
        testinput::Key(from, B_TAB, step.modifiers);
        testinput::Settle(editor);
        // The next key goes to whichever view has the focus, so the test stops at the first wrong
        // step.
        ASSERT_EQ(editor->CurrentFocus(), editor->Cell(step.cell)->ContentControl()) << step.letter;
        from = editor->CurrentFocus();
        testinput::Type(from, step.letter);
        testinput::Settle(editor);
    }
    // Letters in the order they were typed at the end of each text show that the caret was placed
    // there on both ways through the cells.
    EXPECT_STREQ(editor->Cell(0)->GetThisText(), "oneC");
    EXPECT_STREQ(editor->Cell(1)->GetThisText(), "twoAE");
    EXPECT_STREQ(editor->Cell(2)->GetThisText(), "threeBD");
}
