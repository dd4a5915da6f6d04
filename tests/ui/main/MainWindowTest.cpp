// The main window: its start state, the list commands through its menus,
// drops, and quitting, which never loses a list.

#include <fstream>
#include <sys/stat.h>

#include "app/ProgramTexts.h"
#include "app/Workspace.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/TabView.h"
#include "platform/support/OS.h"
#include "store/DataFile.h"
#include "store/Search.h"
#include "tests/ui/main/MainTestSupport.h"
#include "ui/MessageCodes.h"
#include "ui/controls/VyButA.h"
#include "ui/controls/VyByteBox.h"
#include "ui/main/FormTView.h"
#include "ui/main/MainPart.h"

using namespace maintest;

namespace {
// Each case drives the main window from outside and then reads back what changed. Files made with
// DataFile and Cards are opened, commands go in through Choose, Post or the testinput calls, and
// the results are read from the list view, the info line, the recorded alerts, the settings and
// the files on disk. The list that TheWorkspace().liste() returns is shared state: opening, New, a
// click and Close each change it, so a case that needs one certain list keeps its pointer.
// Injected mouse input is followed by Settle before anything is checked.
std::string Str(rgb_color c)
{
    // Alpha is left out, so two colours that differ only there compare equal. {200, 40, 60, 255}
    // gives "200,40,60", which reads better in a failure than raw bytes would.
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}
} // namespace

TEST_F(MainWindowTest, StartState)
{
    EXPECT_STREQ(window->Title(), "DravoPreview0.47");
    EXPECT_EQ(Info(), " ready ");
    // These commands need a list, and none is open yet. The ASSERT stops the test before a missing
    // item would be dereferenced.
    for (uint32 command : {kMsgSave, kMsgClose, kMsgSingleEdit, kMsgDeleteEquals, kMsgOutWin}) {
        ASSERT_NE(Item(command), nullptr);
        EXPECT_FALSE(Item(command)->IsEnabled());
    }
    for (uint32 command : {kMsgOpen, kMsgNew, kMsgAbout, kMsgQuit})
        EXPECT_TRUE(Item(command)->IsEnabled());
    // Labels and shortcuts ("+ Control" is the Control modifier).
    struct Entry
    {
        uint32 command;
        const char* label;
        char key;
        bool control;
    };
    const Entry entries[] = {
        {kMsgOpen, "Open...", 'O', true},
        {kMsgSave, "Save...", 'S', true},
        {kMsgClose, "Close", 'C', true},
        {kMsgNew, "New", 'N', true},
        {kMsgAbout, "About", 'I', false},
        {kMsgQuit, "Quit", 'Q', false},
        {kMsgSingleEdit, "SingleEdit", '1', false},
        {kMsgOutWin, "Out-Win", 'P', false},
        {kMsgDeleteEquals, "Delete Equals", '=', false},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.label);
        // Reset for every entry, so that a Control bit from the entry before cannot pass for this
        // one's.
        uint32 modifiers = 0;
        EXPECT_STREQ(Item(e.command)->Label(), e.label);
        EXPECT_EQ(Item(e.command)->Shortcut(&modifiers), e.key);
        EXPECT_EQ((modifiers & B_CONTROL_KEY) != 0, e.control);
    }
    // The view tree for a window of 550 x 220.
    EXPECT_EQ(Lists()->Frame(), BRect(5, 7, 75, 180));
    // BRect edges are inclusive: 0 to 467 is 468 pixels across, 0 to 174 is 175 down.
    EXPECT_EQ(window->TabView()->Frame(), BRect(0, 0, 467, 174));
    BTabView* tabs = window->TabView();
    // TabAt is dereferenced below, so too few tabs must end the test here.
    ASSERT_GE(tabs->CountTabs(), 2);
    EXPECT_STREQ(tabs->TabAt(0)->Label(), "Tabelle");
    EXPECT_STREQ(tabs->TabAt(1)->Label(), "Infos/Button-Style");
    EXPECT_EQ(Str(Lists()->ViewColor()), Str(TheSettings().Getsetbackcolor));
}

