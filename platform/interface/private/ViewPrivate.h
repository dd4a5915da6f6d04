#pragma once
// The inside of a view, shared by the interface kit's sources only.

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cmath>
#include <deque>
#include <vector>

#include "platform/interface/View.h"
#include "platform/interface/private/QtSupport.h"

class BScrollBar;
class QMimeData;
class ViewWidget;

struct ViewState
{
    rgb_color high{0, 0, 0, 255};
    rgb_color low{255, 255, 255, 255};
    float penSize = 1;
    cap_mode cap = B_BUTT_CAP;
    join_mode join = B_MITER_JOIN;
    float miter = B_DEFAULT_MITER_LIMIT;
    drawing_mode mode = B_OP_COPY;
    BPoint pen{0, 0};
    BFont font;
};

struct LineArrayEntry
{
    BPoint start;
    BPoint end;
    rgb_color color;
};

struct BViewPrivate
{
    explicit BViewPrivate(BView* view);
    ~BViewPrivate();

    BView* view;
    BView* parent = nullptr;
    BWindow* window = nullptr;
    std::vector<BView*> children;

    BRect frame;         // in the parent's coordinates
    BPoint origin{0, 0}; // left-top of the bounds
    uint32 resizingMode = 0;
    uint32 flags = 0;
    bool hidden = false;
    bool wantsFocus = false;
    bool isTop = false; // a window's top view: no parent of the views in it
    // The bars that scroll this view, by orientation; the view tells them when
    // it goes, so a bar never follows a dead target.
    BScrollBar* scrollBars[2] = {nullptr, nullptr};
    BView* focus = nullptr; // kept by the top view: the window's focus view

    rgb_color viewColor{255, 255, 255, 255};
    QImage viewBitmap; // a copy: the caller keeps its bitmap
    bool hasViewBitmap = false;
    uint32 viewBitmapOptions = B_TILE_BITMAP;

    ViewState state;
    std::vector<ViewState> stateStack;
    std::vector<LineArrayEntry> lineArray;
    bool inLineArray = false;

    // The backing image, made at the device pixel ratio of the view's screen:
    // scale device pixels per point of the bounds each way. Geometry, the
    // clip and the marked parts stay in points; painters on the image draw
    // in points (the image carries its ratio), and the kit's own pixel rules
    // run on device pixels.
    QImage image;
    qreal scale = 1;
    QSize imageSize{-1, -1}; // in points
    QPointer<ViewWidget> widget;
    QPointer<QWidget> native; // a platform view's own Qt widget, if any
    BRect nativeFrame;        // its place in view coordinates
    bool nativeFills = true;  // it fills the whole view

    // Updates are lazy: Invalidate marks the view (all of it, or a part in
    // invalid) and asks for one flush of its window per turn of the event
    // loop; the flush erases and draws what was marked, children first, and
    // shows what was painted. Drawing outside Draw paints the image at once
    // and reaches the screen with that flush.
    int updateDepth = 0; // inside a layer-driven update: push once at the end
    bool inDraw = false;
    bool needsUpdate = true;
    QRect invalid; // image pixels to erase and draw, when not the whole view
    QRect clip;    // while Draw runs for a part: drawing stays inside it
    QRect dirty;   // image pixels painted but not yet on screen
    // Kept by the top of a tree: something in it waits for the flush, and
    // the flush is asked for (or running).
    bool treePending = false;
    bool flushScheduled = false;
    bool flushing = false;

    // Pixel extents of a float frame, rounded half up.
    static QRect PixelRect(BRect r);
    QSize ImageSize() const;
    // The image in points, and the device pixels that points of it cover.
    QRect Area() const { return QRect(QPoint(0, 0), imageSize); }
    QRect ToDevice(const QRect& points) const;
    // The device pixel ratio the image should have now.
    qreal DeviceRatio() const;
    // Fills points of the image with an opaque colour, device pixel exact.
    void FillPoints(const QRect& points, QRgb rgb);

