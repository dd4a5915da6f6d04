// Undo and redo in the main window, the close of a changed list, and the
// table that shows the current list only.

#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "store/DataFile.h"
#include "store/Versions.h"
#include "tests/ui/main/MainTestSupport.h"
#include "ui/main/FormTView.h"

using namespace maintest;

namespace {

// The button the next alerts answer with, and what they said.
int32 sAnswer = 0;
// Both variables stand outside the fixture because the hook is a plain function and has no test
// object to write to. Text is added at the back, so sAsked[0] is the first alert since the last
// clear.
std::vector<std::string> sAsked;
// Stands in for the user: it notes what the alert says and returns sAnswer as the index of the
// pressed button. The value stays in force until a test sets another, so one setting can answer
// several alerts.
int32 Answer(const BAlert& alert)
{
    // An alert needs at least one button here; a missing second or third leaves its place empty.
    // An alert "Done" with the button "OK" is noted as "Done [OK||]".
    sAsked.push_back(alert.Text() + " [" + alert.Buttons()[0] + "|" +
                     (alert.Buttons().size() > 1 ? alert.Buttons()[1] : "") + "|" +
                     (alert.Buttons().size() > 2 ? alert.Buttons()[2] : "") + "]");
    return sAnswer;
}

// Adds recorded, automatically answered alerts to the main window fixture, and two readers that
// turn the list and the table into plain text for comparison.
struct UndoTest : public MainWindowTest
{
    // The answer and the notes outlive a test object, so they are reset here; otherwise a test
    // would start with what the one before it left.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        BAlert::SetGoHook(&Answer);
        sAnswer = 0;
        sAsked.clear();
    }
    // Follows the chain from first to the null next and copies each text, so the result can still
    // be compared after the list has changed. An empty list gives an empty vector.
    std::vector<std::string> CardsOf(ListHead* list)
    {
        std::vector<std::string> cards;
        for (Knot* node = list->first; node != nullptr; node = node->next)
            cards.emplace_back(node->card->text);
        return cards;
    }
    std::string Table() const { return window->TablePage()->TextView()->Text(); }
};

} // namespace

TEST_F(UndoTest, DeleteEqualsAndTagsAreUndoneAndRedoneByTheEditMenu)
{
    // Each field ends with \x02. Three of the four cards are equal and the last of them stands
    // behind "b", so a result of 2 needs equal cards to be found across the list, not just side by
    // side.
    const std::vector<std::string> cards = {"a\x02x\x02", "a\x02x\x02", "b\x02y\x02", "a\x02x\x02"};
    Open(DataFile(home, "Doppelt", cards));
    ListHead* list = TheWorkspace().liste();
    EXPECT_FALSE(Item(kMsgUndo)->IsEnabled());
    EXPECT_STREQ(Item(kMsgUndo)->Label(), "Undo");

    Choose(kMsgDeleteEquals);
    EXPECT_EQ(list->anzahl, 2u);
    EXPECT_STREQ(Item(kMsgUndo)->Label(), "Undo Delete Equals");
    Choose(kMsgUndo);
    // Compares order as well as content: the deleted cards must be back in their old places, not
    // added at the end.
    EXPECT_EQ(CardsOf(list), cards);
    // The changed mark follows the history: undoing the single change clears it, and redoing it
    // below sets it again.
    EXPECT_FALSE(list->ismodify);
    EXPECT_STREQ(Item(kMsgRedo)->Label(), "Redo Delete Equals");
    Choose(kMsgRedo);
    EXPECT_EQ(list->anzahl, 2u);
    EXPECT_TRUE(list->ismodify);

    // This command carries its choice as a number in the message, so it is built and posted by
    // hand.
    BMessage tag(kMsgTagMenu);
    tag.AddInt32("CellNr", 5); // "Tag All"
    Post(&tag);
    EXPECT_STREQ(Item(kMsgUndo)->Label(), "Undo Tag All");
    Choose(kMsgUndo);
    for (Knot* node = list->first; node != nullptr; node = node->next)
        EXPECT_EQ(node->tag, 0);
    // The steps are stacked: with the tagging taken back, the deletion before it is the next to
    // undo.
    EXPECT_STREQ(Item(kMsgUndo)->Label(), "Undo Delete Equals");
}

