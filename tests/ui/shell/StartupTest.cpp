// The application object: the main window's first frame and limits, files
// handed over while it runs (without holding up the program), and the
// orderly end, in which the window agrees first.

#include <sys/stat.h>

#include "app/Workspace.h"
#include "platform/storage/Node.h"
#include "platform/support/FileIO.h"
#include "tests/ui/main/MainTestSupport.h"
#include "ui/shell/VyDbApplication.h"

using namespace maintest;

namespace {

// The settings live on the program file: this test program.
void ForgetSettings()
{
    BNode node(ExecutablePath().c_str());
    // Attributes stay on the file after a test ends, so a frame or colour saved by an earlier test
    // would otherwise be there for the next start.
    for (const char* name : {"dv_rect", "dv_color", "dv_image"})
        node.RemoveAttr(name);
    // The settings in memory are shared by the tests of this process and need their own reset.
    // Position 100, 100 with size 550 x 220 is the frame (100, 100, 650, 320) that the first test
    // expects.
    TheSettings().GetsetWIN_X = 100;
    TheSettings().GetsetWIN_Y = 100;
    TheSettings().GetsetWIN_W = 550;
    TheSettings().GetsetWIN_H = 220;
    TheSettings().Getsetbackcolor = {39, 139, 139, 255};
}

// Each test gets a fresh application with reset settings. Messages are posted to it and then
// served from the test itself through ServeUntil(), so a test has to wait for an effect before
// checking it.
struct StartupTest : public ::testing::Test
{
    VyDbApplication* app = nullptr;
    VyDbWindow* window = nullptr;
    testenv::AlertRecorder alerts;
    std::string home;

    void SetUp() override
    {
        // Has to come before the application is made, since the window takes its first frame from
        // the settings.
        ForgetSettings();
        home = testenv::MakeTempDir("home");
        const char* argv[] = {"dravo", nullptr};
        app = new VyDbApplication(1, argv, B_APP_MULTIPLE_LAUNCH);
        window = dynamic_cast<VyDbWindow*>(app->MainWindow());
        ASSERT_NE(window, nullptr);
        // The application's queue is served without entering its own loop.
        app->BLooper::Run();
        testinput::Settle(window);
    }
    void TearDown() override
    {
        delete app;
        // The current list belongs to the process-wide workspace, so it is cleared here lest the
        // next test start with it.
        TheWorkspace().SetCurrent(nullptr);
    }
    // The timeout is in microseconds, five seconds by default; the result tells whether the
    // condition came true in time.
    bool ServeUntil(const std::function<bool()>& done, bigtime_t timeout = 5000000)
    {
        return process_messages_until(done, timeout);
    }
    void HandOver(const std::string& path)
    {
        BMessage refs(B_REFS_RECEIVED);
        entry_ref ref(path.c_str());
        refs.AddRef("refs", &ref);
        app->PostMessage(&refs);
    }
};

} // namespace

TEST_F(StartupTest, TheWindowStartsAtTheBuiltInFrameWithinItsLimits)
{
    EXPECT_EQ(window->Frame(), BRect(100, 100, 650, 320));
    EXPECT_FALSE(window->IsHidden());
    float minW, maxW, minH, maxH;
    window->GetSizeLimits(&minW, &maxW, &minH, &maxH);
    EXPECT_EQ(minW, 550);
    EXPECT_EQ(maxW, 780);
    EXPECT_EQ(minH, 220);
    EXPECT_EQ(maxH, 420);
    // Both sizes lie above the limits, so 900 x 600 must end as 780 x 420.
    window->ResizeTo(900, 600);
    EXPECT_EQ(window->Bounds().Width(), 780);
    EXPECT_EQ(window->Bounds().Height(), 420);
    EXPECT_EQ(window->InfoLineView()->Text(), std::string(" ready "));
}

