// A window at the application's quit, in a program of its own, as it runs
// the one BApplication.

#include <atomic>
#include <gtest/gtest.h>

#include "platform/app/Application.h"
#include "platform/interface/Window.h"

namespace {

// A window that still has work queued when the application quits.
class LateWindow : public BWindow
{
  public:
    LateWindow(std::atomic<int>* served, std::atomic<bool>* deleted)
        : BWindow(BRect(0, 0, 10, 10), "late", B_TITLED_WINDOW, 0), fServed(served),
          fDeleted(deleted)
    {
    }
    ~LateWindow() override { *fDeleted = true; }
    void MessageReceived(BMessage*) override { (*fServed)++; }
    bool QuitRequested() override
    {
        (*fServed) += 100;
        return true;
    }

  private:
    std::atomic<int>* fServed;
    std::atomic<bool>* fDeleted;
};

} // namespace

TEST(Window, TheApplicationsQuitServesWhatItStillHasAndQuitsIt)
{
    const char* const args[] = {"prog"};
    BApplication app("application/x-vnd.DravoTest-WindowQuit", 1, args, B_APP_MULTIPLE_LAUNCH);
    std::atomic<int> served{0};
    std::atomic<bool> deleted{false};
    auto* window = new LateWindow(&served, &deleted);
    window->Show();
    // The application's quit comes first; the window's message behind it
    // is still served, then the window is asked to quit and deleted.
    app.PostMessage(B_QUIT_REQUESTED);
    window->PostMessage('save');
    app.Run();
    EXPECT_EQ(served, 101);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(BLooper::IsAlive(window));
    EXPECT_EQ(app.PostMessage('late'), B_BAD_VALUE);
}