TEST_F(UndoTest, CloseOfAChangedListAsksAndCanBeUndone)
{
    // A second list stays open so that the close has another list to fall back to.
    Open(DataFile(home, "Eins", Cards(3)));
    Open(DataFile(home, "Zwei", {"a\x02", "a\x02", "b\x02"}));
    // The pointer is kept across the close. Undo must bring back this very object, so a closed
    // list has to stay alive as long as its close can be undone.
    ListHead* list = TheWorkspace().liste();
    Choose(kMsgDeleteEquals);
    // Forgets alerts from the preparation, so that the count of one below belongs to the close
    // alone.
    sAsked.clear();

    sAnswer = 2; // "Cancel", as Enter and Escape answer
    Choose(kMsgClose);
    ASSERT_EQ(sAsked.size(), 1u);
    // The three bytes after "Save" are the UTF-8 form of the ellipsis. The hex escape ends there
    // because "|" is not a hex digit.
    EXPECT_EQ(sAsked[0], "Losing Changing's - NoSaving List! [ Outch |Save\xe2\x80\xa6|Cancel]");
    EXPECT_EQ(TheWorkspace().liste(), list);
    EXPECT_EQ(Lists()->CountItems(), 2);

    sAnswer = 0; // " Outch "
    Choose(kMsgClose);
    EXPECT_EQ(Lists()->CountItems(), 1);
    EXPECT_STREQ(TheWorkspace().liste()->DFName, "Eins");
    EXPECT_STREQ(Item(kMsgUndo)->Label(), "Undo Close");
    // The table shows the list that is current now.
    EXPECT_EQ(Table().find("a\x02"), std::string::npos);
    EXPECT_NE(Table().find("v0\x02"), std::string::npos);

    // "Eins" is current at this point, yet the undo works on the list that was closed.
    Choose(kMsgUndo);
    ASSERT_EQ(Lists()->CountItems(), 2);
    ASSERT_EQ(TheWorkspace().liste(), list);
    EXPECT_EQ(CardsOf(list), (std::vector<std::string>{"a\x02", "b\x02"}));
    EXPECT_TRUE(list->ismodify);
    // Its own history came back with it.
    EXPECT_STREQ(Item(kMsgUndo)->Label(), "Undo Delete Equals");
    // The redo of the close is offered beside the list's own undo step, so both must be kept when
    // the list returns.
    EXPECT_STREQ(Item(kMsgRedo)->Label(), "Redo Close");
    Choose(kMsgRedo);
    EXPECT_EQ(Lists()->CountItems(), 1);
    EXPECT_STREQ(TheWorkspace().liste()->DFName, "Eins");
}

TEST_F(UndoTest, TheTableShowsOnlyTheCurrentList)
{
    // The prefixes are chosen so that the searches cannot confuse the lists: "v0\x02" does not
    // occur inside "vz0\x02", because the "z" stands between.
    Open(DataFile(home, "Erste", Cards(2, "v")));
    Open(DataFile(home, "Zweite", Cards(2, "vz")));
    EXPECT_NE(Table().find("vz0\x02"), std::string::npos);
    EXPECT_EQ(Table().find("v0\x02"), std::string::npos);
    // A new list has no cards, so the table must lose the rows of "Zweite" and become quite empty.
    Post(kMsgNew);
    EXPECT_EQ(Table(), "");
    sAnswer = 0;
    Choose(kMsgClose);
    // The first list becomes current, not "Zweite", which was opened just before the new one.
    EXPECT_STREQ(TheWorkspace().liste()->DFName, "Erste");
    EXPECT_NE(Table().find("v0\x02"), std::string::npos);
    EXPECT_EQ(Table().find("vz0\x02"), std::string::npos);
}

TEST_F(UndoTest, AColourDropThatCannotBeReadChangesNothing)
{
    // A copy of the colour, so that a change made by the drop would show in the comparison.
    const rgb_color before = TheSettings().Getsetbackcolor;
    // The drop takes a point relative to the window. The view's point is therefore turned into a
    // screen point first, and the window's corner is subtracted.
    testinput::DropColorBytes(
        window, Lists()->ConvertToScreen(BPoint(20, 20)) - window->Frame().LeftTop(), "no colour");
    Settle();
    EXPECT_TRUE(TheSettings().Getsetbackcolor == before);
    EXPECT_TRUE(Lists()->ViewColor() == before);
    EXPECT_EQ(Info(), " Drop: the colour could not be read; nothing changed");
}