TEST_F(MainWindowTest, OpeningTheSameFileTwiceGivesOneItem)
{
    std::string path = DataFile(home, "Adressen", Cards(3));
    Open(path);
    ASSERT_EQ(Lists()->CountItems(), 1);
    EXPECT_EQ(Info(), " ...2beCont..");
    EXPECT_STREQ(TheWorkspace().liste()->DFName, "Adressen");
    EXPECT_EQ(TheWorkspace().liste()->anzahl, 3u);
    EXPECT_TRUE(Item(kMsgClose)->IsEnabled());
    Open(path);
    EXPECT_EQ(Lists()->CountItems(), 1);
    // The second open adds no item; the changed info text is the sign that the request was handled
    // at all.
    EXPECT_EQ(Info(), "soon in list..");
}

TEST_F(MainWindowTest, AFileThatCannotBeReadBecomesNoList)
{
    Open(home + "/missing");
    EXPECT_EQ(Lists()->CountItems(), 0);
    EXPECT_EQ(TheWorkspace().liste(), nullptr);
    EXPECT_NE(Info().find("not loaded"), std::string::npos);
}

TEST_F(MainWindowTest, NewSelectAndCloseTheLastList)
{
    Open(DataFile(home, "Erste", Cards(2)));
    Choose(kMsgNew);
    // The new list goes behind the opened one and becomes both the selected item and the current
    // list, which the next three checks confirm.
    ASSERT_EQ(Lists()->CountItems(), 2);
    EXPECT_STREQ(static_cast<BSTList*>(Lists()->ItemAt(1))->Text(), "NoName");
    EXPECT_STREQ(TheWorkspace().liste()->DFName, "NoName");
    EXPECT_EQ(Lists()->CurrentSelection(), 1);

    // A click on the first item makes its list current.
    testinput::Click(Lists(), Lists()->ItemFrame(0).LeftTop() + BPoint(5, 3));
    Settle();
    EXPECT_STREQ(TheWorkspace().liste()->DFName, "Erste");

    // The click made "Erste" current, so Close takes that one and "NoName" is left to become
    // current. The second Close then leaves no list, and liste() is null from there on.
    Choose(kMsgClose);
    ASSERT_EQ(Lists()->CountItems(), 1);
    EXPECT_STREQ(TheWorkspace().liste()->DFName, "NoName");
    Choose(kMsgClose);
    EXPECT_EQ(Lists()->CountItems(), 0);
    EXPECT_EQ(TheWorkspace().liste(), nullptr);
    EXPECT_FALSE(Item(kMsgClose)->IsEnabled());
    EXPECT_FALSE(Item(kMsgDeleteEquals)->IsEnabled());
    // Second-table commands now do nothing.
    alerts.clear();
    for (uint32 command : {kMsgDeleteEquals, kMsgClose, kMsgSave, kMsgSearch, kMsgCheckCards})
        Post(command);
    // Close and Delete Equals are disabled in the menu by now, so the messages are posted instead
    // of chosen: each command has to cope with a null current list, and without an alert.
    EXPECT_TRUE(alerts.texts().empty());
    EXPECT_EQ(Lists()->CountItems(), 0);
}

TEST_F(MainWindowTest, ClosingAModifiedListWarnsAndTellsItsUsers)
{
    // Stands in for a window that keeps a pointer to a list. ListGoing compares with held, so the
    // end of some other list would leave it alone, and it copies the name into its own string,
    // because the list's memory cannot be relied on after the call.
    struct User : ListUser
    {
        ListHead* held = nullptr;
        std::string name;
        void ListGoing(ListHead* list) override
        {
            if (list == held) {
                name = list->DFName; // still whole while the user is told
                held = nullptr;
            }
        }
    } user;
    Open(DataFile(home, "Karten", Cards(2)));
    user.held = TheWorkspace().liste();
    TheWorkspace().AddListUser(&user);
    // Set by hand: the cards are unchanged, but the flag is what makes Close warn.
    TheWorkspace().liste()->ismodify = 1;
    Choose(kMsgClose);
    // The workspace was given the address of a local object, so it is taken out again before the
    // test function ends.
    TheWorkspace().RemoveListUser(&user);
    EXPECT_EQ(user.held, nullptr);
    EXPECT_EQ(user.name, "Karten");
    EXPECT_EQ(AlertsWith("Losing Changing's - NoSaving List!").size(), 1u);
}

