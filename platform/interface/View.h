#pragma once
// A rectangle of a window with its own coordinate system, a backing image
// that every drawing call paints into at once (inside Draw or outside it;
// the screen shows it at the end of the turn), and children above it.
//
// Rectangles are inclusive: BRect(0, 0, 9, 9) covers 10 x 10 pixels and a line
// covers both of its end points. Fractional coordinates are rounded half up.

#include <string>
#include <vector>

#include "platform/app/Handler.h"
#include "platform/interface/Font.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/support/GraphicsDefs.h"
#include "platform/support/Point.h"
#include "platform/support/Rect.h"

class BBitmap;
class BMessage;
class BWindow;
struct BViewPrivate;

enum {
    B_ENTERED_VIEW = 0,
    B_INSIDE_VIEW,
    B_EXITED_VIEW,
    B_OUTSIDE_VIEW,
};

// What a screen reader is told about a view that draws a control of its own.
enum accessible_role {
    B_ACCESSIBLE_NONE = 0, // a plain area
    B_ACCESSIBLE_BUTTON,   // pressed, or switched when checkable
    B_ACCESSIBLE_MENU_BUTTON,
    B_ACCESSIBLE_BIT_ROW, // a row of switches holding one number
    B_ACCESSIBLE_STATUS_LINE,
    B_ACCESSIBLE_PROGRESS,
    B_ACCESSIBLE_TEXT,
};

struct accessible_info
{
    accessible_role role = B_ACCESSIBLE_NONE;
    std::string name;  // the label a user reads
    std::string value; // the value as text
    std::string description;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    // A number the value stands for, within its limits.
    bool hasNumber = false;
    double number = 0;
    double minimum = 0;
    double maximum = 0;
};

class BView : public BHandler
{
  public:
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    virtual ~BView();

    BView(const BView&) = delete;
    BView& operator=(const BView&) = delete;

    // Hooks.
    virtual void AttachedToWindow();
    virtual void AllAttached();
    virtual void DetachedFromWindow();
    virtual void AllDetached();
    virtual void Draw(BRect updateRect);
    virtual void DrawAfterChildren(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void KeyUp(const char* bytes, int32 numBytes);
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void WindowActivated(bool active);
    // Drops that a view does not handle go to its parent, then the window.
    void MessageReceived(BMessage* message) override;

    // The view tree. Later children lie above earlier ones.
    virtual void AddChild(BView* child, BView* before = nullptr);
    virtual bool RemoveChild(BView* child);
    bool RemoveSelf();
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* NextSibling() const;
    BView* PreviousSibling() const;
    BView* Parent() const;
    BWindow* Window() const;
    BView* FindView(const char* name) const;

    // Geometry.
    BRect Bounds() const;
    BRect Frame() const;
    virtual void MoveTo(BPoint where);
    void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
    void MoveBy(float dx, float dy);
    virtual void ResizeTo(float width, float height);
    void ResizeBy(float dw, float dh);
    virtual void GetPreferredSize(float* width, float* height);
    virtual void ResizeToPreferred();
    void ScrollBy(float dx, float dy);
    // The scroll bar that scrolls this view, if any.
    class BScrollBar* ScrollBar(orientation direction) const;
    virtual void ScrollTo(BPoint where);
    void ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }
    BPoint ConvertToScreen(BPoint point) const;
    BRect ConvertToScreen(BRect rect) const;
    BPoint ConvertFromScreen(BPoint point) const;
    BRect ConvertFromScreen(BRect rect) const;
    BPoint ConvertToParent(BPoint point) const;
    BRect ConvertToParent(BRect rect) const;
    BPoint ConvertFromParent(BPoint point) const;
    BRect ConvertFromParent(BRect rect) const;
    void SetResizingMode(uint32 mode);
    uint32 ResizingMode() const;
    virtual void SetFlags(uint32 flags);
    uint32 Flags() const;
    // The text shown while the pointer rests on the view; null or "" for none.
    void SetToolTip(const char* text);

    // Visibility and focus. Show and Hide do not nest.
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const;
    bool IsHidden(const BView* lookingFrom) const;
    virtual void MakeFocus(bool focus = true);
    bool IsFocus() const;

    // Updates are lazy: Invalidate marks the view, or a rectangle of it, and
    // at the end of the turn of the event loop every marked view is erased
    // to the view colour (or the view bitmap) and drawn once, however often
    // it was marked: Draw gets the marked rectangle and its drawing stays
    // inside it. Invalidate inside the view's own Draw joins that update.
    // Sync and Flush (like the window's UpdateIfNeeded) draw what is marked
    // and put it on the screen now; reading pixels (PixelAt, WriteImage)
    // draws what is marked first.
    void Invalidate();
    void Invalidate(BRect rect);
    void Sync() const;
    void Flush() const;
    // Draws what is marked in this view and its children and puts only
    // their pixels on the screen now; the rest of the window waits for its
    // turn. For progress shown while a long job keeps the event loop busy.
    void FlushOwn();

