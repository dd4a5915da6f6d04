// The report selector under real clicks: card and target choices, the
// template menu, " O K " giving the bytes dravo-cli gives for the same
// choices, "Abbruch", one window at a time, the report fall-backs, a list
// that goes away, a result that cannot be written, and progress while a job
// runs.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "app/Workspace.h"
#include "platform/interface/Box.h"
#include "platform/interface/Control.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/StatusBar.h"
#include "platform/interface/TestInput.h"
#include "platform/interface/View.h"
#include "platform/storage/Node.h"
#include "platform/storage/Path.h"
#include "platform/support/StringUtil.h"
#include "platform/tracker/Opener.h"
#include "platform/tracker/PrinterPort.h"
#include "report/VyVarRam.h"
#include "store/DataFile.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include "store/Tagging.h"
#include "tests/report/ReportCapture.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/TestEnv.h"
#include "ui/MessageCodes.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/VyButA.h"
#include "ui/main/MainPart.h"
#include "ui/main/VyDbWindow.h"
#include "ui/report/SelectorWin.h"
#include "ui/shell/ProgramSetup.h"

namespace fs = std::filesystem;

namespace {

// Each target section sets its own job start, so the output shows which section was used: "[" for
// the editor, "<html>" for the browser, "P:" for the printer. Tests also compute positions in this
// text and expect "Short" before "Long", so a change here reaches them.
const char kReport[] = "# Adressen-report ! \n"
                       "#FILE:\n"
                       "SET$(TARGET$,\".html\")\n"
                       "SET$(JOB_INIT,\"<html>\") SET$(JOB_EXIT,\"</html>\")\n"
                       "#SCREEN:\n"
                       "SET$(JOB_INIT,\"[\") SET$(JOB_EXIT,\"]\")\n"
                       "#PRINTER:\n"
                       "SET$(JOB_INIT,\"P:\")\n"
                       "#LABEL:Short\n"
                       "REC_NR$ \";\"\n"
                       "#LABEL:Long\n"
                       "REC_NR$ \"=\" ID0$ \" \" ID1$ CR$\n"
                       "\n"
                       "# -----------\n"
                       "# EndOfReport\n";

// The hooks are plain functions and cannot reach the fixture, so their records stand at file level
// and have to be cleared before each job that is checked.
std::vector<std::string> sOpened;
std::string sPrinted;

// Notes the path and reports success, so the job goes on as if a program had opened the file.
status_t RecordOpen(const char* path)
{
    sOpened.push_back(path);
    return B_OK;
}

// Appends by length, so zero bytes are kept and data handed over in several pieces is joined in
// order.
status_t RecordPrint(const void* data, size_t size)
{
    sPrinted.append(static_cast<const char*>(data), size);
    return B_OK;
}

// The selector closes through messages, so they have to be processed while waiting. The wait has a
// limit; callers check the answer, so a selector that stays open fails the test and does not hang
// it.
bool WaitClosed()
{
    return process_messages_until([] { return !SelectorWin::IsOpen(); }, 5000000);
}

// Needs an open selector, because Current() is used without a check. A name that is unknown or
// belongs to another class of view gives null.
VyButA* Button(const char* name)
{
    return dynamic_cast<VyButA*>(SelectorWin::Current()->FindView(name));
}

// A click on a button of the open selector; " O K " and "Abbruch" close the
// window, so only the other choices wait for the window here.
void Press(const char* name)
{
    // The window is fetched before the click, because afterwards Current() may already be empty.
    SelectorWin* w = SelectorWin::Current();
    testinput::Click(Button(name), BPoint(5, 5));
    if (strcmp(name, "okb") != 0 && strcmp(name, "abb") != 0)
        testinput::Settle(w);
}

// The button with this label below view (the table page's buttons share a
// name).
BView* FindButton(BView* view, const char* label)
{
    // A view can be no control, and a control can have no label; both are ruled out before the
    // text comparison, which must not get a null pointer.
    if (auto* control = dynamic_cast<BControl*>(view);
        control != nullptr && control->Label() != nullptr && strcmp(control->Label(), label) == 0)
        return view;
    // Goes down into each child before its next sibling, so with equal labels the first in child
    // order is found.
    for (int32 i = 0; i < view->CountChildren(); i++)
        if (BView* found = FindButton(view->ChildAt(i), label))
            return found;
    return nullptr;
}

// Gives each test six cards with two fields, a report with two templates, an empty results folder,
// and hooks in place of the opener and the printer.
class Selector : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Sets path2app, which the folder names below are built from, so it has to come first.
        GetPath2APP();
        CheckNeededFolders();
        data = std::string(path2app) + "_DATA/";
        results = std::string(path2app) + "_RESULTS/";
        // Several tests prove that nothing was written by finding this folder empty, so it must
        // hold nothing from an earlier test.
        fs::remove_all(results);
        fs::create_directories(results);
        // The fall-back test expects the default report to be missing at first.
        fs::remove(data + "-report");
        std::string cards;
        const char* names[] = {"Ada", "Bob", "Cy", "Dan", "Eve", "Fay"};
        const char* towns[] = {"Rome", "Oslo", "Lima", "Kiev", "Bern", "Riga"};
        // A card starts with \x01 and each of its fields ends with \x02. The names are joined at
        // run time, which keeps the escape apart from them: "\x01Ada" as one literal would take A,
        // d and a as hex digits.
        for (int i = 0; i < 6; i++)
            cards += std::string("\x01") + names[i] + "\x02" + towns[i] + "\x02";
        testenv::WriteFile(data + "Adressen", cards);
        testenv::WriteFile(data + "Adressen-report", kReport);
        list = ListCreate();
        ASSERT_EQ(LoadFileInList(list, (data + "Adressen").c_str()), 1);
        sOpened.clear();
        sPrinted.clear();
        SetOpenerHook(&RecordOpen);
        SetPrinterHook(&RecordPrint);
        // The target choice lives in the workspace and outlasts the window, so a test would
        // otherwise start with the target of the one before. 0 is the editor.
        TheWorkspace().selector.selWhere = 0;
    }
    // A failed assertion can leave the selector open. It is closed before the list is deleted,
    // because it holds the list and the list's statusView points into the window.
    void TearDown() override
    {
        if (SelectorWin::Current() != nullptr) {
            SelectorWin::Current()->PostMessage(kMsgSelCancel);
            WaitClosed();
        }
        SetOpenerHook(nullptr);
        SetPrinterHook(nullptr);
        ListDelAll(list);
    }

    // Runs dravo-cli report on the same files into a folder of its own and
    // answers the bytes of its result file.
    std::string CliResult(std::vector<std::string> options, const char* file)
    {
        // A folder of its own keeps the command line's files from overwriting the window's
        // results, which are compared with them.
        std::string folder = testenv::MakeTempDir("cli");
        std::vector<std::string> words = {"report", data + "Adressen", data + "Adressen-report",
                                          "--results", folder};
        words.insert(words.end(), options.begin(), options.end());
        // /bin/true takes the opener's place, so nothing appears on the screen, and the printer
        // data goes to a file in the same folder.
        testenv::ProgramResult r = testenv::RunProgram(
            DRAVO_CLI_PATH, words, {"DRAVO_OPENER=/bin/true", "DRAVO_PRINTER=" + folder + "/lp"});
        // This has to be an EXPECT: the ASSERT macros return without a value and cannot stand in a
        // function that returns a string.
        EXPECT_EQ(r.status, 0) << r.err;
        return testenv::ReadFile(folder + "/" + file);
    }

    std::string data, results;
    ListHead* list = nullptr;
    testenv::AlertRecorder alerts;
};

} // namespace