TEST_F(MainWindowTest, DeleteEqualsLeavesTwoOfThreeEqualAndOneOther)
{
    // Four cards, three of them the same. The two repeats go, so 4 - 2 = 2 cards stay, and the
    // alert must name the same 2 as deleted.
    Open(DataFile(home, "Doppelt", {"a\x02x\x02", "a\x02x\x02", "b\x02y\x02", "a\x02x\x02"}));
    Choose(kMsgDeleteEquals);
    EXPECT_EQ(TheWorkspace().liste()->anzahl, 2u);
    EXPECT_TRUE(TheWorkspace().liste()->ismodify);
    auto seen = AlertsWith("Delete Equal-Entry");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("2 deleted"), std::string::npos);
}

TEST_F(MainWindowTest, ADroppedColourRecoloursAndIsKept)
{
    const rgb_color c = {200, 40, 60, 255};
    // The drop point is wanted relative to the window: the list view's (20, 20) is turned into
    // screen coordinates, then the window's own corner is subtracted.
    testinput::DropColor(window,
                         Lists()->ConvertToScreen(BPoint(20, 20)) - window->Frame().LeftTop(), c);
    Settle();
    // One drop has to reach every holder of the colour: the settings, the list view's background
    // and low colour, and the colours the two control classes share. One that is missed would
    // leave the window in two colours.
    EXPECT_EQ(Str(TheSettings().Getsetbackcolor), Str(c));
    EXPECT_EQ(Str(Lists()->ViewColor()), Str(c));
    EXPECT_EQ(Str(Lists()->LowColor()), Str(c));
    EXPECT_EQ(Str(VyButA::OnColor()), Str(c));
    EXPECT_EQ(Str(VyByteBox::UserColor()), Str(c));
    // The info line's box.
    window->InfoLineView()->Draw(window->InfoLineView()->Bounds());
    EXPECT_EQ(Str(window->InfoLineView()->PixelAt(10, 7)), Str(c));
    EXPECT_EQ(Info(), ".. Coloring..");
}

TEST_F(MainWindowTest, ADroppedPictureLastsForThisRunOnly)
{
    // A 4 x 4 picture in one colour.
    std::string picture = home + "/back.ppm";
    std::string ppm = "P6\n4 4\n255\n";
    // A binary PPM: after the header come 4 x 4 = 16 pixels of three bytes each. 0x50, 0xa0, 0x30
    // are the 80, 160, 48 expected on screen below.
    for (int i = 0; i < 16; i++)
        ppm += std::string("\x50\xa0\x30", 3);
    testenv::WriteFile(picture, ppm);
    // The file's type is kept in this extended attribute. 23 is the length of the type text
    // without its closing zero.
    setxattr(picture.c_str(), "user.mime_type", "image/x-portable-pixmap", 23, 0);
    BView* back = window->FindView("VbackA");
    ASSERT_NE(back, nullptr);
    testinput::DropFiles(window, BPoint(300, 200), {picture});
    Settle();
    back->Invalidate();
    EXPECT_EQ(Str(back->PixelAt(2, 2)), "80,160,48");
    EXPECT_STREQ(TheSettings().Getsetbackimage, "");
}

TEST_F(MainWindowTest, ADroppedDataFileOpensAsAList)
{
    std::string path = DataFile(home, "Gezogen", Cards(4));
    // The same drop point as for the picture, so what happens depends on the file and not on the
    // place.
    testinput::DropFiles(window, BPoint(300, 200), {path});
    Settle();
    ASSERT_EQ(Lists()->CountItems(), 1);
    EXPECT_STREQ(TheWorkspace().liste()->DFName, "Gezogen");
}

