// The card editor opened from the main window: "SingleEdit" on card 0, the
// table page's "Edit" on the selected line's card, and the editors writing
// back before the main window closes or saves their list.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/Settings.h"
#include "app/Workspace.h"
#include "platform/app/Looper.h"
#include "platform/interface/TestInput.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "platform/storage/Path.h"
#include "store/DataFile.h"
#include "store/Fields.h"
#include "tests/store/StoreTestUtil.h"
#include "tests/support/AlertRecorder.h"
#include "ui/MessageCodes.h"
#include "ui/controls/InfoLine.h"
#include "ui/editor/SingleEdit.h"
#include "ui/editor/VyTextBox.h"
#include "ui/main/FormTView.h"
#include "ui/main/VyDbWindow.h"

using namespace storetest;
using testenv::AlertRecorder;

namespace {

// The fixture saves a small list to disk, lets a real main window load it, and leaves the tests to
// open editors by message or click. The window and its editors share the list held by the
// workspace, which is how an edit made in one window can reach the file saved by another.
struct MainWindowTest : public ::testing::Test
{
    void SetUp() override
    {
        // The program folder has to be in place before ListSave runs, since the path loaded below
        // lies inside it.
        dir = UseProgramFolder();
        TheSettings().Getsetbackimage[0] = '\0';
        ListHead* list = MakeList({"Oslo\x02Walnut\x02", "Walnut\x02", "Lima\x02"});
        BoundedCopy(list->DFName, "Trees");
        list->AnzCells = 2;
        ASSERT_EQ(ListSave(list), 1);
        // The copy in memory is dropped before the window opens, so the cards seen in the tests
        // can come from the file alone.
        ListDelAll(list);
        window = new VyDbWindow(BRect(100, 100, 650, 320));
        window->Show();
        window->Load_Dravo(BPath((dir + "_DATA/Trees").c_str()));
        testinput::Settle(window);
        ASSERT_NE(TheWorkspace().liste(), nullptr);
    }
    void TearDown() override
    {
        // Quitting an editor takes it out of the list of open windows, so asking for position 0
        // again reaches the next one until none is left. The editors go before the main window.
        while (SingleEdit* editor = SingleEdit::WindowAt(0)) {
            if (editor->Lock())
                editor->Quit();
        }
        // The quit test has already ended this window, so IsAlive is asked before the pointer is
        // used. Quit needs the lock.
        if (BLooper::IsAlive(window) && window->Lock())
            window->Quit();
    }
    SingleEdit* OpenedEditor()
    {
        // The editor opens some time after the message or click. If it does not appear in time the
        // result is null, and the callers assert on that.
        process_messages_until([] { return SingleEdit::WindowAt(0) != nullptr; }, 2000000);
        SingleEdit* editor = SingleEdit::WindowAt(0);
        if (editor != nullptr)
            testinput::Settle(editor);
        return editor;
    }
    void TypeInto(SingleEdit* editor, int cell, const char* text)
    {
        BTextControl* field = editor->Cell(cell)->ContentControl();
        // A click two pixels inside the right edge puts the caret behind the text, so what is
        // typed is added at the end.
        testinput::Click(field, BPoint(field->Bounds().right - 2, 8));
        testinput::Type(field, text);
        testinput::Settle(editor);
    }

    std::string dir;
    VyDbWindow* window = nullptr;
    AlertRecorder alerts;
};

} // namespace

TEST_F(MainWindowTest, SingleEditOpensOnCardZero)
{
    window->PostMessage(kMsgSingleEdit);
    SingleEdit* editor = OpenedEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_STREQ(window->InfoLineView()->Text(), " SINGLE-Edit");
    EXPECT_EQ(editor->List(), TheWorkspace().liste());
    EXPECT_EQ(editor->CardIndex(), 0u);
    // This way of opening starts at (75, 75), while the table page's button in the next test
    // starts at (50, 50).
    EXPECT_EQ(editor->Frame().LeftTop(), BPoint(75, 75));
    EXPECT_EQ(std::string(editor->Cell(1)->GetThisText()), "Walnut");
}

TEST_F(MainWindowTest, EditOpensOnTheSelectedLinesCard)
{
    FormTView* table = window->TablePage();
    table->FindField()->MakeFocus(true);
    // The star lists all the cards and the newline starts the search.
    testinput::Type(table->FindField(), "*\n");
    testinput::Settle(window);
    BTextView* text = table->TextView();
    // The caret position depends on this exact text. The first line takes 4 + 1 + 6 + 1 + 1 = 13
    // characters, so offset 15 falls inside the "Walnut" of the second line.
    ASSERT_EQ(std::string(text->Text()), "Oslo\x02Walnut\x02\nWalnut\x02\nLima\x02\n");
    // The caret inside the second line.
    text->Select(15, 15);
    testinput::Click(window->FindView("TC1"), BPoint(10, 10));
    SingleEdit* editor = OpenedEditor();
    ASSERT_NE(editor, nullptr);
    // Card 0 contains "Walnut" too, so getting 1 shows that the whole line was compared.
    EXPECT_EQ(editor->CardIndex(), 1u);
    EXPECT_EQ(editor->Frame().LeftTop(), BPoint(50, 50));
    EXPECT_EQ(std::string(editor->Cell(0)->GetThisText()), "Walnut");
}

TEST_F(MainWindowTest, QuittingWritesTheEditorsCardsBeforeTheListsAreSaved)
{
    window->PostMessage(kMsgSingleEdit);
    SingleEdit* editor = OpenedEditor();
    ASSERT_NE(editor, nullptr);
    TypeInto(editor, 0, " Nord");
    window->PostMessage(B_QUIT_REQUESTED);
    // The file is complete once the window is gone, so it must not be read earlier. From here on
    // the window pointer serves for the IsAlive check alone.
    process_messages_until([this] { return !BLooper::IsAlive(window); }, 3000000);
    ASSERT_FALSE(BLooper::IsAlive(window));
    process_messages_until([] { return SingleEdit::WindowAt(0) == nullptr; }, 2000000);
    EXPECT_EQ(SingleEdit::WindowAt(0), nullptr);
    std::string path = dir + "_DATA/Trees";
    // In the file a card begins with 1 and each field ends with 2. The typed " Nord" shows that
    // the editor wrote its card back before the list was saved.
    EXPECT_EQ(testenv::ReadFile(path), "\x01Oslo Nord\x02Walnut\x02\x01Walnut\x02\x01Lima\x02");
    // The layout written by the editor stays on the saved file.
    BNode node(path.c_str());
    attr_info info;
    EXPECT_EQ(node.GetAttrInfo("dv_cell/ID1", &info), B_OK);
    EXPECT_EQ(info.size, 48);
}

TEST_F(MainWindowTest, ClosingTheListClosesItsEditors)
{
    window->PostMessage(kMsgSingleEdit);
    SingleEdit* editor = OpenedEditor();
    ASSERT_NE(editor, nullptr);
    TypeInto(editor, 1, "!");
    // Earlier alerts are dropped so that the search below sees those raised by closing.
    alerts.clear();
    window->PostMessage(kMsgClose);
    process_messages_until([] { return SingleEdit::WindowAt(0) == nullptr; }, 2000000);
    EXPECT_EQ(SingleEdit::WindowAt(0), nullptr);
    EXPECT_EQ(TheWorkspace().liste(), nullptr);
    // The edit made the list modified, so closing warned that it is not saved.
    const auto& texts = alerts.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Losing Changing's - NoSaving List!"),
              texts.end());
}