TEST_F(Selector, OpenedForOneCardAsTheCardEditorDoes)
{
    // The second argument is the card's index from 0 and the third the card choice: 0 single, 1
    // tagged, 2 all. Index 4 is therefore shown as number 5.
    ASSERT_TRUE(SelectorWinInit(list, 4, 0));
    SelectorWin* w = SelectorWin::Current();
    ASSERT_NE(w, nullptr);
    testinput::Settle(w);
    EXPECT_STREQ(w->Title(), "Adressen-report");
    EXPECT_EQ(w->Frame(), BRect(100, 100, 500, 180));
    EXPECT_TRUE(Button("swr2")->GetValue()); // Single
    EXPECT_FALSE(Button("swr1")->GetValue());
    EXPECT_FALSE(Button("swr0")->GetValue());
    EXPECT_TRUE(Button("swt0")->GetValue()); // Editor
    EXPECT_FALSE(Button("swt1")->GetValue());
    EXPECT_STREQ(w->Info()->Text(), "Nr:'5'");
    // While the selector is open the list reports to its info line. The link must be gone after
    // the close, as checked below, or the list would keep a pointer to a view that no longer
    // exists.
    EXPECT_EQ(list->statusView, w->Info());
    EXPECT_TRUE(alerts.texts().empty());

    // One at a time.
    EXPECT_FALSE(SelectorWinInit(list, 0, 2));
    EXPECT_EQ(SelectorWin::Current(), w);

    // "Abbruch" writes and opens nothing.
    Press("abb");
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(SelectorWin::Current(), nullptr);
    EXPECT_EQ(list->statusView, nullptr);
    EXPECT_TRUE(fs::is_empty(results));
    EXPECT_TRUE(sOpened.empty());

    // After the close the way is free for a new selector; TearDown closes this one.
    ASSERT_TRUE(SelectorWinInit(list, 0, 2));
    EXPECT_NE(SelectorWin::Current(), nullptr);
}