TEST_F(MainWindowTest, QuitWritesEveryModifiedListIntoData)
{
    Open(DataFile(home, "Eins", Cards(2)));
    // Only the flag is set and the cards stay as loaded, so the copy written at quit must match
    // the source file byte for byte.
    TheWorkspace().liste()->ismodify = 1;
    Open(DataFile(home, "Zwei", Cards(3)));
    TheWorkspace().liste()->ismodify = 1;
    Open(DataFile(home, "Drei", Cards(1)));
    EXPECT_TRUE(window->QuitRequested());
    EXPECT_EQ(testenv::ReadFile(DataPath("Eins")), testenv::ReadFile(home + "/Eins"));
    EXPECT_EQ(testenv::ReadFile(DataPath("Zwei")), testenv::ReadFile(home + "/Zwei"));
    struct stat st;
    // "Drei" was never marked as modified, so the quit must not write it: stat has to fail.
    EXPECT_NE(stat(DataPath("Drei").c_str(), &st), 0);
    EXPECT_TRUE(AlertsWith("Not saved").empty());
}

TEST_F(MainWindowTest, QuitWhenASaveFailsKeepsTheWindowAndTheList)
{
    Open(DataFile(home, "Gut", Cards(2)));
    TheWorkspace().liste()->ismodify = 1;
    Open(DataFile(home, "Blockiert", Cards(3)));
    TheWorkspace().liste()->ismodify = 1;
    ListHead* blocked = TheWorkspace().liste();
    // A folder where the data file should go: the save cannot replace it.
    mkdir(DataPath("Blockiert").c_str(), 0755);
    // Drops the alerts from the opening, so that only those of the quit are counted.
    alerts.clear();
    EXPECT_FALSE(window->QuitRequested());
    auto seen = AlertsWith("Not saved");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("'Blockiert'"), std::string::npos);
    EXPECT_NE(seen[0].find("folder"), std::string::npos);
    // One failure does not stop the other save: "Gut" is written, as the last check of this part
    // shows, and the alert names only the list that failed.
    EXPECT_EQ(seen[0].find("'Gut'"), std::string::npos);
    EXPECT_EQ(Lists()->CountItems(), 2);
    // The failed list must still be whole, marked as modified and current, since its changes exist
    // nowhere else.
    EXPECT_EQ(blocked->anzahl, 3u);
    EXPECT_TRUE(blocked->ismodify);
    EXPECT_EQ(TheWorkspace().liste(), blocked);
    EXPECT_EQ(testenv::ReadFile(DataPath("Gut")), testenv::ReadFile(home + "/Gut"));

    // Saved elsewhere with "Save...", the next quit goes through.
    BMessage save(kMsgSaveAs);
    entry_ref dir(home.c_str());
    save.AddRef("directory", &dir);
    save.AddString("name", "Gerettet");
    Post(&save);
    // A save to another folder clears the flag too. That is why the next quit passes although the
    // folder still blocks the old place.
    EXPECT_FALSE(blocked->ismodify);
    EXPECT_EQ(testenv::ReadFile(home + "/Gerettet"), testenv::ReadFile(home + "/Blockiert"));
    alerts.clear();
    EXPECT_TRUE(window->QuitRequested());
    EXPECT_TRUE(AlertsWith("Not saved").empty());
    rmdir(DataPath("Blockiert").c_str());
}

TEST_F(MainWindowTest, TwoListsOfOneNameAreNotSavedOverEachOther)
{
    Choose(kMsgNew);
    ListInputC(TheWorkspace().liste(), "erste\x02");
    TheWorkspace().liste()->ismodify = 1;
    Choose(kMsgNew);
    // Both lists are called "NoName" and would land in the same data file. Their texts differ, so
    // writing both would lose the first; the quit has to refuse and keep both lists.
    ListInputC(TheWorkspace().liste(), "zweite\x02");
    TheWorkspace().liste()->ismodify = 1;
    alerts.clear();
    EXPECT_FALSE(window->QuitRequested());
    auto seen = AlertsWith("Not saved");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("'NoName'"), std::string::npos);
    EXPECT_EQ(Lists()->CountItems(), 2);
}

