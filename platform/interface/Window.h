#pragma once
// A window: a looper with a Qt widget and a tree of views.
//
// Like every looper it is served on the UI thread. The first Show() starts
// serving its queue (Run); messages posted before wait. Quit() deletes it.
// The frame is the content rectangle on screen (decorations lie outside);
// Bounds is the same at 0, 0, and Width()/Height() are one less than the
// pixel counts, as for every rectangle. Input reaches the views as messages
// through the window's queue.

#include <string>

#include "platform/app/Looper.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/support/Rect.h"

class BView;
class WindowWidget;

class BWindow : public BLooper
{
  public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    virtual ~BWindow();

    const char* Title() const { return fTitle.c_str(); }
    void SetTitle(const char* title);
    // A title that is data (a list's or a file's name) is shown as it is:
    // a list named like one of the system's texts keeps its name.
    void SetTitleAsIs(const char* title);

    // The first Show starts the window's loop. Show and Hide do not nest.
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const { return fHidden; }

    BRect Frame() const { return fFrame; }
    BRect Bounds() const;
    void MoveTo(BPoint where);
    void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
    void MoveBy(float dx, float dy);
    // Clamped to the size limits; the views follow their resizing modes.
    void ResizeTo(float width, float height);
    void ResizeBy(float dw, float dh);
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
    void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;

    window_type Type() const { return fType; }
    void SetType(window_type type);
    window_look Look() const { return fLook; }
    void SetLook(window_look look);
    window_feel Feel() const { return fFeel; }
    void SetFeel(window_feel feel);
    uint32 Flags() const { return fFlags; }
    void SetFlags(uint32 flags);
    uint32 Workspaces() const { return fWorkspaces; }

    // The view tree.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;
    BView* CurrentFocus() const;
    BPoint ConvertToScreen(BPoint point) const;
    BPoint ConvertFromScreen(BPoint point) const;

    // A key of the window that posts a copy of message (owned by the window)
    // to it: key typed with Ctrl (the Command key), B_SHIFT_KEY in modifiers
    // adds Shift. Beside the menus' shortcuts, for keys the desktop expects.
    void AddShortcut(uint32 key, uint32 modifiers, BMessage* message);
    // The same for the function key F<number>, pressed alone.
    void AddFunctionKey(int number, BMessage* message);

    // Draws what is pending and puts it on the screen now.
    void UpdateIfNeeded();
    void Sync();
    void Flush();
    bool IsActive() const;
    void Activate(bool active = true);

    // Hooks.
    virtual void FrameMoved(BPoint origin);
    virtual void FrameResized(float width, float height);
    virtual void WindowActivated(bool active);

    void Quit() override;
    bool QuitRequested() override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;
    void MessageReceived(BMessage* message) override;

    // The window's picture with all its views, as a PNG file.
    bool WriteImage(const char* pngPath) const;
    // The top view every child is added to (no parent of theirs).
    BView* TopView() const { return fTopView; }
    WindowWidget* Widget() const { return fWidget; }

  private:
    friend class WindowWidget;
    void Init();
    void ApplyWindowFlags();
    void ApplySizeLimits();
    // Qt moved or resized the window.
    void WidgetMoved(int x, int y);
    void WidgetResized(int width, int height);
    void SetFrameSize(float width, float height, bool post);
    void AddKey(int qtKey, BMessage* message);

    std::string fTitle;
    BRect fFrame;
    window_type fType;
    window_look fLook = B_TITLED_WINDOW_LOOK;
    window_feel fFeel = B_NORMAL_WINDOW_FEEL;
    uint32 fFlags;
    uint32 fWorkspaces;
    bool fHidden = true;
    float fMinWidth = 0;
    float fMaxWidth = 32768;
    float fMinHeight = 0;
    float fMaxHeight = 32768;
    BView* fTopView = nullptr;
    WindowWidget* fWidget = nullptr;
};