TEST_F(Selector, CardChoicesShowTheirCounts)
{
    DoWithTagger(list, kTagWildcard, "*y*"); // Cy and Fay
    ASSERT_TRUE(SelectorWinInit(list, 0, 2));
    testinput::Settle(SelectorWin::Current());
    EXPECT_STREQ(SelectorWin::Current()->Info()->Text(), "'6' (All)");
    struct Case
    {
        const char* button;
        const char* text;
        int which;
    };
    // "All" is the choice at the start, so it is pressed last; in this order each press really
    // changes the choice.
    const Case cases[] = {{"swr1", "'2' Stk.", 1}, {"swr2", "Nr:'1'", 0}, {"swr0", "'6' (All)", 2}};
    for (const Case& c : cases) {
        Press(c.button);
        EXPECT_STREQ(SelectorWin::Current()->Info()->Text(), c.text);
        EXPECT_EQ(TheWorkspace().selector.selWhich, c.which);
        EXPECT_TRUE(Button(c.button)->GetValue()) << c.button;
    }
    // "SEWg" shows the current choice's count again.
    Press("swr1");
    // Tagging adds to the tags already set: Cy and Fay from before and now Ada make 3.
    DoWithTagger(list, kTagWildcard, "Ada*");
    SelectorWin::Current()->PostMessage(kMsgSelUpdate);
    testinput::Settle(SelectorWin::Current());
    EXPECT_STREQ(SelectorWin::Current()->Info()->Text(), "'3' Stk.");

    const char* targets[] = {"swt1", "swt2", "swt0"};
    // The buttons are pressed in the order 1, 2, 0, so (i + 1) % 3 is the number of the pressed
    // target: i = 2 presses "swt0" and gives 0. Starting with 1 makes the first press a change
    // too.
    for (int i = 0; i < 3; i++) {
        Press(targets[i]);
        EXPECT_EQ(TheWorkspace().selector.selWhere, (i + 1) % 3);
        // Comparing the pointers is enough, because both come from the same array. Exactly the
        // pressed button of the group may be on.
        for (const char* other : targets)
            EXPECT_EQ(Button(other)->GetValue(), other == targets[i]) << other;
    }
}