TEST_F(MainWindowTest, SaveUnderAName)
{
    Open(DataFile(home, "Liste", Cards(2)));
    TheWorkspace().liste()->ismodify = 1;
    struct Case
    {
        const char* name;
        bool hasName;
        bool saved;
        const char* alert;
    };
    // The first case sends no "name" at all, the second a name with a slash, which would lead into
    // another folder. Only the third may write a file.
    const Case cases[] = {
        {nullptr, false, false, "Not Saved!"},
        {"a/b", true, false, "no usable file name"},
        {"Kopie", true, true, nullptr},
    };
    for (const Case& c : cases) {
        // The first case's name is null and must not be given to the trace as it is.
        SCOPED_TRACE(c.name ? c.name : "(no name)");
        alerts.clear();
        // Set again in each round, so that a cleared flag can only come from this round's save.
        TheWorkspace().liste()->ismodify = 1;
        BMessage save(kMsgSaveAs);
        entry_ref dir(home.c_str());
        save.AddRef("directory", &dir);
        if (c.hasName)
            save.AddString("name", c.name);
        Post(&save);
        EXPECT_EQ(TheWorkspace().liste()->ismodify == 0, c.saved);
        if (c.alert != nullptr) {
            EXPECT_EQ(AlertsWith(c.alert).size(), 1u);
        } else {
            EXPECT_TRUE(AlertsWith("Not Saved").empty());
        }
    }
    EXPECT_EQ(testenv::ReadFile(home + "/Kopie"), testenv::ReadFile(home + "/Liste"));
    // The list keeps its name; a message without "directory" does nothing.
    EXPECT_STREQ(TheWorkspace().liste()->DFName, "Liste");
    TheWorkspace().liste()->ismodify = 1;
    BMessage bare(kMsgSaveAs);
    bare.AddString("name", "Nirgends");
    Post(&bare);
    // The flag is still set, so the message was not taken for a finished save.
    EXPECT_TRUE(TheWorkspace().liste()->ismodify);
}

TEST_F(MainWindowTest, FrameMovesAndResizesKeepTheSettings)
{
    window->MoveTo(130, 140);
    window->ResizeTo(600, 300);
    Settle();
    // Nothing is saved by hand here: moving and resizing alone must bring the settings up to date.
    EXPECT_EQ(TheSettings().GetsetWIN_X, 130);
    EXPECT_EQ(TheSettings().GetsetWIN_Y, 140);
    EXPECT_EQ(TheSettings().GetsetWIN_W, 600);
    EXPECT_EQ(TheSettings().GetsetWIN_H, 300);
}

TEST_F(MainWindowTest, ToInfoLineBCountsCardsAndTags)
{
    Open(DataFile(home, "Zwoelf", Cards(12)));
    for (uint32 i : {1u, 4u, 9u})
        TheWorkspace().liste()->index[i]->tag = 1;
    window->ToInfoLineB(" TagMenu: ");
    Settle();
    // Twelve cards and the three tags set above give N:12 and Taged:3. The text passed in comes
    // back with two more blanks before it and one after.
    EXPECT_EQ(Info(), "   TagMenu:  [N:12][Taged:3]");
}

TEST_F(MainWindowTest, AtQuitTheListsUsersWriteBackBeforeTheSave)
{
    // A window holding a card it has changed, as the card editor does.
    struct Editor : ListUser
    {
        ListHead* held = nullptr;
        void ListGoing(ListHead* list) override
        {
            if (list != held)
                return;
            // The test itself never sets ismodify, and an unmodified list is not written at quit.
            // So the file checked below exists only if this change is made, and marks the list,
            // before the quit decides what to save.
            ModifyIndexNr(list, 0, "geaendert\x02");
            held = nullptr;
        }
    } editor;
    Open(DataFile(home, "Bearbeitet", Cards(2)));
    editor.held = TheWorkspace().liste();
    TheWorkspace().AddListUser(&editor);
    EXPECT_TRUE(window->QuitRequested());
    TheWorkspace().RemoveListUser(&editor);
    EXPECT_EQ(editor.held, nullptr);
    // The file starts with the byte 1, then the nine letters of the new text, then the byte 2 that
    // ends the field: 1 + 9 + 1 = 11.
    EXPECT_EQ(testenv::ReadFile(DataPath("Bearbeitet")).substr(0, 11), "\x01geaendert\x02");
}

