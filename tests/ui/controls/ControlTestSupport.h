#pragma once
// What the control tests share: a window that records the messages it
// gets, a folder for the pictures of every control, and colour helpers.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/Message.h"
#include "platform/interface/TestInput.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"

namespace controltest {

class RecordingWindow : public BWindow
{
  public:
    explicit RecordingWindow(BRect frame = BRect(100, 100, 400, 300))
        : BWindow(frame, "controls", B_TITLED_WINDOW, 0)
    {
    }
    void MessageReceived(BMessage* message) override { messages.push_back(*message); }
    std::vector<BMessage> messages;
};

// A shown window, quit (and so deleted) at the end.
struct WindowHolder
{
    RecordingWindow* window;
    explicit WindowHolder(BRect frame = BRect(100, 100, 400, 300))
        : window(new RecordingWindow(frame))
    {
        window->Show();
    }
    ~WindowHolder()
    {
        if (window->Lock())
            window->Quit();
    }
    RecordingWindow* operator->() const { return window; }
};

// The build folder's picture folder: <build>/control-pictures.
inline std::string PictureDir()
{
    namespace fs = std::filesystem;
    const char* root = getenv("DRAVO_TEST_ROOT");
    fs::path dir = root && *root ? fs::path(root).parent_path().parent_path() / "control-pictures"
                                 : fs::temp_directory_path() / "control-pictures";
    fs::create_directories(dir);
    return dir.string();
}

inline void Picture(const BView* view, const std::string& name)
{
    view->WriteImage((PictureDir() + "/" + name + ".png").c_str(), true);
}

inline std::string Str(rgb_color c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) +
           "," + std::to_string(c.alpha);
}

// Columns and rows holding text ink (dark pixels) inside a rectangle.
struct Ink
{
    int left = 10000, right = -1, top = 10000, bottom = -1;
    bool Any() const { return right >= 0; }
};
inline Ink FindInk(const BView* view, BRect area, int threshold = 110)
{
    Ink ink;
    for (int y = int(area.top); y <= int(area.bottom); y++)
        for (int x = int(area.left); x <= int(area.right); x++) {
            rgb_color c = view->PixelAt(float(x), float(y));
            if (c.red < threshold && c.green < threshold && c.blue < threshold) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    return ink;
}

} // namespace controltest