TEST_F(Selector, TemplatesAreOfferedAndTheChosenOneRuns)
{
    ASSERT_TRUE(SelectorWinInit(list, 0, 2));
    SelectorWin* w = SelectorWin::Current();
    BMenu* menu = w->ReportField()->Menu();
    ASSERT_EQ(menu->CountItems(), 2);
    EXPECT_STREQ(menu->ItemAt(0)->Label(), "Short");
    EXPECT_STREQ(menu->ItemAt(1)->Label(), "Long");
    EXPECT_TRUE(menu->ItemAt(0)->IsMarked());
    EXPECT_STREQ(w->ReportField()->ButtonText(), "Short");
    int32 shortPos = w->LabelPos();
    // LabelPos is the position of the line end behind the template's name: "#LABEL:Short" has 12
    // characters, so starting 12 before it and taking 13 gives the whole line with its end. For
    // "Long" the numbers are 11 and 12.
    EXPECT_EQ(std::string(kReport).substr(shortPos - 12, 13), "#LABEL:Short\n");

    // The answer has to be waiting before the click, because the click opens the menu.
    testinput::AnswerNextPopUp(1);
    testinput::Click(w->ReportField(), BPoint(150, 10));
    testinput::Settle(w);
    EXPECT_STREQ(w->ReportField()->ButtonText(), "Long");
    EXPECT_EQ(std::string(kReport).substr(w->LabelPos() - 11, 12), "#LABEL:Long\n");

    Press("okb");
    ASSERT_TRUE(WaitClosed());
    // The job start "[" comes once, then a line for each card with its number counted from 1, then
    // "]". CR$ gives a line feed followed by a carriage return, in that order.
    EXPECT_EQ(
        testenv::ReadFile(results + "edit"),
        "[1=Ada Rome\n\r2=Bob Oslo\n\r3=Cy Lima\n\r4=Dan Kiev\n\r5=Eve Bern\n\r6=Fay Riga\n\r]");
    EXPECT_EQ(testenv::ReadFile(results + "edit"), CliResult({"--template", "Long"}, "edit"));
}

// " O K " over all, the tagged and one card to each target: the same bytes as
// dravo-cli with the same choices, opened or printed.
TEST_F(Selector, OkGivesTheBytesOfTheCommandLine)
{
    struct Case
    {
        unsigned long index;
        int which;
        const char* target; // button
        std::vector<std::string> options;
        const char* file;
    };
    // The window counts cards from 0 and the command line from 1, so index 2 stands beside
    // "--cards 3". With the other two choices the index stays 0.
    const Case cases[] = {
        {0, 2, "swt0", {"--cards", "all"}, "edit"},
        {0, 1, "swt0", {"--tag", "*y*"}, "edit"},
        {2, 0, "swt0", {"--cards", "3"}, "edit"},
        {0, 2, "swt1", {"--cards", "all", "--target", "browser"}, "output.html"},
        {0, 1, "swt2", {"--tag", "*y*", "--target", "printer"}, "toprint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + std::string(" ") + c.options.back());
        // Starts each case with an empty folder, so that a file left by the case before cannot
        // pass as this one's result.
        fs::remove_all(results);
        fs::create_directories(results);
        sOpened.clear();
        sPrinted.clear();
        // Tags stay on the list from one case to the next, and tagging adds to them, so they are
        // cleared first.
        DoWithTagger(list, kTagUntagAll, "");
        if (c.which == 1)
            DoWithTagger(list, kTagWildcard, "*y*");
        // The target of the last case is still remembered in the workspace, so the target button
        // is pressed even for the editor.
        ASSERT_TRUE(SelectorWinInit(list, c.index, c.which));
        Press(c.target);
        Press("okb");
        ASSERT_TRUE(WaitClosed());
        std::string path = results + c.file;
        std::string bytes = testenv::ReadFile(path);
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, CliResult(c.options, c.file));
        if (std::string(c.file) == "output.html") {
            BNode node(path.c_str());
            char type[64] = {};
            // Reads one byte less than the buffer holds; with the zeros set above, the text always
            // has an end.
            ASSERT_GT(node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type, sizeof(type) - 1), 0);
            EXPECT_STREQ(type, "text/html");
        }
        // A printed result must not be opened and an opened one must not be printed, so both
        // records are checked in each case.
        if (std::string(c.file) == "toprint") {
            EXPECT_TRUE(sOpened.empty());
            EXPECT_EQ(sPrinted, bytes);
        } else {
            EXPECT_EQ(sOpened, std::vector<std::string>{path});
            EXPECT_TRUE(sPrinted.empty());
        }
    }
}