    // Drawing state.
    virtual void SetViewColor(rgb_color color);
    void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
    {
        SetViewColor(make_color(r, g, b, a));
    }
    rgb_color ViewColor() const;
    virtual void SetHighColor(rgb_color color);
    void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
    {
        SetHighColor(make_color(r, g, b, a));
    }
    rgb_color HighColor() const;
    virtual void SetLowColor(rgb_color color);
    void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
    {
        SetLowColor(make_color(r, g, b, a));
    }
    rgb_color LowColor() const;
    void SetViewBitmap(const BBitmap* bitmap, uint32 followFlags = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                       uint32 options = B_TILE_BITMAP);
    void SetViewBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect,
                       uint32 followFlags = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                       uint32 options = B_TILE_BITMAP);
    void ClearViewBitmap();
    virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
    void GetFont(BFont* font) const;
    void SetFontSize(float size);
    float StringWidth(const char* string) const;
    float StringWidth(const char* string, int32 length) const;
    void GetFontHeight(font_height* height) const;
    void SetPenSize(float size);
    float PenSize() const;
    void SetLineMode(cap_mode cap, join_mode join, float miterLimit = B_DEFAULT_MITER_LIMIT);
    cap_mode LineCapMode() const;
    join_mode LineJoinMode() const;
    float LineMiterLimit() const;
    void SetDrawingMode(drawing_mode mode);
    drawing_mode DrawingMode() const;
    void PushState();
    void PopState();
    void MovePenTo(BPoint point);
    void MovePenTo(float x, float y) { MovePenTo(BPoint(x, y)); }
    void MovePenBy(float dx, float dy);
    BPoint PenLocation() const;

    // Drawing, in the high colour unless a colour is given.
    void StrokeLine(BPoint toPoint);
    void StrokeLine(BPoint start, BPoint end);
    void StrokeRect(BRect rect);
    void FillRect(BRect rect);
    void StrokeRoundRect(BRect rect, float xRadius, float yRadius);
    void FillRoundRect(BRect rect, float xRadius, float yRadius);
    void StrokeEllipse(BPoint center, float xRadius, float yRadius);
    void StrokeEllipse(BRect rect);
    void FillEllipse(BPoint center, float xRadius, float yRadius);
    void FillEllipse(BRect rect);
    // Angles in degrees, 0 at three o'clock, counter-clockwise on screen.
    void StrokeArc(BRect rect, float startAngle, float arcAngle);
    void StrokeArc(BPoint center, float xRadius, float yRadius, float startAngle, float arcAngle);
    void FillArc(BRect rect, float startAngle, float arcAngle);
    void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3);
    void FillTriangle(BPoint p1, BPoint p2, BPoint p3);
    void BeginLineArray(int32 count);
    void AddLine(BPoint start, BPoint end, rgb_color color);
    void EndLineArray();
    // Text with the pen at the left end of the baseline; the pen then stands
    // at the end of the text.
    void DrawString(const char* string);
    void DrawString(const char* string, BPoint location);
    void DrawString(const char* string, int32 length);
    void DrawString(const char* string, int32 length, BPoint location);
    void DrawBitmap(const BBitmap* bitmap);
    void DrawBitmap(const BBitmap* bitmap, BPoint where);
    void DrawBitmap(const BBitmap* bitmap, BRect dstRect);
    void DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect);

    // The pointer in view coordinates and the buttons. Inside MouseDown the
    // first call reports that press; later calls (with checkQueue) take the
    // pointer's later states in order, so polling loops see moves and the
    // release.
    void GetMouse(BPoint* location, uint32* buttons, bool checkQueue = true);

    // The backing image, for tests and pictures: a pixel in view
    // coordinates (children not included), and the view with its children
    // written as a PNG file.
    rgb_color PixelAt(float x, float y) const;
    rgb_color PixelAt(BPoint point) const { return PixelAt(point.x, point.y); }
    bool WriteImage(const char* pngPath, bool withChildren = true) const;

    // Called each time drawing of a view goes to the screen (tests watch
    // what a user would have seen, and when).
    typedef void (*ScreenHook)(const BView* view);
    static void SetScreenHook(ScreenHook hook);

    // Accessibility: a view that draws a control describes it here (false:
    // a plain area), and tells when its label, value or state changed.
    virtual bool GetAccessibleInfo(accessible_info* info) const;
    void AccessibleInfoChanged() const;

    BViewPrivate* Private() const { return fPrivate; }

  private:
    friend class BWindow;
    friend struct BViewPrivate;
    BViewPrivate* fPrivate;
};