    // Painting into the backing image: a path in view coordinates filled
    // where it covers a pixel at least half, a path through pixel centres
    // stroked with the pen, a line from pixel to pixel.
    void FillPath(const QPainterPath& area, rgb_color color);
    void StrokePath(const QPainterPath& centre, rgb_color color);
    void StrokeSegment(BPoint a, BPoint b, rgb_color color);
    // A one-point line between image points on a denser screen.
    void ScaledSegment(QPoint p1, QPoint p2, rgb_color color);
    void BeginShapes(QPainter& painter) const;
    // Keeps a painter, or a rectangle of the image, inside the clip.
    void Limit(QPainter& painter) const;
    QRect Limit(QRect imageRect) const;
    void Touched(const QRect& imageRect);
    void Push();
    QRect ToImage(BRect r) const;
    BRect ToView(const QRect& imageRect) const;

    // Marks the view (or the part of its image) for the next flush.
    void Invalidate(const QRect* part);
    // Asks for the flush of the window this view is in, once per turn.
    void RequestFlush();
    // On the top of a tree: draws and shows what waits, now.
    void FlushTree();
    // Erase and Draw what is marked now (or keep it marked while not attached).
    void Update();
    void Erase();
    // Makes the image anew when the view's size or its screen's ratio changed.
    void ResizeImage();
    // Called with a view whose drawing went to the screen.
    static void Shown(const BView* view);
    // True while a paint event shows an image: reading pixels then flushes nothing.
    static bool sPainting;

    // The top of the tree this view is in.
    BViewPrivate* Root();
    void SetFocus(bool focus);
    bool Contains(const BView* other) const;

    // Tree and widget placement.
    void PlaceWidget();
    void PlaceNative();
    void ApplyVisibility();
    void Attach(BWindow* window);
    void Detach();
    void ParentResized(float dw, float dh);
    void SetFrame(BRect newFrame, bool notify);
    void UpdateTree();
    BPoint ScreenOffset() const;

    // Platform views: a Qt widget placed over the view (the whole of it by
    // default); the backing image stays below it.
    void SetNative(QWidget* nativeWidget);
    void SetNativeFrame(BRect rect);

    // Lets screen readers ask views that describe themselves (once).
    static void InstallAccessibility();

    // Input from Qt, delivered as messages through the window's queue.
    static void PostInput(BView* target, BMessage& message);
    static BView* ViewAt(BView* root, BPoint pointInRoot);
};

// The pointer's states as Qt reported them, for GetMouse.
struct MouseTrack
{
    struct Snapshot
    {
        BPoint screen;
        uint32 buttons = 0;
        uint64 seq = 0;
    };
    static MouseTrack& Get();
    uint64 Record(BPoint screen, uint32 buttons);
    // A mouse message of sequence seq is being dispatched.
    void Dispatching(uint64 seq, bool isDown);
    void Finished();
    Snapshot Next(bool checkQueue);

    std::deque<Snapshot> pending;
    Snapshot current;
    uint64 nextSeq = 1;
    bool fresh = false;
    int dispatchDepth = 0;
};

// The Qt side of a view: shows the backing image and turns Qt's input into
// messages.
class ViewWidget : public QWidget
{
  public:
    ViewWidget(BView* view);
    BView* View() const { return fView; }
    void Forget() { fView = nullptr; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Tab and Shift+Tab: the next or previous navigable view of the window.
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    BView* fView;
    // Reached by the keyboard (Tab): the view shows the focus mark.
    bool fKeyFocus = false;
};

// Helpers of the backing image and the drawing calls.
namespace view_private {
inline QColor Opaque(rgb_color c)
{
    return QColor(c.red, c.green, c.blue);
}

// The device pixel on which an edge between points falls.
inline int ToDevicePixel(int points, qreal scale)
{
    return int(std::floor(points * scale + 0.5));
}
} // namespace view_private

namespace bqt {
// Buttons of a Qt mouse state as the kit's mask; modifiers likewise.
uint32 ButtonsOf(Qt::MouseButtons buttons);
uint32 ModifiersOf(Qt::KeyboardModifiers modifiers);
// A key event as the kit's message (B_KEY_DOWN or B_KEY_UP); false when the
// key carries no character the kit knows.
bool KeyMessage(QKeyEvent* event, bool down, BMessage* message);
// A drop as the kit's message: files as "refs", colours as "RGBColor".
bool DropMessage(const QMimeData* data, BMessage* message);
bool CanDrop(const QMimeData* data);
// A bitmap as a Qt image (null image for none), and a Qt image as a new
// true-colour bitmap (B_RGBA32).
QImage ToQImage(const BBitmap* bitmap);
BBitmap* FromQImage(const QImage& image);
} // namespace bqt