TEST_F(Selector, MissingReportsFallBackWithAlerts)
{
    fs::remove(data + "Adressen-report");
    ASSERT_TRUE(SelectorWinInit(list, 0, 2));
    EXPECT_STREQ(SelectorWin::Current()->Title(), "-report");
    EXPECT_EQ(alerts.texts(), (std::vector<std::string>{"Refort-File - Missing\n\tLoading Default!",
                                                        "Default-Refort-Missing! :( \n"}));
    // Without a report there are no label lines, so the menu has no templates to offer. " O K "
    // must still finish and close the window.
    EXPECT_EQ(SelectorWin::Current()->ReportField()->Menu()->CountItems(), 0);
    Press("okb");
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(testenv::ReadFile(results + "edit"), ""); // an empty report, an empty result

    alerts.clear();
    testenv::WriteFile(data + "-report", "#LABEL:Default\nID0$\n");
    // With the default report in place just the first of the two alerts may come.
    ASSERT_TRUE(SelectorWinInit(list, 0, 0));
    EXPECT_STREQ(SelectorWin::Current()->Title(), "-report");
    EXPECT_EQ(alerts.texts(),
              std::vector<std::string>{"Refort-File - Missing\n\tLoading Default!"});
    Press("okb");
    ASSERT_TRUE(WaitClosed());
    // One card and no line end in the template. The brackets are missing too, because this report
    // has no section that sets a job start or end.
    EXPECT_EQ(testenv::ReadFile(results + "edit"), "Ada");
}

TEST_F(Selector, ClosingTheListClosesItWithoutRunning)
{
    ASSERT_TRUE(SelectorWinInit(list, 0, 2));
    // The pointer is kept so that the window can be asked directly after ListGoing, before its
    // close has been waited for.
    SelectorWin* w = SelectorWin::Current();
    // What the main window does before it destroys a list.
    TheWorkspace().ListGoing(list);
    // The list must be let go within the call itself, since its owner may destroy it right
    // afterwards; the window may close later.
    EXPECT_EQ(w->List(), nullptr);
    EXPECT_EQ(list->statusView, nullptr);
    ASSERT_TRUE(WaitClosed());
    EXPECT_TRUE(fs::is_empty(results));
    EXPECT_TRUE(sOpened.empty());
    // Another list's going does not touch an open selector.
    ListHead* other = ListCreate();
    ASSERT_TRUE(SelectorWinInit(list, 0, 2));
    TheWorkspace().ListGoing(other);
    EXPECT_EQ(SelectorWin::Current()->List(), list);
    ListDelAll(other);
}

TEST_F(Selector, AResultThatCannotBeWrittenIsShown)
{
    // The results folder is a plain file: no result can be made in it.
    fs::remove_all(results);
    // The name is built without the ending slash of results, because a plain file is to be made
    // here.
    testenv::WriteFile(std::string(path2app) + "_RESULTS", "not a folder");
    ASSERT_TRUE(SelectorWinInit(list, 0, 2));
    Press("okb");
    ASSERT_TRUE(WaitClosed());
    ASSERT_EQ(alerts.texts().size(), 1u);
    // The alert has to carry both what failed and the system's reason for it.
    EXPECT_NE(alerts.texts()[0].find("not created"), std::string::npos) << alerts.texts()[0];
    EXPECT_NE(alerts.texts()[0].find("Not a directory"), std::string::npos);
    EXPECT_TRUE(sOpened.empty());
    // Removed so that the next SetUp can make a folder of this name.
    fs::remove(std::string(path2app) + "_RESULTS");
}