TEST_F(MainWindowTest, TheSavePanelSavesTheListItWasOpenedFor)
{
    Open(DataFile(home, "Erste", Cards(2)));
    ListHead* first = TheWorkspace().liste();
    Open(DataFile(home, "Zweite", Cards(5)));
    testinput::Click(Lists(), Lists()->ItemFrame(0).LeftTop() + BPoint(5, 3));
    Settle();
    // The rest means something only if the first list is current when the panel opens.
    ASSERT_EQ(TheWorkspace().liste(), first);
    Choose(kMsgSave);
    testinput::AnswerFilePanel(nullptr);
    // Meanwhile the other list became current.
    testinput::Click(Lists(), Lists()->ItemFrame(1).LeftTop() + BPoint(5, 3));
    Settle();
    // The panel's answer is posted by hand, so that the click on the other list comes between the
    // question and the answer.
    BMessage save(kMsgSaveAs);
    entry_ref dir(home.c_str());
    save.AddRef("directory", &dir);
    save.AddString("name", "Gesichert");
    Post(&save);
    // The file must hold the two cards of "Erste", not the five of "Zweite", which is current by
    // now.
    EXPECT_EQ(testenv::ReadFile(home + "/Gesichert"), testenv::ReadFile(home + "/Erste"));

    // Closed before the panel answered: nothing is written.
    Choose(kMsgSave);
    testinput::AnswerFilePanel(nullptr);
    // "Zweite" is current, so this closes the very list the panel was just opened for.
    Choose(kMsgClose);
    alerts.clear();
    BMessage late(kMsgSaveAs);
    late.AddRef("directory", &dir);
    late.AddString("name", "Verspaetet");
    Post(&late);
    EXPECT_EQ(AlertsWith("closed meanwhile").size(), 1u);
    struct stat st;
    EXPECT_NE(stat((home + "/Verspaetet").c_str(), &st), 0);
}

// F1's window: the usage and the keys first, then the manual as plain text,
// every section of dravo(1) under its heading and no roff left.
TEST_F(MainWindowTest, TheHelpHoldsTheUsageTheKeysAndTheManual)
{
    const std::string help = VyDbWindow::HelpText();
    // rfind with position 0 can match only at the start, so a result of 0 means the help begins
    // with the usage.
    EXPECT_EQ(help.rfind(kDravoUsage, 0), 0u);
    EXPECT_NE(help.find("Ctrl+Shift+O  Open..."), std::string::npos);
    // The manual page is read from the test's source tree; without this variable the test fails
    // here instead of building a path from null.
    const char* source = getenv("TEST_SRCDIR");
    ASSERT_NE(source, nullptr);
    std::ifstream page(std::string(source) + "/packaging/man/dravo.1");
    ASSERT_TRUE(page.good());
    int sections = 0;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".SH ", 0) != 0)
            continue;
        std::string heading = line.substr(4);
        // A heading of several words may stand in quotes: "A B" with its quotes is 5 characters,
        // and substr(1, 3) leaves A B. The size check keeps a lone quote from making size() - 2
        // wrap around.
        if (heading.size() >= 2 && heading.front() == '"')
            heading = heading.substr(1, heading.size() - 2);
        // The line breaks on both sides make the heading stand on a line of its own; the word
        // somewhere in the running text does not count.
        EXPECT_NE(help.find("\n" + heading + "\n"), std::string::npos) << heading;
        sections++;
    }
    // Without a lower bound, a page in which no heading is recognised would pass with nothing
    // checked.
    EXPECT_GE(sections, 4);
    // The backspace is in the list because formatted manual pages use it to overstrike letters for
    // bold and underline.
    for (const char* roff : {"\\f", ".TH", ".SH", "\b"})
        EXPECT_EQ(help.find(roff), std::string::npos) << roff;
}