TEST_F(UndoTest, AnEarlierVersionIsPutBackAndThatCanBeUndone)
{
    // The file lies in the program's data folder because the save below writes the same name
    // there, and so replaces this file.
    const std::string path =
        DataFile(std::string(ProgramFolder()) + "_DATA", "Alt", {"a\x02", "a\x02", "b\x02"});
    const std::string original = testenv::ReadFile(path);
    Open(path);
    ListHead* list = TheWorkspace().liste();
    Choose(kMsgDeleteEquals);
    BMessage save(kMsgSaveAs);
    entry_ref dir((std::string(ProgramFolder()) + "_DATA").c_str());
    save.AddRef("directory", &dir);
    save.AddString("name", "Alt");
    Post(&save);
    // The save must really have changed the file, or the later comparison with the original bytes
    // would prove nothing.
    ASSERT_NE(testenv::ReadFile(path), original);
    EXPECT_TRUE(Item(kMsgVersions)->IsEnabled());

    BMessage restore(kMsgVersions);
    restore.AddInt32("version", 1);
    Post(&restore);
    EXPECT_EQ(testenv::ReadFile(path), original);
    EXPECT_EQ(CardsOf(list), (std::vector<std::string>{"a\x02", "a\x02", "b\x02"}));
    EXPECT_FALSE(list->ismodify);
    EXPECT_EQ(Info(), " Restored version 1: 3 cards");
    EXPECT_STREQ(Item(kMsgUndo)->Label(), "Undo Restore Version");
    // The file it replaced is a version too.
    ASSERT_EQ(ListVersions(path.c_str()).size(), 2u);
    // Index 0 holds the two cards that were saved last, so the newest version comes first in the
    // answer.
    EXPECT_EQ(ListVersions(path.c_str())[0].cards, 2u);

    Choose(kMsgUndo);
    EXPECT_EQ(CardsOf(list), (std::vector<std::string>{"a\x02", "b\x02"}));
    // These two cards had been saved, but once the restore is undone the list must count as
    // changed again.
    EXPECT_TRUE(list->ismodify);
}

TEST_F(UndoTest, APictureDropThatCannotBeReadChangesNothing)
{
    const std::string path = home + "/kaputt.png";
    ASSERT_TRUE(testenv::WriteFile(path, "no picture at all"));
    // The attribute names the file a PNG picture although its content is none, so the drop has to
    // fail on the content. 9 is the length of "image/png" without its ending zero.
    setxattr(path.c_str(), "user.mime_type", "image/png", 9, 0);
    const std::string setting = TheSettings().Getsetbackimage;
    testinput::DropFiles(
        window, Lists()->ConvertToScreen(BPoint(20, 20)) - window->Frame().LeftTop(), {path});
    Settle();
    EXPECT_EQ(Info(), " Drop: the picture could not be read; nothing changed");
    EXPECT_EQ(TheSettings().Getsetbackimage, setting);
}

TEST_F(UndoTest, SortByAFieldFromThePoolMenuIsUndone)
{
    // The literals are split after \x02 because a hex escape takes in all hex digits that follow:
    // "\x023" would be the one character 0x23. The order 3, 2 of the Kiel cards would turn round
    // if the second field also took part in the sort.
    const std::vector<std::string> cards = {"Kiel\x02"
                                            "3\x02",
                                            "Bonn\x02"
                                            "1\x02",
                                            "Kiel\x02"
                                            "2\x02",
                                            "Aue\x02"
                                            "9\x02"};
    Open(DataFile(home, "Orte", cards));
    ListHead* list = TheWorkspace().liste();
    auto* bar = dynamic_cast<BMenuBar*>(window->FindView("main menu"));
    ASSERT_NE(bar, nullptr);
    BMenuItem* sortBy = bar->FindItem("Sort by");
    ASSERT_NE(sortBy, nullptr);
    ASSERT_NE(sortBy->Submenu(), nullptr);
    // One entry for each of the two fields of these cards.
    ASSERT_EQ(sortBy->Submenu()->CountItems(), 2);
    EXPECT_STREQ(sortBy->Submenu()->ItemAt(0)->Label(), "ID0");

    sortBy->Submenu()->ItemAt(0)->Invoke();
    Settle();
    // Stable: the two Kiel cards keep their order.
    EXPECT_EQ(CardsOf(list), (std::vector<std::string>{"Aue\x02"
                                                       "9\x02",
                                                       "Bonn\x02"
                                                       "1\x02",
                                                       "Kiel\x02"
                                                       "3\x02",
                                                       "Kiel\x02"
                                                       "2\x02"}));
    EXPECT_TRUE(list->ismodify);
    EXPECT_EQ(Info(), " Sorted by 'ID0'");
    EXPECT_STREQ(Item(kMsgUndo)->Label(), "Undo Sort");
    Choose(kMsgUndo);
    // The old order follows no sort rule, so undo has to remember it and cannot work it out.
    EXPECT_EQ(CardsOf(list), cards);
    EXPECT_FALSE(list->ismodify);
    Choose(kMsgRedo);
    EXPECT_EQ(CardsOf(list)[0], "Aue\x02"
                                "9\x02");
}
