#pragma once
// A window. For now a looper with a title, a frame and the window's kind;
// its widget comes with the visual kit.
//
// Like every looper it is served on the UI thread. The first Show() starts
// serving its queue (Run); messages posted before wait. Quit() deletes it.

#include <string>

#include "platform/app/Looper.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Rect.h"

class BWindow : public BLooper
{
  public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    virtual ~BWindow();

    const char* Title() const { return fTitle.c_str(); }
    void SetTitle(const char* title);

    // The first Show starts the window's loop. Show and Hide do not nest.
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const { return fHidden; }

    // The content rectangle on screen; Bounds is the same at 0, 0.
    BRect Frame() const { return fFrame; }
    BRect Bounds() const;

    window_type Type() const { return fType; }
    void SetType(window_type type) { fType = type; }
    uint32 Flags() const { return fFlags; }
    void SetFlags(uint32 flags) { fFlags = flags; }
    uint32 Workspaces() const { return fWorkspaces; }

    void Quit() override;
    bool QuitRequested() override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;
    void MessageReceived(BMessage* message) override;

  private:
    std::string fTitle;
    BRect fFrame;
    window_type fType;
    uint32 fFlags;
    uint32 fWorkspaces;
    bool fHidden = true;
};
