// The "Formular" page in the real main window: loading the list's report
// with its fall-backs, the help menu inserting at the cursor, reloading, and
// saving with the head and end rules, the type, and the old report kept
// whole when the save fails.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "app/Workspace.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/TabView.h"
#include "platform/interface/TestInput.h"
#include "platform/interface/TextView.h"
#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "platform/storage/Path.h"
#include "report/VyVarRam.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/TestEnv.h"
#include "ui/MessageCodes.h"
#include "ui/controls/VyButA.h"
#include "ui/main/VyDbWindow.h"
#include "ui/report/FormBView.h"
#include "ui/shell/ProgramSetup.h"

namespace fs = std::filesystem;

namespace {

const char kReport[] = "# Adressen-report ! \n"
                       "#LABEL:Short\n"
                       "ID0$ CR$\n"
                       "\n"
                       "# -----------\n"
                       "# EndOfReport";
const char kHead[] = "# Adressen-report ! \n";
const char kEnd[] = "\n# -----------\n# EndOfReport";

std::string TypeOf(const std::string& path)
{
    BNode node(path.c_str());
    BNodeInfo info(&node);
    char type[256] = {};
    if (info.GetType(type) != B_OK)
        return "";
    return type;
}

std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class FormB : public testing::Test
{
  protected:
    void SetUp() override
    {
        GetPath2APP();
        CheckNeededFolders();
        data = std::string(path2app) + "_DATA/";
        for (const char* name : {"Adressen-report", "Adressen-reports", "-report"})
            fs::remove(data + name);
        testenv::WriteFile(data + "Adressen", "\x01"
                                              "Ada\x02Rome\x02\x01"
                                              "Bob\x02Oslo\x02");
        report = data + "Adressen-report";
        window = new VyDbWindow(BRect(50, 50, 700, 420));
        window->Show();
        testinput::Settle(window);
        page = dynamic_cast<FormBView*>(window->FindView("form_b"));
        ASSERT_NE(page, nullptr);
        text = page->TextView();
    }
    void TearDown() override
    {
        while (TheWorkspace().liste() != nullptr) {
            window->PostMessage(kMsgClose);
            testinput::Settle(window);
        }
        if (window->Lock())
            window->Quit();
    }
    void Load()
    {
        window->Load_Dravo(BPath((data + "Adressen").c_str()));
        testinput::Settle(window);
    }
    void Press(const char* name)
    {
        testinput::Click(window->FindView(name), BPoint(5, 5));
        testinput::Settle(window);
    }
    // Chooses submenu › item of the help menu with the keyboard, as a user
    // would after clicking the field.
    void Help(int submenu, int item)
    {
        testinput::AnswerNextPopUp(submenu);
        testinput::AnswerNextPopUp(item);
        testinput::Click(page->HelpField(), BPoint(50, 10));
        testinput::Settle(window);
    }

    std::string data, report;
    VyDbWindow* window = nullptr;
    FormBView* page = nullptr;
    BTextView* text = nullptr;
    testenv::AlertRecorder alerts;
};

} // namespace

TEST_F(FormB, IsTheThirdTabWithTheWindowsStore)
{
    ASSERT_NE(TheWorkspace().vvr(), nullptr);
    EXPECT_STREQ(TheWorkspace().vvr()->Name(), "GUI_eins");
    EXPECT_EQ(TheWorkspace().vvr()->Capacity(), 5120u);
    BTabView* tabs = window->TabView();
    ASSERT_GE(tabs->CountTabs(), 3);
    EXPECT_STREQ(tabs->TabAt(2)->Label(), "Formular");
    EXPECT_EQ(tabs->FocusTab(), 2);
    EXPECT_STREQ(text->Text(), "No List..\n");

    // Without a list both buttons only say so.
    Press("rr1");
    Press("rr2");
    EXPECT_EQ(alerts.texts(), (std::vector<std::string>{"No List Loaded !", "No List Loaded !"}));
    EXPECT_FALSE(fs::exists(report));
}

TEST_F(FormB, ALoadedListShowsItsReportAndClosingShowsNoList)
{
    testenv::WriteFile(report, kReport);
    Load();
    EXPECT_STREQ(text->Text(), kReport);
    EXPECT_EQ(page->ReportPath(), report);
    EXPECT_TRUE(alerts.texts().empty());

    // Reload discards the edits.
    text->SetText("edited");
    Press("rr1");
    EXPECT_STREQ(text->Text(), kReport);

    window->PostMessage(kMsgClose);
    testinput::Settle(window);
    EXPECT_EQ(TheWorkspace().liste(), nullptr);
    EXPECT_STREQ(text->Text(), "No List..");
}

