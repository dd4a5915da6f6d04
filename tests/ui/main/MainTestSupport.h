#pragma once
// What the main window tests share: a shown main window in the test's
// program folder, data files to load, and the window's views.

#include <gtest/gtest.h>

#include <string>
#include <sys/xattr.h>

#include "app/Settings.h"
#include "app/Workspace.h"
#include "platform/app/Message.h"
#include "platform/interface/ListView.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/TestInput.h"
#include "platform/storage/Entry.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/TestEnv.h"
#include "ui/MessageCodes.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/InfoLine.h"
#include "ui/main/VyDbWindow.h"
#include "ui/shell/ProgramSetup.h"

namespace maintest {

// A data file of the given cards (each a text of fields ended by 0x02).
inline std::string DataFile(const std::string& folder, const std::string& name,
                            const std::vector<std::string>& cards)
{
    std::string bytes;
    for (const std::string& card : cards)
        bytes += "\x01" + card;
    std::string path = folder + "/" + name;
    testenv::WriteFile(path, bytes);
    setxattr(path.c_str(), "user.mime_type", "text/x-dv_data", 14, 0);
    return path;
}

// n cards "vN\x02Name N\x02".
inline std::vector<std::string> Cards(int n, const char* first = "v")
{
    std::vector<std::string> cards;
    for (int i = 0; i < n; i++)
        cards.push_back(std::string(first) + std::to_string(i) + "\x02Name " + std::to_string(i) +
                        "\x02");
    return cards;
}

// Where a list of this name is saved.
inline std::string DataPath(const std::string& name)
{
    return std::string(ProgramFolder()) + "_DATA/" + name;
}

struct MainWindowTest : public ::testing::Test
{
    VyDbWindow* window = nullptr;
    testenv::AlertRecorder alerts;
    std::string home;

    void SetUp() override
    {
        ShowNoticesAsAlerts();
        CheckNeededFolders();
        GetPath2APP();
        TheSettings().Getsetbackcolor = {39, 139, 139, 255};
        TheSettings().Getsetbackimage[0] = 0;
        home = testenv::MakeTempDir("home");
        window = new VyDbWindow(BRect(100, 100, 650, 320));
        window->Show();
        Settle();
        alerts.clear();
    }
    void TearDown() override
    {
        if (BLooper::IsAlive(window) && window->Lock())
            window->Quit();
        TheWorkspace().SetCurrent(nullptr);
    }

    void Settle() { testinput::Settle(window); }
    void Post(uint32 what)
    {
        window->PostMessage(what);
        Settle();
    }
    void Post(BMessage* message)
    {
        window->PostMessage(message);
        Settle();
    }
    void Open(const std::string& path)
    {
        BMessage open(kMsgOpenFile);
        entry_ref ref(path.c_str());
        open.AddRef("refs", &ref);
        Post(&open);
    }
    // The alerts that hold the text (other pages may show their own).
    std::vector<std::string> AlertsWith(const char* text) const
    {
        std::vector<std::string> found;
        for (const std::string& alert : alerts.texts())
            if (alert.find(text) != std::string::npos)
                found.push_back(alert);
        return found;
    }
    std::string Info() const { return window->InfoLineView()->Text(); }
    BListView* Lists() const { return window->ListView(); }
    BMenuItem* Item(uint32 command) const
    {
        auto* bar = dynamic_cast<BMenuBar*>(window->FindView("main menu"));
        return bar != nullptr ? bar->FindItem(command) : nullptr;
    }
    // Chooses a menu item as the user does.
    void Choose(uint32 command)
    {
        BMenuItem* item = Item(command);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->IsEnabled());
        item->Invoke();
        Settle();
    }
};

} // namespace maintest