namespace {
// What reached the screen while a job ran: drawings of the status bar, and
// of the info line while it showed a percentage.
struct ScreenWatch
{
    // All members are static because the screen hook is a plain function without an object. They
    // keep their values between rounds, so the test sets them back before each job.
    static inline const BView* bar = nullptr;
    static inline const InfoLine* info = nullptr;
    static inline int barPushes = 0;
    static inline int percentPushes = 0;
    static inline std::set<std::string> states; // bar values and percentages seen
    static inline float windowHeight = -1;
    static inline bool panelHidden = false;
    // Called with each view that is drawn to the screen, and returns early for those not watched.
    // An info line without "%" is passed over as well, so its other texts do not count as
    // progress.
    static void Hook(const BView* view)
    {
        if (view == bar) {
            barPushes++;
            // A set holds equal values once, so its size tells how many different steps were seen,
            // while the counters tell how often something was drawn.
            states.insert(std::to_string(static_cast<const BStatusBar*>(bar)->CurrentValue()));
        } else if (view == info && strchr(info->Text(), '%') != nullptr) {
            percentPushes++;
            states.insert(info->Text());
        } else {
            return;
        }
        // Taken at each watched drawing, so after the job they hold the window's state at the last
        // progress step, though the window itself is gone.
        windowHeight = view->Window()->Bounds().Height();
        panelHidden = view->Window()->FindView("SelVO")->IsHidden();
    }
};
} // namespace

TEST_F(Selector, ProgressReachesTheScreenWhileTheJobRuns)
{
    // A long list of its own, because six cards could not show the 20 different steps asked for
    // below.
    ListHead* big = ListCreate();
    ASSERT_EQ(InitNewList(big, "Adressen"), 1);
    for (int i = 0; i < 5000; i++)
        ListInputC(big, ("card" + std::to_string(i) + "\x02town\x02").c_str());
    // Done after the last card has been added, so that the index covers them all.
    ListBuildIndex(big);
    for (bool bar : {true, false}) {
        SCOPED_TRACE(bar ? "status bar" : "percentage");
        sOpened.clear();
        ASSERT_TRUE(SelectorWinInit(big, 0, 2));
        SelectorWin* w = SelectorWin::Current();
        if (!bar) // a click on the box switches the bar off
            testinput::Click(w->Info(), BPoint(8, 6));
        testinput::Settle(w);
        // The views belong to this round's window, so the addresses have to be fetched again for
        // each new selector.
        ScreenWatch::bar = w->Info()->GetSBarAdr();
        ScreenWatch::info = w->Info();
        ScreenWatch::barPushes = ScreenWatch::percentPushes = 0;
        ScreenWatch::states.clear();
        ScreenWatch::windowHeight = -1;
        // Set after the window has settled, so that drawings from its opening are not counted.
        BView::SetScreenHook(&ScreenWatch::Hook);
        DiagCapture diagnostics;
        Press("okb");
        w->PostMessage(kMsgSelOk); // pressed again while the job runs: one job only
        bool closed = WaitClosed();
        std::string said = diagnostics.Take();
        // Taken away before the assertion, which leaves the test when it fails; the hook would
        // otherwise stay on for later tests.
        BView::SetScreenHook(nullptr);
        ASSERT_TRUE(closed);
        // The bar (about 50 steps) or the percentage (25 steps of 4 %) is
        // drawn to the screen as the job goes, inside the 13-pixel strip the
        // window has become; not once a card.
        EXPECT_GE(ScreenWatch::states.size(), 20u);
        EXPECT_LE(ScreenWatch::states.size(), 60u);
        // One drawing for each card would make about 5000, so this limit shows that drawings are
        // held back.
        EXPECT_LT(ScreenWatch::barPushes + ScreenWatch::percentPushes, 1000);
        // The kind of progress that is switched off in this round must not be drawn at all.
        EXPECT_EQ(bar ? ScreenWatch::percentPushes : ScreenWatch::barPushes, 0);
        EXPECT_EQ(ScreenWatch::windowHeight, 13);
        EXPECT_TRUE(ScreenWatch::panelHidden);
        std::string result = testenv::ReadFile(results + "edit");
        EXPECT_EQ(result.substr(0, 5), "[1;2;");
        // Built from the list's own count. With 5000 cards it is "5000;]", so the last 6
        // characters of the result are compared, which shows that the job ran to the end.
        std::string last = std::to_string(big->anzahl) + ";]";
        EXPECT_EQ(result.substr(result.size() - last.size()), last);
        EXPECT_EQ(sOpened.size(), 1u);
        size_t first = said.find("Saved and Open..");
        EXPECT_NE(first, std::string::npos);
        // The search goes on one character behind the first find, so a second finished job would
        // be noticed.
        EXPECT_EQ(said.find("Saved and Open..", first + 1), std::string::npos);
    }
    ListDelAll(big);
}