TEST_F(FormB, OlderNameAndDefaultReportWithTheirAlerts)
{
    testenv::WriteFile(data + "Adressen-reports", "old\n");
    Load();
    EXPECT_STREQ(text->Text(), "old\n");
    EXPECT_EQ(alerts.texts(), std::vector<std::string>{"Looking for old Report !"});

    alerts.clear();
    fs::remove(data + "Adressen-reports");
    text->SetText("kept");
    Press("rr1");
    EXPECT_STREQ(text->Text(), "kept"); // nothing to load: the text stays
    EXPECT_EQ(alerts.texts(), (std::vector<std::string>{"Looking for old Report !",
                                                        "Refort-File - Missing\n\tLoading Default!",
                                                        "Default-Refort-Missing! :( \n"}));

    // The default report saved for Adressen becomes Adressen's own report,
    // its head before the default's own; the default stays as it was.
    const std::string byDefault = "# -report ! \n#LABEL:Any\nID1$\n\n# -----------\n# EndOfReport";
    testenv::WriteFile(data + "-report", byDefault);
    alerts.clear();
    Press("rr1");
    EXPECT_EQ(text->Text(), byDefault);
    Press("rr2");
    EXPECT_EQ(testenv::ReadFile(report), kHead + byDefault);
    EXPECT_EQ(testenv::ReadFile(data + "-report"), byDefault);
    EXPECT_EQ(TypeOf(report), "text/x-dv_report");
}

TEST_F(FormB, HelpMenuInsertsAtTheCursor)
{
    testenv::WriteFile(report, "ab");
    Load();
    text->Select(1, 1);
    Help(1, 2); // Functions > MID$(
    EXPECT_STREQ(text->Text(), "aMID$(b");
    Help(2, 0); // Nummerics > );
    EXPECT_STREQ(text->Text(), "aMID$();b");
    Help(0, 8); // Variables > ID0$
    Help(3, 1); // Target Typ > HTML
    EXPECT_STREQ(text->Text(), "aMID$();ID0$HTMLb");
    EXPECT_EQ(page->HelpField()->Menu()->CountItems(), 4);
    EXPECT_STREQ(page->HelpField()->ButtonText(), "Possible Help  ");
}

TEST_F(FormB, SavingAddsOnlyTheMissingHeadAndEnd)
{
    testenv::WriteFile(report, kReport);
    Load();
    struct Case
    {
        std::string text, saved;
    };
    const std::string body = "#LABEL:X\nID0$\n";
    const Case cases[] = {
        {kReport, kReport},
        {body, kHead + body + kEnd},
        {kHead + body, kHead + body + kEnd},
        {body + kEnd, kHead + body + kEnd},
        {"", std::string(kHead) + kEnd},
        // the marker with line ends and blanks after it is there
        {kHead + body + kEnd + "\n", kHead + body + kEnd + "\n"},
        {kHead + body + kEnd + " \r\n\n\t", kHead + body + kEnd + " \r\n\n\t"},
    };
    for (const Case& c : cases) {
        text->SetText(c.text.c_str());
        Press("rr2");
        EXPECT_EQ(testenv::ReadFile(report), c.saved) << c.text;
        // reloaded and saved again: the same bytes
        Press("rr1");
        EXPECT_EQ(text->Text(), c.saved);
        Press("rr2");
        EXPECT_EQ(testenv::ReadFile(report), c.saved) << c.text;
    }
    EXPECT_TRUE(alerts.texts().empty());
    EXPECT_EQ(TypeOf(report), "text/x-dv_report");
}

TEST_F(FormB, AFailedSaveKeepsTheOldReportAndSaysWhy)
{
    testenv::WriteFile(report, kReport);
    {
        BNode node(report.c_str());
        ASSERT_EQ(node.WriteAttr("note", B_STRING_TYPE, 0, "mine", 5), 5);
    }
    Load();
    text->SetText(std::string(70000, 'x').c_str());

    // Files may not grow beyond 4 KiB while the report is saved: the
    // write of the new report fails as on a full disk.
    std::set<std::string> before = Names(data);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    Press("rr2");
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(testenv::ReadFile(report), kReport);
    ASSERT_EQ(alerts.texts().size(), 1u);
    EXPECT_NE(alerts.texts()[0].find("Report not saved"), std::string::npos);
    EXPECT_NE(alerts.texts()[0].find("File too large"), std::string::npos) << alerts.texts()[0];
    EXPECT_EQ(Names(data), before); // nothing left beside it

    // A save that works keeps the old report's attributes.
    alerts.clear();
    text->SetText(kReport);
    Press("rr2");
    EXPECT_TRUE(alerts.texts().empty());
    BNode node(report.c_str());
    char note[8] = {};
    EXPECT_EQ(node.ReadAttr("note", B_STRING_TYPE, 0, note, sizeof(note)), 5);
    EXPECT_STREQ(note, "mine");
    EXPECT_EQ(TypeOf(report), "text/x-dv_report");
}
