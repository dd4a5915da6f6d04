#include "platform/interface/Window.h"

#include "platform/app/Message.h"

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
    : BLooper(title), fTitle(title ? title : ""), fFrame(frame), fType(type), fFlags(flags),
      fWorkspaces(workspace)
{
}

BWindow::~BWindow() = default;

void BWindow::SetTitle(const char* title)
{
    fTitle = title ? title : "";
    SetName(fTitle.c_str());
}

void BWindow::Show()
{
    // The first Show starts the window's loop; the messages posted while it
    // was being built are served from now on.
    if (!IsRunning())
        Run();
    fHidden = false;
}

void BWindow::Hide()
{
    fHidden = true;
}

BRect BWindow::Bounds() const
{
    return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void BWindow::Quit()
{
    fHidden = true;
    BLooper::Quit();
}

bool BWindow::QuitRequested()
{
    return true;
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    BLooper::DispatchMessage(message, handler);
}

void BWindow::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}