// From the main window: "Out-Win" and the table page's "Out" choose the
// tagged cards when there are any; closing the list closes the selector.
TEST_F(Selector, OpenedFromTheMainWindow)
{
    VyDbWindow* window = new VyDbWindow(BRect(50, 50, 700, 420));
    window->Show();
    // The window loads the file into a list of its own, so the workspace's list is not the
    // fixture's list.
    window->Load_Dravo(BPath((data + "Adressen").c_str()));
    testinput::Settle(window);
    ASSERT_NE(TheWorkspace().liste(), nullptr);

    window->PostMessage(kMsgOutWin);
    // The main window has to handle the command before a selector exists; after that the selector
    // has messages of its own to settle.
    testinput::Settle(window);
    ASSERT_TRUE(SelectorWin::IsOpen());
    testinput::Settle(SelectorWin::Current());
    EXPECT_EQ(TheWorkspace().selector.selWhich, 2);
    EXPECT_STREQ(SelectorWin::Current()->Info()->Text(), "'6' (All)");
    EXPECT_STREQ(window->InfoLineView()->Text(), "--");
    EXPECT_EQ(SelectorWin::Current()->List(), TheWorkspace().liste());
    Press("abb");
    ASSERT_TRUE(WaitClosed());

    DoWithTagger(TheWorkspace().liste(), kTagWildcard, "*y*");
    // Found by its label, because the buttons of the table page share a name.
    testinput::Click(FindButton(window->TopView(), "Out"), BPoint(5, 5));
    testinput::Settle(window);
    ASSERT_TRUE(SelectorWin::IsOpen());
    testinput::Settle(SelectorWin::Current());
    EXPECT_EQ(TheWorkspace().selector.selWhich, 1);
    EXPECT_STREQ(SelectorWin::Current()->Info()->Text(), "'2' Stk.");

    // Closing the list in the main window: the selector lets go and closes
    // without running.
    window->PostMessage(kMsgClose);
    testinput::Settle(window);
    EXPECT_EQ(TheWorkspace().liste(), nullptr);
    ASSERT_TRUE(WaitClosed());
    EXPECT_TRUE(fs::is_empty(results));
    EXPECT_TRUE(sOpened.empty());
    // Quit has to be called with the window locked.
    if (window->Lock())
        window->Quit();
}

TEST_F(Selector, TheSettingsPictureLiesUnderThePanel)
{
    // A picture of one colour, written by a view.
    std::string picture = testenv::MakeTempDir("picture") + "/back.png";
    {
        BWindow* painter = new BWindow(BRect(0, 0, 20, 20), "p", B_TITLED_WINDOW, 0);
        BView* view = new BView(BRect(0, 0, 7, 7), "v", B_FOLLOW_NONE, B_WILL_DRAW);
        view->SetViewColor(200, 30, 30);
        painter->AddChild(view);
        painter->Show();
        view->Invalidate();
        testinput::Settle(painter);
        ASSERT_TRUE(view->WriteImage(picture.c_str(), false));
        if (painter->Lock())
            painter->Quit();
    }
    // The settings are shared by all tests in the program, so the old path is kept and put back at
    // the end. The buffer has the setting's own size, so the path fits whole.
    char kept[sizeof(TheSettings().Getsetbackimage)];
    BoundedCopy(kept, TheSettings().Getsetbackimage);
    // Set before the selector is opened, so that the window finds the picture when it is built.
    BoundedCopy(TheSettings().Getsetbackimage, picture.c_str());
    ASSERT_TRUE(SelectorWinInit(list, 0, 2));
    BView* panel = SelectorWin::Current()->FindView("SelVO");
    testinput::Settle(SelectorWin::Current());
    // The picture is one plain colour, so the expected value does not depend on how it is placed
    // or repeated. The point must lie where no button covers the panel.
    rgb_color c = panel->PixelAt(170, 30); // between the button groups
    EXPECT_EQ(c.red, 200);
    EXPECT_EQ(c.green, 30);
    EXPECT_EQ(c.blue, 30);
    BoundedCopy(TheSettings().Getsetbackimage, kept);
}