TEST_F(StartupTest, HandedOverFilesLoadLaterWithoutHoldingUpTheProgram)
{
    std::vector<std::string> files;
    for (int i = 0; i < 10; i++)
        files.push_back(DataFile(home, "Liste" + std::to_string(i), Cards(2)));
    std::string plain = home + "/notes.txt";
    testenv::WriteFile(plain, "text\n");
    // The length 10 is that of "text/plain" without its terminating zero.
    setxattr(plain.c_str(), "user.mime_type", "text/plain", 10, 0);
    for (const std::string& file : files)
        HandOver(file);
    HandOver(plain);
    // All eleven are taken at once; none is read before its moment.
    EXPECT_TRUE(ServeUntil([this] { return app->CountQueuedMessages() == 0; }, 1000000));
    // With the queue empty and the list still empty, the messages were taken without loading their
    // files on the spot.
    EXPECT_EQ(window->ListView()->CountItems(), 0);
    EXPECT_TRUE(ServeUntil([this] { return window->ListView()->CountItems() == 10; }));
    // The text file was handed over last, so the tenth list may appear before it is dealt with.
    // Serving on for a while gives a wrong eleventh entry time to show.
    process_pending_messages(100000);
    EXPECT_EQ(window->ListView()->CountItems(), 10);
    EXPECT_EQ(window->FindLoaded("notes.txt"), nullptr);
}

TEST_F(StartupTest, QuitSavesListsAndSettingsOnceTheWindowAgrees)
{
    std::string path = DataFile(home, "Ende", Cards(3));
    HandOver(path);
    ASSERT_TRUE(ServeUntil([this] { return window->ListView()->CountItems() == 1; }));
    // Only the mark is set and no card is changed; that is why the saved file can be compared byte
    // for byte with its source.
    TheWorkspace().liste()->ismodify = 1;
    // Position and colour differ from the values of ForgetSettings(), so defaults can't pass for
    // saved ones.
    window->MoveTo(120, 130);
    const rgb_color dropped = {20, 200, 90, 255};
    testinput::DropColor(window, BPoint(30, 60), dropped);
    testinput::Settle(window);
    app->PostMessage(B_QUIT_REQUESTED);
    ASSERT_TRUE(ServeUntil([this] { return !BLooper::IsAlive(window); }));
    ServeUntil([this] { return app->IsQuitting(); });
    EXPECT_TRUE(app->IsQuitting());
    EXPECT_EQ(testenv::ReadFile(DataPath("Ende")), testenv::ReadFile(path));
    // The next start reads the frame back.
    TheSettings().GetsetWIN_X = TheSettings().GetsetWIN_Y = 0;
    // The values in memory are wiped first, so what is checked below can only come from
    // Getsettings().
    TheSettings().Getsetbackcolor = {0, 0, 0, 0};
    ASSERT_TRUE(Getsettings());
    EXPECT_EQ(TheSettings().GetsetWIN_X, 120);
    EXPECT_EQ(TheSettings().GetsetWIN_Y, 130);
    EXPECT_TRUE(TheSettings().Getsetbackcolor == dropped);
}

TEST_F(StartupTest, QuitWaitsWhileTheWindowCannotSaveAList)
{
    std::string path = DataFile(home, "Klemmt", Cards(3));
    HandOver(path);
    ASSERT_TRUE(ServeUntil([this] { return window->ListView()->CountItems() == 1; }));
    TheWorkspace().liste()->ismodify = 1;
    // A folder under the list's file name blocks the save, even for a user whom permission bits
    // would not stop.
    mkdir(DataPath("Klemmt").c_str(), 0755);
    window->MoveTo(140, 150);
    testinput::Settle(window);
    // Drops earlier alerts, so the count of one below covers the quit alone.
    alerts.clear();
    app->PostMessage(B_QUIT_REQUESTED);
    ServeUntil([this] { return !alerts.texts().empty(); });
    // Serving goes on after the alert, so that a quit carried out regardless, or a second alert,
    // would have time to appear.
    process_pending_messages(200000);
    EXPECT_TRUE(BLooper::IsAlive(window));
    EXPECT_FALSE(app->IsQuitting());
    // Asserted because the next line reads element 0.
    ASSERT_EQ(alerts.texts().size(), 1u);
    EXPECT_NE(alerts.texts()[0].find("'Klemmt'"), std::string::npos);
    // The list keeps its mark after the failed save, so its changes still count as unsaved.
    EXPECT_TRUE(TheWorkspace().liste()->ismodify);
    // The settings were written all the same.
    TheSettings().GetsetWIN_X = 0;
    ASSERT_TRUE(Getsettings());
    EXPECT_EQ(TheSettings().GetsetWIN_X, 140);
    // Frees the name again, so the folder doesn't block a later save of a list called "Klemmt".
    rmdir(DataPath("Klemmt").c_str());
}
