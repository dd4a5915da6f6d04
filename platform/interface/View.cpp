/*
 * Draws a tree of views into one QImage per view and hands the changed parts to Qt widgets for the
 * screen. Invalidate, ScrollTo and a resize mark what is out of date. RequestFlush then queues one
 * flush per window turn, where FlushWindow, FlushTree, UpdateTree and Update erase the marked part
 * and call Draw. Drawing calls write pixels straight into the image and gather the changed area in
 * dirty through Touched, and Push passes that area to the widget. The root of a tree holds the
 * focus and the flush flags for its whole tree. A view without a widget or window can still be
 * drawn into and read back.
 */
#include "platform/interface/View.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainterPath>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/app/Message.h"
#include "platform/app/private/AppPrivate.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/Window.h"
#include "platform/interface/private/ViewPrivate.h"
#include "platform/storage/Entry.h"
#include "platform/support/OS.h"

using bqt::Round;

namespace {
// The alpha byte is dropped: a colour of 10, 20, 30 with alpha 0 still paints solid.
QColor Opaque(rgb_color c)
{
    return QColor(c.red, c.green, c.blue);
}

// Pixel centres: a point names the pixel whose centre is half a pixel right
// and down of it.
QPointF Centre(BPoint p)
{
    return QPointF(p.x + 0.5, p.y + 0.5);
}
// The area a rect covers, from the left edge of its first pixel to the right
// edge of its last.
QRectF Area(BRect r)
{
    // BRect's Width() is right minus left, so the pixels 0 to 9 have a width of 9 and need the + 1
    // to cover 10.
    return QRectF(r.left, r.top, r.Width() + 1, r.Height() + 1);
}
// Runs through the centres of the border pixels, for shapes that are stroked. The pixels 0 to 9
// give a rect from 0.5 to 9.5, and a pen one wide laid along it fills just those border pixels.
QRectF CentreRect(BRect r)
{
    return QRectF(r.left + 0.5, r.top + 0.5, r.Width(), r.Height());
}
} // namespace

// ---------------------------------------------------------------- private

BViewPrivate::BViewPrivate(BView* v) : view(v)
{
    // be_plain_font is read here, so it has to be set before the first view is made.
    state.font = *be_plain_font;
}

BViewPrivate::~BViewPrivate() = default;

// QRect built from two corner points counts both of them in, as BRect does: 0 to 9 becomes a QRect
// 10 wide.
QRect BViewPrivate::PixelRect(BRect r)
{
    return QRect(QPoint(Round(r.left), Round(r.top)), QPoint(Round(r.right), Round(r.bottom)));
}

QSize BViewPrivate::ImageSize() const
{
    QRect r = PixelRect(frame);
    return QSize(std::max(0, r.width()), std::max(0, r.height()));
}

namespace {
// The device pixel on which an edge between points falls.
int ToDevicePixel(int points, qreal scale)
{
    // Half up, for negative values as well: at a ratio of 1.5, edge 1 falls on 2 and edge -1 on
    // -1.
    return int(std::floor(points * scale + 0.5));
}
} // namespace

// Both sides go through the same edge rounding, so neighbours meet without a gap or an overlap. At
// a ratio of 1.5 point 0 takes the device pixels 0 and 1, point 1 takes pixel 2 alone. The right
// side is turned into an edge with + 1 first and back into a last pixel with - 1.
QRect BViewPrivate::ToDevice(const QRect& r) const
{
    if (scale == 1 || r.isEmpty())
        return r;
    return QRect(
        QPoint(ToDevicePixel(r.left(), scale), ToDevicePixel(r.top(), scale)),
        QPoint(ToDevicePixel(r.right() + 1, scale) - 1, ToDevicePixel(r.bottom() + 1, scale) - 1));
}

qreal BViewPrivate::DeviceRatio() const
{
    // A view's widget knows its screen; a view without one draws for the
    // application's screens.
    if (widget != nullptr)
        return widget->devicePixelRatioF();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return app->devicePixelRatio();
    // Without a GUI application one point is one pixel.
    return 1;
}

// Takes points of the image and fills their device pixels. It neither keeps to the clip nor marks
// the area as changed: callers run the rect through Limit before and call Touched after.
void BViewPrivate::FillPoints(const QRect& points, QRgb rgb)
{
    QRect d = ToDevice(points) & image.rect();
    if (d.isEmpty())
        return;
    // Small parts are written row by row as 32 bit values, which fits the image's RGB32 format and
    // saves setting up a painter.
    if (d.width() * d.height() < 1024) {
        for (int y = d.top(); y <= d.bottom(); y++)
            std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + d.left(), d.width(), rgb);
        return;
    }
    // Larger parts through Qt's fill, quicker once a painter pays off; on
    // device pixels, the image's own ratio undone.
    QPainter painter(&image);
    if (scale != 1)
        painter.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale));
    painter.fillRect(d, QColor(rgb));
}

// From view coordinates to points of the image. The origin is rounded by itself, so everything in
// a view shifts by the same whole number: with an origin of 100, the row 120 lands on 20.
QRect BViewPrivate::ToImage(BRect r) const
{
    QRect px = PixelRect(r);
    return px.translated(-Round(origin.x), -Round(origin.y));
}

// The way back from ToImage, used to tell Draw in view coordinates which part to redraw.
BRect BViewPrivate::ToView(const QRect& r) const
{
    float ox = float(Round(origin.x)), oy = float(Round(origin.y));
    return BRect(float(r.left()) + ox, float(r.top()) + oy, float(r.right()) + ox,
                 float(r.bottom()) + oy);
}

// A null clip means no limit; Update sets one while it redraws a part. Call this before the
// painter is moved or scaled, because setClipRect works in the painter's current coordinates and
// the clip is in points of the image.
void BViewPrivate::Limit(QPainter& painter) const
{
    if (!clip.isNull())
        painter.setClipRect(clip);
}

// The same limit for code that writes pixels without a painter, cut to the view's area too. The
// result may be empty, which callers have to test.
QRect BViewPrivate::Limit(QRect r) const
{
    r &= Area();
    if (!clip.isNull())
        r &= clip;
    return r;
}

// Makes a new image when the size in points or the device ratio has changed, and otherwise does
// nothing. The old picture is not carried over, so the new image starts in the view colour and the
// whole view is marked for drawing.
void BViewPrivate::ResizeImage()
{
    QSize size = ImageSize();
    qreal ratio = DeviceRatio();
    if (imageSize == size && scale == ratio)
        return;
    imageSize = size;
    scale = ratio;
    // The image is sized in device pixels. The ratio set below lets painters on it go on working
    // in points.
    image = QImage(ToDevice(Area()).size(), QImage::Format_RGB32);
    bqt::Make72Dpi(image);
    if (!image.isNull()) {
        image.setDevicePixelRatio(ratio);
        image.fill(Opaque(viewColor));
    }
    needsUpdate = true;
    RequestFlush();
}

void BViewPrivate::BeginShapes(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Aliased fills take the pixels whose top-left corner lies inside; moving
    // by half a pixel makes that the pixels whose centre lies inside.
    painter.translate(-0.5 - Round(origin.x), -0.5 - Round(origin.y));
}

// Every drawing call ends here with the area it changed, in points of the image. Too large an area
// costs some repainting, while one too small leaves old pixels on the screen.
void BViewPrivate::Touched(const QRect& imageRect)
{
    QRect r = imageRect & Area();
    if (r.isEmpty())
        return;
    // One bounding rect is kept, not a list of parts.
    dirty = dirty.united(r);
    // Inside Update or EndLineArray the area is just gathered; whoever raised updateDepth pushes
    // once at the end.
    if (updateDepth > 0)
        return;
    // Shown with the window's next flush; without a window there is no
    // screen to wait for.
    if (window == nullptr)
        Push();
    else
        RequestFlush();
}

namespace {
// One hook for all views, null while nobody listens.
BView::ScreenHook sScreenHook = nullptr;

// The flush of a window, on the UI thread once per turn. A window that is
// gone is not touched; one whose lock another thread holds is tried again
// shortly.
void FlushWindow(BWindow* window)
{
    if (!BLooper::IsAlive(window))
        return;
    if (window->LockWithTimeout(0) != B_OK) {
        QTimer::singleShot(1, QCoreApplication::instance(), [window] { FlushWindow(window); });
        return;
    }
    BViewPrivate* top = window->TopView()->Private();
    // Cleared before the drawing, so that a change made by a Draw can queue the next flush.
    // Cleared afterwards, it would wipe out that request's flag.
    top->flushScheduled = false;
    // Drawn now; Qt paints it with the rest of the turn's updates.
    top->FlushTree();
    window->Unlock();
}
} // namespace

// While this is set, PixelAt and WriteImage read the image as it stands and start no flush.
bool BViewPrivate::sPainting = false;

void BView::SetScreenHook(ScreenHook hook)
{
    sScreenHook = hook;
}

// Push comes here when the view has no visible widget, so the hook hears of changes that reach no
// screen.
void BViewPrivate::Shown(const BView* view)
{
    if (sScreenHook != nullptr)
        sScreenHook(view);
}

// Marks a part, in points of the image, or with null the whole view; the drawing itself comes with
// the flush. Parts are joined to their bounding rect: 0 to 9 and 90 to 99 make 0 to 99 redraw.
void BViewPrivate::Invalidate(const QRect* part)
{
    // A Draw that invalidates its own view would otherwise ask for the next update each time and
    // loop for ever. The request is dropped, not kept for later.
    if (inDraw)
        return; // joins the running update
    if (part != nullptr) {
        QRect r = *part & QRect(QPoint(0, 0), ImageSize());
        if (r.isEmpty())
            return;
        invalid = invalid.united(r);
    } else {
        needsUpdate = true;
    }
    RequestFlush();
}

// Sets treePending at the root in any case, since FlushTree does nothing without it, and then
// queues one flush for the window. Further requests in the same turn find flushScheduled set and
// stop there.
void BViewPrivate::RequestFlush()
{
    BViewPrivate* root = Root();
    root->treePending = true;
    if (window == nullptr || root->flushScheduled)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return; // flushed by UpdateIfNeeded, Sync or a pixel read
    root->flushScheduled = true;
    BWindow* target = window;
    // Posted to the application's thread, so drawing from another thread gets its flush there as
    // well. The window is captured and not the view, which may be gone by then; FlushWindow checks
    // that the window still lives.
    QMetaObject::invokeMethod(
        app, [target] { FlushWindow(target); }, Qt::QueuedConnection);
}

// The flushing flag stops a second run from inside the first, as when a Draw reads a pixel of its
// window or scrolls a view.
void BViewPrivate::FlushTree()
{
    if (flushing || !treePending)
        return;
    flushing = true;
    // Cleared before the work, so that a mark set during the drawing stays pending for the next
    // flush.
    treePending = false;
    UpdateTree();
    flushing = false;
}

// Hands the gathered area to the screen. The pixels are in the image already; the widget is just
// asked to repaint that rect.
void BViewPrivate::Push()
{
    if (dirty.isEmpty())
        return;
    // Taken and reset first, so that changes made from here on are gathered anew.
    QRect r = dirty;
    dirty = QRect();
    if (widget == nullptr || !widget->isVisible()) {
        Shown(view);
        return;
    }
    if (QThread::currentThread() != widget->thread()) {
        // Widgets are the UI thread's: from elsewhere the screen follows soon.
        QPointer<ViewWidget> target = widget;
        QMetaObject::invokeMethod(
            target,
            [target, r] {
                if (target != nullptr)
                    target->update(r);
            },
            Qt::QueuedConnection);
        return;
    }
    // Qt gathers the updates of a turn into one paint; Sync paints now.
    widget->update(r);
}

// Paints the view colour and the view bitmap over the current clip, or over the whole view without
// one. It does not call Touched: Update adds the erased part to dirty itself.
void BViewPrivate::Erase()
{
    if (image.isNull())
        return;
    QPainter painter(&image);
    Limit(painter);
    painter.fillRect(clip.isNull() ? Area() : clip, Opaque(viewColor));
    if (hasViewBitmap && !viewBitmap.isNull()) {
        // Tiled from the view's top-left, under the drawing.
        int w = viewBitmap.width(), h = viewBitmap.height();
        int ox = Round(origin.x), oy = Round(origin.y);
        if (viewBitmapOptions & B_TILE_BITMAP) {
            // The double modulo brings the scroll offset into 0 to w - 1 for a negative origin
            // too, so the first tile starts at or just left of the image. With tiles 32 wide an
            // origin of 40 starts at -8 and an origin of -8 at -24; in both cases a tile begins at
            // view coordinate 0.
            int startX = (viewBitmapOptions & B_TILE_BITMAP_X) ? -(((ox % w) + w) % w) : -ox;
            int startY = (viewBitmapOptions & B_TILE_BITMAP_Y) ? -(((oy % h) + h) % h) : -oy;
            // In a direction without tiling the end is one past the start, so that loop runs once.
            int endX = (viewBitmapOptions & B_TILE_BITMAP_X) ? imageSize.width() : startX + 1;
            int endY = (viewBitmapOptions & B_TILE_BITMAP_Y) ? imageSize.height() : startY + 1;
            for (int y = startY; y < endY; y += h)
                for (int x = startX; x < endX; x += w)
                    painter.drawImage(x, y, viewBitmap);
        } else {
            painter.drawImage(-ox, -oy, viewBitmap);
        }
    }
}

// Brings one view up to date: erase, Draw, then push. Without a window the mark is kept and
// nothing is drawn.
void BViewPrivate::Update()
{
    if (inDraw)
        return; // joins the running update
    if (window == nullptr) {
        needsUpdate = true;
        return;
    }
    // Has to come before needsUpdate is read, because a changed size or device ratio sets it and
    // turns a partial update into a whole one.
    ResizeImage();
    bool whole = needsUpdate;
    needsUpdate = false;
    QRect part = whole ? Area() : invalid & Area();
    invalid = QRect();
    // The marks are gone by now, even for a view without any area. That loses nothing, as
    // ResizeImage marks the view again once it has a size.
    if (image.isNull() || part.isEmpty())
        return;
    // Holds back the pushes of the drawing calls below, so that the screen does not get the erased
    // background before the drawing.
    updateDepth++;
    // A part is erased and drawn with the drawing kept inside it, so what
    // lies around stays as it was.
    if (!whole)
        clip = part;
    Erase();
    // A view without this flag shows its background and its children alone.
    if (flags & B_WILL_DRAW) {
        inDraw = true;
        // Draw gets view coordinates. On a partial update it may draw more than it was asked to,
        // as the clip cuts that off.
        view->Draw(whole ? view->Bounds() : ToView(part));
        inDraw = false;
    }
    clip = QRect();
    // The whole part counts as changed, since Erase has repainted it even where Draw added
    // nothing.
    dirty = dirty.united(part);
    updateDepth--;
    if (updateDepth == 0)
        Push();
}

void BViewPrivate::UpdateTree()
{
    // Children first: a parent's Draw that draws into a child then lands on
    // the child's fresh background and stays.
    for (size_t i = 0; i < children.size(); i++)
        children[i]->Private()->UpdateTree();
    // Hidden views are drawn too, so their images are current when they are shown or read.
    if (needsUpdate || !invalid.isNull())
        Update();
    // For pixels drawn from outside Draw: those calls leave dirty set and a flush requested, but
    // no mark that would make Update run.
    if (!dirty.isEmpty() && updateDepth == 0)
        Push();
}

// In a window this is its top view; a tree that is not attached has its own root. The focus,
// flushScheduled, treePending and flushing count at the root alone.
BViewPrivate* BViewPrivate::Root()
{
    BViewPrivate* p = this;
    while (p->parent != nullptr)
        p = p->parent->Private();
    return p;
}

// A view contains itself; null is contained in nothing.
bool BViewPrivate::Contains(const BView* other) const
{
    for (const BView* v = other; v != nullptr; v = v->Private()->parent)
        if (v == view)
            return true;
    return false;
}

// Records the focus at the root and passes it to Qt, to the native widget where there is one and
// otherwise to the view's own.
void BViewPrivate::SetFocus(bool on)
{
    BViewPrivate* root = Root();
    if (on) {
        root->focus = view;
        QWidget* target = native != nullptr ? native.data() : widget.data();
        if (target != nullptr) {
            // ClickFocus and not TabFocus, so that a view without B_NAVIGABLE does not join the
            // Tab order by taking the focus once.
            if (target->focusPolicy() == Qt::NoFocus)
                target->setFocusPolicy(Qt::ClickFocus);
            target->setFocus(Qt::OtherFocusReason);
        }
    } else if (root->focus == view) {
        // Reached just when this view holds the focus, so a late MakeFocus(false) does not take it
        // from another view.
        root->focus = nullptr;
        QWidget* target = native != nullptr ? native.data() : widget.data();
        if (target != nullptr)
            target->clearFocus();
    }
}

// Adds up the frames on the way to the root, less each parent's scroll origin, then the window's
// position. A view at 10 in a root view that is scrolled by 5 and stands at 20, in a window at
// 100, begins at 10 - 5 + 20 + 100 = 125.
BPoint BViewPrivate::ScreenOffset() const
{
    // Screen position of the view coordinate (0, 0).
    BPoint offset(-origin.x, -origin.y);
    const BViewPrivate* p = this;
    while (p->parent != nullptr) {
        const BViewPrivate* pp = p->parent->Private();
        offset += BPoint(p->frame.left - pp->origin.x, p->frame.top - pp->origin.y);
        p = pp;
    }
    offset += BPoint(p->frame.left, p->frame.top);
    if (window != nullptr) {
        BRect wf = window->Frame();
        offset += BPoint(wf.left, wf.top);
    }
    return offset;
}

// A child's frame is in its parent's scrolled coordinates, while Qt wants the place inside the
// visible parent widget, so the parent's origin comes off. This has to run again whenever that
// origin changes, as ScrollTo does.
void BViewPrivate::PlaceWidget()
{
    if (widget == nullptr)
        return;
    QRect r = PixelRect(frame);
    if (parent != nullptr) {
        const BViewPrivate* pp = parent->Private();
        r.translate(-Round(pp->origin.x), -Round(pp->origin.y));
    } else if (window != nullptr) {
        // A root view in a window sits at the window's corner whatever its frame says.
        r.moveTopLeft(QPoint(0, 0));
    }
    widget->setGeometry(r);
    PlaceNative();
}

// The native widget fills the view, or takes nativeFrame, which is in view coordinates and
// therefore moves when the view scrolls.
void BViewPrivate::PlaceNative()
{
    if (native == nullptr)
        return;
    QRect r = nativeFills ? QRect(QPoint(0, 0), ImageSize()) : ToImage(nativeFrame);
    native->setGeometry(r);
}

// Puts a Qt widget inside this view's own. Null just lets go of the earlier one, which is neither
// hidden nor deleted here.
void BViewPrivate::SetNative(QWidget* nativeWidget)
{
    native = nativeWidget;
    if (native != nullptr && widget != nullptr) {
        native->setParent(widget);
        PlaceNative();
        native->show();
    }
}

void BViewPrivate::SetNativeFrame(BRect rect)
{
    nativeFills = false;
    nativeFrame = rect;
    PlaceNative();
}

// A widget without a parent would open as a window of its own when shown, so a view stays
// invisible until it is in a tree or a window.
void BViewPrivate::ApplyVisibility()
{
    if (widget == nullptr)
        return;
    bool inTree = parent != nullptr || window != nullptr;
    widget->setVisible(inTree && !hidden);
}

// Called for the added view and from there down. The window is set first, so AttachedToWindow can
// already use it.
void BViewPrivate::Attach(BWindow* w)
{
    window = w;
    needsUpdate = true;
    RequestFlush();
    if (!isTop)
        w->AddHandler(view);
    view->AttachedToWindow(); // parents before children
    for (size_t i = 0; i < children.size(); i++)
        children[i]->Private()->Attach(w);
    if (wantsFocus) {
        // A focus asked for before the view had a window is applied after the children's, so a
        // parent that asked for it as well takes it from them.
        wantsFocus = false;
        view->MakeFocus(true);
    }
}

// Children leave before their parent. While DetachedFromWindow runs, the view still has its
// window, but its children have lost theirs.
void BViewPrivate::Detach()
{
    for (size_t i = 0; i < children.size(); i++)
        children[i]->Private()->Detach();
    view->DetachedFromWindow();
    if (!isTop && window != nullptr)
        window->RemoveHandler(view);
    window = nullptr;
}

// Resizes the image, places the widget, lets the children follow and calls the hooks last, so that
// FrameResized finds the children in their new places. With notify off this view's own hooks stay
// silent; the children's are called all the same.
void BViewPrivate::SetFrame(BRect newFrame, bool notify)
{
    BRect old = frame;
    frame = newFrame;
    float dw = newFrame.Width() - old.Width();
    float dh = newFrame.Height() - old.Height();
    ResizeImage();
    PlaceWidget();
    if (dw != 0 || dh != 0) {
        for (size_t i = 0; i < children.size(); i++)
            children[i]->Private()->ParentResized(dw, dh);
    }
    if (!notify)
        return;
    if (old.left != newFrame.left || old.top != newFrame.top)
        view->FrameMoved(newFrame.LeftTop());
    if (dw != 0 || dh != 0)
        view->FrameResized(newFrame.Width(), newFrame.Height());
}

// Applies the resizing mode when the parent grew by dw and dh. For a child from 10 to 89 and dw =
// 50, B_FOLLOW_LEFT_RIGHT gives 10 to 139, B_FOLLOW_RIGHT 60 to 139 and B_FOLLOW_H_CENTER 35 to
// 114. Halves are kept in the frame, so two steps of 1 move a centred view by 1. A frame that
// shrinks below nothing is kept as well, and growing back restores it.
void BViewPrivate::ParentResized(float dw, float dh)
{
    BRect f = frame;
    uint32 h = resizingMode & 0x0f;
    // The vertical rule sits in the next four bits, which is why the constants below are shifted
    // down before they are compared.
    uint32 v = (resizingMode >> 4) & 0x0f;
    // 0 ("no rule") behaves as left + top.
    if (h == B_FOLLOW_RIGHT) {
        f.OffsetBy(dw, 0);
    } else if (h == B_FOLLOW_LEFT_RIGHT) {
        f.right += dw;
    } else if (h == B_FOLLOW_H_CENTER) {
        f.OffsetBy(dw / 2, 0);
    }
    if (v == (B_FOLLOW_BOTTOM >> 4)) {
        f.OffsetBy(0, dh);
    } else if (v == (B_FOLLOW_TOP_BOTTOM >> 4)) {
        f.bottom += dh;
    } else if (v == (B_FOLLOW_V_CENTER >> 4)) {
        f.OffsetBy(0, dh / 2);
    }
    if (f != frame)
        SetFrame(f, true);
}

// Finds the deepest visible view under p, which is in root's own coordinates. Falls back to root
// itself when no child is hit.
BView* BViewPrivate::ViewAt(BView* root, BPoint p)
{
    BViewPrivate* rp = root->Private();
    // From the last child to the first, since later children lie above earlier ones.
    for (size_t i = rp->children.size(); i-- > 0;) {
        BView* child = rp->children[i];
        BViewPrivate* cp = child->Private();
        if (cp->hidden || !child->Frame().Contains(p))
            continue;
        // Into the child's scrolled coordinates, as the next level compares with frames given in
        // those.
        BPoint inChild(p.x - child->Frame().left + cp->origin.x,
                       p.y - child->Frame().top + cp->origin.y);
        return ViewAt(child, inChild);
    }
    return root;
}

// ---------------------------------------------------------------- BView

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name), fPrivate(new BViewPrivate(this))
{
    BViewPrivate* p = fPrivate;
    p->frame = frame;
    p->resizingMode = resizingMode;
    p->flags = flags;
    // Without widgets the view still has its image, so drawing and PixelAt work with no screen.
    if (bqt::HaveWidgets()) {
        p->widget = new ViewWidget(this);
        // Tab moves between the views that ask for keyboard navigation.
        if (flags & B_NAVIGABLE)
            p->widget->setFocusPolicy(Qt::TabFocus);
    }
    // After the widget: the image takes the ratio of the widget's screen.
    p->ResizeImage();
    p->PlaceWidget();
}

// Deletes the children with the view. While this runs the subclass part is already gone, so
// DetachedFromWindow reaches BView's empty version; a subclass that relies on its own hook has to
// be removed from its parent before it is deleted.
BView::~BView()
{
    BViewPrivate* p = fPrivate;
    if (p->parent != nullptr || p->window != nullptr)
        RemoveSelf();
    while (!p->children.empty()) {
        BView* child = p->children.back();
        // Taken out first, so that the child's destructor finds no parent and does not change this
        // list.
        RemoveChild(child);
        delete child;
    }
    for (BScrollBar* bar : p->scrollBars) {
        // The bars outlive the view and would otherwise keep pointing at it.
        if (bar != nullptr)
            bar->SetTarget(nullptr);
    }
    if (p->widget != nullptr) {
        p->widget->Forget();
        delete p->widget.data();
    }
    delete p;
}

// The hooks below are empty, so an override in a direct subclass has nothing to call in BView.
void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::DrawAfterChildren(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::WindowActivated(bool) {}

// Parent() ends below the window's top view, so a key that no view handles is dropped there.
void BView::KeyDown(const char* bytes, int32 numBytes)
{
    // Keys nobody handles go up the tree.
    if (Parent() != nullptr)
        Parent()->KeyDown(bytes, numBytes);
}

// Climbs like KeyDown, but the outermost view passes the window the message being handled. A
// direct call made outside of message handling has no such message and ends quietly.
void BView::KeyUp(const char* bytes, int32 numBytes)
{
    // Released keys end at the window, which may watch them.
    if (Parent() != nullptr)
        Parent()->KeyUp(bytes, numBytes);
    else if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
        Window()->MessageReceived(Window()->CurrentMessage());
}

// Dropped things climb from view to view until an override takes them, then go to the window.
// Other messages get BHandler's handling at once.
void BView::MessageReceived(BMessage* message)
{
    if (message == nullptr)
        return;
    const void* data;
    ssize_t size;
    entry_ref ref;
    // A drop is told by its code or by carrying a colour or a file reference. Just the results of
    // the lookups count; what they find is not used here.
    bool isDrop = message->what == B_SIMPLE_DATA || message->what == B_PASTE ||
                  message->FindData("RGBColor", B_RGB_COLOR_TYPE, &data, &size) == B_OK ||
                  message->FindRef("refs", &ref) == B_OK;
    if (isDrop) {
        if (Parent() != nullptr) {
            Parent()->MessageReceived(message);
            return;
        }
        if (Window() != nullptr) {
            Window()->MessageReceived(message);
            return;
        }
    }
    BHandler::MessageReceived(message);
}

// Does nothing for a child that already has a parent or a window, so it must be removed from its
// old place first. With before null, the child goes to the end of the list.
void BView::AddChild(BView* child, BView* before)
{
    if (child == nullptr || child == this || child->fPrivate->parent != nullptr ||
        child->fPrivate->window != nullptr)
        return;
    BViewPrivate* p = fPrivate;
    BViewPrivate* cp = child->fPrivate;
    auto at = std::find(p->children.begin(), p->children.end(), before);
    p->children.insert(at, child);
    cp->parent = this;
    if (cp->widget != nullptr && p->widget != nullptr) {
        cp->widget->setParent(p->widget);
        cp->PlaceWidget();
        // Later children lie above earlier ones.
        if (before != nullptr && before->fPrivate->widget != nullptr)
            cp->widget->stackUnder(before->fPrivate->widget);
        else
            cp->widget->raise();
        // Qt hides a widget when its parent changes, so it has to be shown again here.
        cp->ApplyVisibility();
    }
    if (p->window != nullptr) {
        cp->Attach(p->window);
        // Comes after the whole subtree has had its AttachedToWindow.
        child->AllAttached();
    }
}

// Takes the child out without deleting it: from here on it belongs to the caller. False means it
// was no child of this view.
bool BView::RemoveChild(BView* child)
{
    BViewPrivate* p = fPrivate;
    auto at = std::find(p->children.begin(), p->children.end(), child);
    if (child == nullptr || at == p->children.end())
        return false;
    BViewPrivate* cp = child->fPrivate;
    BViewPrivate* root = p->Root();
    // The focus may lie deep inside the child. Left alone, the root would keep pointing at a view
    // that is no longer in its tree.
    if (root->focus != nullptr && cp->Contains(root->focus))
        root->focus = nullptr;
    if (cp->window != nullptr) {
        cp->Detach();
        child->AllDetached();
    }
    p->children.erase(at);
    cp->parent = nullptr;
    if (cp->widget != nullptr) {
        cp->widget->hide();
        // Without this, Qt would delete the child's widget together with the parent's, though the
        // child view lives on.
        cp->widget->setParent(nullptr);
    }
    return true;
}

// False for a view without a parent, which includes the root of a window.
bool BView::RemoveSelf()
{
    BViewPrivate* p = fPrivate;
    // A view in a window has the window's top view as its parent.
    if (p->parent != nullptr)
        return p->parent->RemoveChild(this);
    return false;
}

int32 BView::CountChildren() const
{
    return int32(fPrivate->children.size());
}

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || index >= CountChildren())
        return nullptr;
    return fPrivate->children[size_t(index)];
}

// Searches the parent's list at each call, so a walk over many children is cheaper with ChildAt.
// It also works for the outermost views of a window, for which Parent() gives null.
BView* BView::NextSibling() const
{
    BView* parent = fPrivate->parent;
    if (parent == nullptr)
        return nullptr;
    auto& list = parent->fPrivate->children;
    auto at = std::find(list.begin(), list.end(), this);
    if (at == list.end() || at + 1 == list.end())
        return nullptr;
    return *(at + 1);
}

BView* BView::PreviousSibling() const
{
    BView* parent = fPrivate->parent;
    if (parent == nullptr)
        return nullptr;
    auto& list = parent->fPrivate->children;
    auto at = std::find(list.begin(), list.end(), this);
    if (at == list.end() || at == list.begin())
        return nullptr;
    return *(at - 1);
}

BView* BView::Parent() const
{
    // The window's top view is no parent of the Parts' views.
    BView* parent = fPrivate->parent;
    // So this is null for the outermost views of a window, while the code here that needs the real
    // tree goes through fPrivate->parent.
    if (parent != nullptr && parent->fPrivate->isTop)
        return nullptr;
    return parent;
}

BWindow* BView::Window() const
{
    return fPrivate->window;
}

// Looks at a child's own name, then through everything below it, before going on to the next
// child; with equal names the first in that order wins. The view itself is not compared.
BView* BView::FindView(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (BView* child : fPrivate->children) {
        if (strcmp(child->Name(), name) == 0)
            return child;
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

// The visible part in the view's own coordinates, so it moves with scrolling: a frame from 10 to
// 109 scrolled to 50 gives 50 to 149.
BRect BView::Bounds() const
{
    const BViewPrivate* p = fPrivate;
    return BRect(p->origin.x, p->origin.y, p->origin.x + p->frame.Width(),
                 p->origin.y + p->frame.Height());
}

BRect BView::Frame() const
{
    return fPrivate->frame;
}

// Moving to the same place does nothing, so FrameMoved is not called for it either.
void BView::MoveTo(BPoint where)
{
    BRect f = fPrivate->frame;
    f.OffsetTo(where);
    if (f != fPrivate->frame)
        fPrivate->SetFrame(f, true);
}

void BView::MoveBy(float dx, float dy)
{
    MoveTo(BPoint(fPrivate->frame.left + dx, fPrivate->frame.top + dy));
}

// Width and height are distances between the first and the last pixel: a width of 99 gives 100
// pixels.
void BView::ResizeTo(float width, float height)
{
    BRect f = fPrivate->frame;
    f.right = f.left + width;
    f.bottom = f.top + height;
    if (f == fPrivate->frame)
        return;
    // Geometry now; the views whose size changed draw at the next flush.
    fPrivate->SetFrame(f, true);
}

void BView::ResizeBy(float dw, float dh)
{
    ResizeTo(fPrivate->frame.Width() + dw, fPrivate->frame.Height() + dh);
}

// The current size is the default answer, so ResizeToPreferred changes nothing unless a subclass
// overrides this. Either pointer may be null.
void BView::GetPreferredSize(float* width, float* height)
{
    if (width)
        *width = fPrivate->frame.Width();
    if (height)
        *height = fPrivate->frame.Height();
}

void BView::ResizeToPreferred()
{
    float w, h;
    GetPreferredSize(&w, &h);
    ResizeTo(w, h);
}

BScrollBar* BView::ScrollBar(orientation direction) const
{
    return fPrivate->scrollBars[direction == B_VERTICAL ? B_VERTICAL : B_HORIZONTAL];
}

// Goes through the virtual ScrollTo, so a subclass that overrides that one sees these scrolls as
// well.
void BView::ScrollBy(float dx, float dy)
{
    ScrollTo(BPoint(fPrivate->origin.x + dx, fPrivate->origin.y + dy));
}

// Moves the origin, then places the child widgets and the native widget anew, as their places
// depend on it. The update at the end is left out inside a Draw, during a flush, off the UI thread
// and without a window; there the mark set by Invalidate is what remains.
void BView::ScrollTo(BPoint where)
{
    BViewPrivate* p = fPrivate;
    if (p->origin == where)
        return;
    p->origin = where;
    for (BView* child : p->children)
        child->fPrivate->PlaceWidget();
    p->PlaceNative();
    // The whole view is drawn again; the pixels already there are not shifted.
    Invalidate();
    // A scroll shows at once, as the bits would move on the screen: a loop
    // that scrolls step by step inside a handler is seen stepping.
    if (p->window != nullptr && !p->inDraw && p->Root()->flushing == false && bapp::IsUIThread())
        p->window->UpdateIfNeeded();
}

// ScreenOffset is where the view's coordinate 0, 0 lies on the screen, so it is added on the way
// out and subtracted on the way back.
BPoint BView::ConvertToScreen(BPoint point) const
{
    return point + fPrivate->ScreenOffset();
}

BRect BView::ConvertToScreen(BRect rect) const
{
    BPoint o = fPrivate->ScreenOffset();
    return rect.OffsetByCopy(o.x, o.y);
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
    return point - fPrivate->ScreenOffset();
}

BRect BView::ConvertFromScreen(BRect rect) const
{
    BPoint o = fPrivate->ScreenOffset();
    return rect.OffsetByCopy(-o.x, -o.y);
}

// With a scroll origin of 50 and a frame starting at 10, the point 60 lies 10 into the visible
// part and becomes 20 in the parent.
BPoint BView::ConvertToParent(BPoint point) const
{
    return BPoint(point.x - fPrivate->origin.x + fPrivate->frame.left,
                  point.y - fPrivate->origin.y + fPrivate->frame.top);
}

BRect BView::ConvertToParent(BRect rect) const
{
    return rect.OffsetByCopy(fPrivate->frame.left - fPrivate->origin.x,
                             fPrivate->frame.top - fPrivate->origin.y);
}

// The exact reverse of ConvertToParent: 20 becomes 60 for the same view.
BPoint BView::ConvertFromParent(BPoint point) const
{
    return BPoint(point.x + fPrivate->origin.x - fPrivate->frame.left,
                  point.y + fPrivate->origin.y - fPrivate->frame.top);
}

BRect BView::ConvertFromParent(BRect rect) const
{
    return rect.OffsetByCopy(fPrivate->origin.x - fPrivate->frame.left,
                             fPrivate->origin.y - fPrivate->frame.top);
}

// Takes effect when the parent is next resized; the frame stays as it is now.
void BView::SetResizingMode(uint32 mode)
{
    fPrivate->resizingMode = mode;
}

uint32 BView::ResizingMode() const
{
    return fPrivate->resizingMode;
}

void BView::SetFlags(uint32 flags)
{
    fPrivate->flags = flags;
    if (fPrivate->widget != nullptr && (flags & B_NAVIGABLE))
        fPrivate->widget->setFocusPolicy(Qt::TabFocus);
}

uint32 BView::Flags() const
{
    return fPrivate->flags;
}

// Hidden is a flag and not a count, so one Show undoes several calls of Hide.
void BView::Show()
{
    BViewPrivate* p = fPrivate;
    if (!p->hidden)
        return;
    p->hidden = false;
    p->ApplyVisibility();
    if (p->window != nullptr)
        p->RequestFlush();
}

void BView::Hide()
{
    BViewPrivate* p = fPrivate;
    if (p->hidden)
        return;
    p->hidden = true;
    p->ApplyVisibility();
}

// A view also counts as hidden when a view above it or its window is.
bool BView::IsHidden() const
{
    for (const BView* v = this; v != nullptr; v = v->fPrivate->parent)
        if (v->fPrivate->hidden)
            return true;
    return fPrivate->window != nullptr && fPrivate->window->IsHidden();
}

// Looks at the views below lookingFrom alone, so a hidden lookingFrom does not count. The window
// is not asked either.
bool BView::IsHidden(const BView* lookingFrom) const
{
    for (const BView* v = this; v != nullptr && v != lookingFrom; v = v->fPrivate->parent)
        if (v->fPrivate->hidden)
            return true;
    return false;
}

void BView::MakeFocus(bool focus)
{
    BViewPrivate* p = fPrivate;
    if (p->window == nullptr) {
        // Kept and applied when the view is attached.
        p->wantsFocus = focus;
        return;
    }
    p->SetFocus(focus);
}

// A focus that waits for the view to be attached does not count yet.
bool BView::IsFocus() const
{
    BViewPrivate* p = fPrivate;
    return p->window != nullptr && p->Root()->focus == this;
}

void BView::Invalidate()
{
    fPrivate->Invalidate(nullptr);
}

void BView::Invalidate(BRect rect)
{
    if (!rect.IsValid())
        return;
    // Converted with the present origin. A scroll before the flush does no harm, as ScrollTo marks
    // the whole view.
    QRect part = fPrivate->ToImage(rect);
    fPrivate->Invalidate(&part);
}

void BView::Sync() const
{
    BViewPrivate* p = fPrivate;
    if (p->window != nullptr)
        p->window->Sync();
    else
        p->Push();
}

void BView::Flush() const
{
    BViewPrivate* p = fPrivate;
    if (p->window != nullptr)
        p->window->Flush();
    else
        p->Push();
}

// Updates this view and its children at once, past the window's queued flush. That flush still
// comes, and finds nothing left to do for them.
void BView::FlushOwn()
{
    BViewPrivate* p = fPrivate;
    p->UpdateTree();
    if (p->window == nullptr || p->widget == nullptr || !p->widget->isVisible() ||
        p->widget->thread() != QThread::currentThread())
        return;
    // Qt paints the window's waiting updates, which are this view's alone
    // unless something else was pushed in the same turn.
    QEvent paintNow(QEvent::UpdateRequest);
    // Sent and not posted, so the painting is done when this call returns.
    QCoreApplication::sendEvent(p->widget->window(), &paintNow);
}

void BView::SetViewColor(rgb_color color)
{
    // Takes effect at the next erase; no update of its own, so that Draw may
    // set it without looping.
    fPrivate->viewColor = color;
}

rgb_color BView::ViewColor() const
{
    return fPrivate->viewColor;
}

void BView::SetHighColor(rgb_color color)
{
    fPrivate->state.high = color;
}

rgb_color BView::HighColor() const
{
    return fPrivate->state.high;
}

void BView::SetLowColor(rgb_color color)
{
    fPrivate->state.low = color;
}

rgb_color BView::LowColor() const
{
    return fPrivate->state.low;
}

void BView::SetViewBitmap(const BBitmap* bitmap, uint32, uint32 options)
{
    BViewPrivate* p = fPrivate;
    p->viewBitmap = bqt::ToQImage(bitmap);
    p->hasViewBitmap = !p->viewBitmap.isNull();
    p->viewBitmapOptions = options;
    p->Invalidate(nullptr);
}

void BView::SetViewBitmap(const BBitmap* bitmap, BRect srcRect, BRect, uint32 followFlags,
                          uint32 options)
{
    SetViewBitmap(bitmap, followFlags, options);
    BViewPrivate* p = fPrivate;
    // Cut after the call above, which is early enough: that call just marks the view, and the
    // bitmap is read at the next erase.
    if (p->hasViewBitmap && srcRect.IsValid())
        p->viewBitmap = p->viewBitmap.copy(BViewPrivate::PixelRect(srcRect));
}

void BView::ClearViewBitmap()
{
    fPrivate->viewBitmap = QImage();
    fPrivate->hasViewBitmap = false;
    fPrivate->Invalidate(nullptr);
}

void BView::SetFont(const BFont* font, uint32 mask)
{
    if (font != nullptr)
        fPrivate->state.font.SetTo(*font, mask);
}

void BView::GetFont(BFont* font) const
{
    if (font != nullptr)
        *font = fPrivate->state.font;
}

void BView::SetFontSize(float size)
{
    fPrivate->state.font.SetSize(size);
}

float BView::StringWidth(const char* string) const
{
    return fPrivate->state.font.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
    return fPrivate->state.font.StringWidth(string, length);
}

void BView::GetFontHeight(font_height* height) const
{
    fPrivate->state.font.GetHeight(height);
}

void BView::SetPenSize(float size)
{
    fPrivate->state.penSize = size;
}

float BView::PenSize() const
{
    return fPrivate->state.penSize;
}

void BView::SetLineMode(cap_mode cap, join_mode join, float miterLimit)
{
    fPrivate->state.cap = cap;
    fPrivate->state.join = join;
    fPrivate->state.miter = miterLimit;
}

cap_mode BView::LineCapMode() const
{
    return fPrivate->state.cap;
}

join_mode BView::LineJoinMode() const
{
    return fPrivate->state.join;
}

float BView::LineMiterLimit() const
{
    return fPrivate->state.miter;
}

void BView::SetDrawingMode(drawing_mode mode)
{
    fPrivate->state.mode = mode;
}

drawing_mode BView::DrawingMode() const
{
    return fPrivate->state.mode;
}

// Saves the font, the high and low colours, the pen with its size and line mode, and the drawing
// mode. The scroll origin and the view colour are not part of it.
void BView::PushState()
{
    fPrivate->stateStack.push_back(fPrivate->state);
}

// A call without a matching PushState changes nothing.
void BView::PopState()
{
    if (fPrivate->stateStack.empty())
        return;
    fPrivate->state = fPrivate->stateStack.back();
    fPrivate->stateStack.pop_back();
}

void BView::MovePenTo(BPoint point)
{
    fPrivate->state.pen = point;
}

void BView::MovePenBy(float dx, float dy)
{
    fPrivate->state.pen += BPoint(dx, dy);
}

BPoint BView::PenLocation() const
{
    return fPrivate->state.pen;
}

// ---------------------------------------------------------------- drawing
//
// Pixel (x, y) is the square from (x, y) to (x + 1, y + 1). Coordinates are
// rounded half up first. Fills take every pixel that the shape covers at
// least half; lines one pixel wide are stepped from end to end, both ends
// included; wider lines are filled outlines of their stroke.

namespace {
// Stays in BPoint but on whole numbers, so that adding half a point afterwards hits a pixel centre
// exactly.
BPoint Snap(BPoint p)
{
    return BPoint(float(Round(p.x)), float(Round(p.y)));
}

BRect Snap(BRect r)
{
    return BRect(float(Round(r.left)), float(Round(r.top)), float(Round(r.right)),
                 float(Round(r.bottom)));
}

// Turns a line into the area its pen covers, which FillPath can then fill. Cap modes other than
// round and square end flat, and join modes other than round and bevel are mitred.
QPainterPath StrokeOutline(const QPainterPath& centre, const ViewState& state)
{
    QPainterPathStroker stroker;
    stroker.setWidth(state.penSize);
    stroker.setCapStyle(state.cap == B_ROUND_CAP    ? Qt::RoundCap
                        : state.cap == B_SQUARE_CAP ? Qt::SquareCap
                                                    : Qt::FlatCap);
    stroker.setJoinStyle(state.join == B_ROUND_JOIN   ? Qt::RoundJoin
                         : state.join == B_BEVEL_JOIN ? Qt::BevelJoin
                                                      : Qt::MiterJoin);
    stroker.setMiterLimit(state.miter);
    return stroker.createStroke(centre);
}
} // namespace

// Fills a path given in view coordinates, where a pixel is a square one point wide. The pixels are
// overwritten, not blended, so edges stay hard and drawing the same shape again changes nothing.
void BViewPrivate::FillPath(const QPainterPath& area, rgb_color color)
{
    if (image.isNull())
        return;
    QPainterPath path = area.translated(-Round(origin.x), -Round(origin.y));
    QRect box = Limit(path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1));
    if (box.isEmpty())
        return;
    // Coverage of each device pixel, then every pixel covered at least half:
    // aliased at any ratio, and as fine as the screen.
    QRect device = ToDevice(box);
    // As large as the visible part of the shape, so a huge path costs no more than what shows of
    // it.
    QImage mask(device.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The painter ends with this block, before the mask is read.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Moved in device pixels first and scaled after, so the corner of the box falls exactly on
        // the mask's first pixel.
        painter.translate(-device.left(), -device.top());
        if (scale != 1)
            painter.scale(scale, scale);
        painter.fillPath(path, QColor(0, 0, 0, 255));
    }
    QRgb rgb = qRgb(color.red, color.green, color.blue);
    for (int y = 0; y < device.height(); y++) {
        const uchar* m = mask.constScanLine(y);
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y + device.top())) + device.left();
        // 128 of 255 is the half: a pixel covered by 40 % has about 102 and stays, one covered by
        // 60 % has about 153 and is painted.
        for (int x = 0; x < device.width(); x++)
            if (m[x] >= 128)
                row[x] = rgb;
    }
    Touched(box);
}

// Three ways to draw a line along a path: wide pens as a filled outline, thin ones on a denser
// screen likewise with a one-point pen, and thin ones at a ratio of 1 with Qt's own one-pixel pen.
void BViewPrivate::StrokePath(const QPainterPath& centre, rgb_color color)
{
    if (image.isNull())
        return;
    if (state.penSize >= 1.5f) {
        FillPath(StrokeOutline(centre, state), color);
        return;
    }
    if (scale != 1) {
        // A thin line is a point wide: on a denser screen the filled outline
        // of a one-point pen, so it keeps its place and grows no thinner.
        ViewState thin = state;
        thin.penSize = 1;
        thin.cap = B_SQUARE_CAP;
        FillPath(StrokeOutline(centre, thin), color);
        return;
    }
    // The path runs through pixel centres at half points. Taking the half off puts it on whole
    // numbers, which the thin pen steps as pixels: 10.5 becomes pixel 10.
    QPainterPath path = centre.translated(-Round(origin.x) - 0.5, -Round(origin.y) - 0.5);
    {
        QPainter painter(&image);
        Limit(painter);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Opaque(color));
        // For Qt a width of 0 is a pen one pixel wide at any scaling.
        pen.setWidth(0);
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    Touched(path.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2));
}

// The one way for single lines, from StrokeLine and the line arrays alike. Both ends are rounded
// first, so a line covers the same pixels wherever the fractions lie.
void BViewPrivate::StrokeSegment(BPoint a, BPoint b, rgb_color color)
{
    a = Snap(a);
    b = Snap(b);
    if (state.penSize >= 1.5f) {
        QPainterPath line(Centre(a));
        line.lineTo(Centre(b));
        if (a == b) {
            // A dot as wide as the pen.
            float r = state.penSize / 2;
            // A line without length has no direction to widen, so it gets a shape of its own. A
            // pen of 5 at point 10 reaches from 10.5 - 2.5 to 10.5 + 2.5 and covers the pixels 8
            // to 12.
            QPainterPath dot;
            if (state.cap == B_ROUND_CAP)
                dot.addEllipse(Centre(a), r, r);
            else
                dot.addRect(QRectF(Centre(a) - QPointF(r, r), QSizeF(2 * r, 2 * r)));
            FillPath(dot, color);
            return;
        }
        FillPath(StrokeOutline(line, state), color);
        return;
    }
    if (image.isNull())
        return;
    QPoint p1(Round(a.x) - Round(origin.x), Round(a.y) - Round(origin.y));
    QPoint p2(Round(b.x) - Round(origin.x), Round(b.y) - Round(origin.y));
    if (scale != 1) {
        ScaledSegment(p1, p2, color);
        return;
    }
    {
        QPainter painter(&image);
        Limit(painter);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Opaque(color));
        pen.setWidth(0);
        painter.setPen(pen);
        if (p1 == p2)
            painter.drawPoint(p1);
        else
            painter.drawLine(p1, p2);
    }
    Touched(QRect(p1, p2).normalized().adjusted(-1, -1, 1, 1));
}

// Thin lines on a denser screen, in points of the image. At a ratio of 2 a level line from 3 to 5
// in row 7 fills the device pixels 6 to 11 in the rows 14 and 15.
void BViewPrivate::ScaledSegment(QPoint p1, QPoint p2, rgb_color color)
{
    QRect span = QRect(p1, p2).normalized();
    if (p1.x() == p2.x() || p1.y() == p2.y()) {
        // Level, upright and single points fill the points they cover.
        span = Limit(span);
        if (span.isEmpty())
            return;
        FillPoints(span, qRgb(color.red, color.green, color.blue));
        Touched(span);
        return;
    }
    // Slanted: the same steps on the device pixels, with a square brush a
    // point wide, so the line is as thick as a level one.
    int brush = std::max(1, Round(float(scale)));
    QPoint d1(ToDevicePixel(p1.x(), scale), ToDevicePixel(p1.y(), scale));
    QPoint d2(ToDevicePixel(p2.x(), scale), ToDevicePixel(p2.y(), scale));
    {
        QPainter painter(&image);
        Limit(painter);
        // Device pixels from here on: the image's own ratio undone.
        painter.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale));
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Opaque(color));
        pen.setWidth(0);
        painter.setPen(pen);
        // Draws the line once for each pixel of the brush, shifted by it: at a ratio of 2 four
        // times, at 1.25 once.
        for (int dy = 0; dy < brush; dy++)
            for (int dx = 0; dx < brush; dx++)
                painter.drawLine(d1 + QPoint(dx, dy), d2 + QPoint(dx, dy));
    }
    Touched(span.adjusted(-1, -1, 1, 1));
}

void BView::StrokeLine(BPoint toPoint)
{
    StrokeLine(fPrivate->state.pen, toPoint);
}

void BView::StrokeLine(BPoint start, BPoint end)
{
    // The pen moves on even if nothing can be drawn, so a chain of StrokeLine(toPoint) calls keeps
    // its course.
    fPrivate->state.pen = end;
    fPrivate->StrokeSegment(start, end, fPrivate->state.high);
}

void BView::StrokeRect(BRect rect)
{
    BViewPrivate* p = fPrivate;
    rect = Snap(rect);
    if (p->image.isNull() || !rect.IsValid())
        return;
    if (p->state.penSize < 1.5f) {
        // The ring of the rect's outermost pixels: its four edges.
        QRect r = p->ToImage(rect);
        QRect edges[4] = {
            QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
            QRect(r.left(), r.top(), 1, r.height()), QRect(r.right(), r.top(), 1, r.height())};
        QRgb c = qRgb(p->state.high.red, p->state.high.green, p->state.high.blue);
        QRect touched;
        // Each edge is cut by itself, so an edge outside the clip vanishes instead of reappearing
        // along the clip's border. The corners belong to two edges and are filled twice in the
        // same colour.
        for (const QRect& edge : edges) {
            QRect e = p->Limit(edge);
            if (e.isEmpty())
                continue;
            p->FillPoints(e, c);
            touched = touched.united(e);
        }
        p->Touched(touched);
        return;
    }
    QPainterPath centre;
    centre.addRect(CentreRect(rect));
    // StrokePath reads the join from the state, and a rect needs square corners whatever is set
    // there; the caller's state comes back after it.
    ViewState saved = p->state;
    p->state.join = B_MITER_JOIN;
    p->StrokePath(centre, p->state.high);
    p->state = saved;
}

// Both edges are included: a rect from 0 to 9 each way fills 100 pixels. One with its right left
// of its left, or its bottom above its top, fills nothing.
void BView::FillRect(BRect rect)
{
    BViewPrivate* p = fPrivate;
    rect = Snap(rect);
    if (p->image.isNull() || !rect.IsValid())
        return;
    QRect r = p->Limit(p->ToImage(rect));
    if (r.isEmpty())
        return;
    p->FillPoints(r, qRgb(p->state.high.red, p->state.high.green, p->state.high.blue));
    p->Touched(r);
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius)
{
    rect = Snap(rect);
    if (!rect.IsValid())
        return;
    QPainterPath path;
    // Stroked shapes run along the border pixels' centres, filled ones take the whole Area, so
    // both cover the same outer pixels. Negative radii count as 0 and give square corners.
    path.addRoundedRect(CentreRect(rect), std::max(0.f, xRadius), std::max(0.f, yRadius));
    fPrivate->StrokePath(path, fPrivate->state.high);
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius)
{
    rect = Snap(rect);
    if (!rect.IsValid())
        return;
    QPainterPath path;
    path.addRoundedRect(Area(rect), std::max(0.f, xRadius), std::max(0.f, yRadius));
    fPrivate->FillPath(path, fPrivate->state.high);
}

// The rect reaches from centre minus radius to centre plus radius, both included: a centre of 10
// and a radius of 5 cover the pixels 5 to 15, 11 in all.
void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius)
{
    StrokeEllipse(
        BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius));
}

void BView::StrokeEllipse(BRect rect)
{
    rect = Snap(rect);
    if (!rect.IsValid())
        return;
    QPainterPath path;
    path.addEllipse(CentreRect(rect));
    fPrivate->StrokePath(path, fPrivate->state.high);
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius)
{
    FillEllipse(
        BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius));
}

void BView::FillEllipse(BRect rect)
{
    rect = Snap(rect);
    if (!rect.IsValid())
        return;
    QPainterPath path;
    path.addEllipse(Area(rect));
    fPrivate->FillPath(path, fPrivate->state.high);
}

void BView::StrokeArc(BRect rect, float startAngle, float arcAngle)
{
    rect = Snap(rect);
    if (!rect.IsValid())
        return;
    QPainterPath path;
    QRectF r = CentreRect(rect);
    // Without this the path would start with a straight line from 0, 0 to the beginning of the
    // arc. Angles are in degrees, counter-clockwise from three o'clock.
    path.arcMoveTo(r, startAngle);
    path.arcTo(r, startAngle, arcAngle);
    fPrivate->StrokePath(path, fPrivate->state.high);
}

void BView::StrokeArc(BPoint center, float xRadius, float yRadius, float startAngle, float arcAngle)
{
    StrokeArc(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius),
              startAngle, arcAngle);
}

void BView::FillArc(BRect rect, float startAngle, float arcAngle)
{
    rect = Snap(rect);
    if (!rect.IsValid())
        return;
    QRectF r = Area(rect);
    // Starting in the centre lets arcTo add the first straight side and closeSubpath the second,
    // which makes a slice of the pie.
    QPainterPath path(r.center());
    path.arcTo(r, startAngle, arcAngle);
    path.closeSubpath();
    fPrivate->FillPath(path, fPrivate->state.high);
}

void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3)
{
    QPainterPath path(Centre(Snap(p1)));
    path.lineTo(Centre(Snap(p2)));
    path.lineTo(Centre(Snap(p3)));
    path.closeSubpath();
    fPrivate->StrokePath(path, fPrivate->state.high);
}

// The outline is made with a fresh ViewState, so the pen size and joins set at the moment do not
// change the filled area.
void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3)
{
    QPainterPath path(Centre(Snap(p1)));
    path.lineTo(Centre(Snap(p2)));
    path.lineTo(Centre(Snap(p3)));
    path.closeSubpath();
    // The outline belongs to the triangle as well.
    fPrivate->FillPath(path.united(StrokeOutline(path, ViewState())), fPrivate->state.high);
}

// Starts over, dropping lines from an array that was not ended. The count just reserves space;
// more lines may follow.
void BView::BeginLineArray(int32 count)
{
    fPrivate->lineArray.clear();
    fPrivate->lineArray.reserve(size_t(std::max(0, count)));
    fPrivate->inLineArray = true;
}

// Outside of BeginLineArray and EndLineArray the line is ignored.
void BView::AddLine(BPoint start, BPoint end, rgb_color color)
{
    if (!fPrivate->inLineArray)
        return;
    fPrivate->lineArray.push_back(LineArrayEntry{start, end, color});
}

// Nothing is drawn before this call, so the lines get their own colours but the pen size and caps
// that are set now.
void BView::EndLineArray()
{
    BViewPrivate* p = fPrivate;
    p->inLineArray = false;
    std::vector<LineArrayEntry> lines;
    lines.swap(p->lineArray);
    // One push for the whole array.
    p->updateDepth++;
    for (const LineArrayEntry& line : lines)
        p->StrokeSegment(line.start, line.end, line.color);
    p->updateDepth--;
    // Inside a Draw the depth is still above 0 here, and Update does the push.
    if (p->updateDepth == 0)
        p->Push();
}

namespace {
// Text on a denser screen, placed as on a 1x image: glyphs start on quarter
// points (where Qt puts them at 1x) and the baseline on a whole point, so a
// label keeps its place at every ratio and only its shapes get finer.
void DrawAtPoints(QPainter& painter, const QFont& font, QPointF baseline, const QString& text)
{
    QTextLayout layout(text, font, bqt::MeasureDevice());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    // The layout gives glyph places from the top of its line, so the ascent comes off to put its
    // baseline on the given one.
    QPointF origin = baseline - QPointF(0, line.ascent());
    for (QGlyphRun run : layout.glyphRuns()) {
        // An x of 10.3 goes down to 10.25, while the y is rounded to a whole point.
        QList<QPointF> positions = run.positions();
        for (QPointF& at : positions) {
            at += origin;
            at = QPointF(std::floor(at.x() * 4) / 4, Round(float(at.y())));
        }
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
}
} // namespace

// Null becomes a length of 0, which moves nothing and draws nothing.
void BView::DrawString(const char* string)
{
    DrawString(string, string ? int32(strlen(string)) : 0, fPrivate->state.pen);
}

void BView::DrawString(const char* string, BPoint location)
{
    DrawString(string, string ? int32(strlen(string)) : 0, location);
}

void BView::DrawString(const char* string, int32 length)
{
    DrawString(string, length, fPrivate->state.pen);
}

// Draws with the pen at the start of the baseline and leaves it behind the text: 30 points of text
// from 10 move it to 40, where the next string without a location goes on. An empty string still
// sets the pen to the location.
void BView::DrawString(const char* string, int32 length, BPoint location)
{
    BViewPrivate* p = fPrivate;
    p->state.pen = location;
    if (string == nullptr || length <= 0)
        return;
    const BFontFace* face = BFontFace::Of(p->state.font);
    if (face == nullptr)
        return;
    QString text = bqt::FromBytes(string, length);
    const QFont& font = face->font;
    const QFontMetricsF& metrics = face->metrics;
    float width = float(metrics.horizontalAdvance(text));
    // Done before the image is checked, so a view without an area moves its pen all the same.
    p->state.pen.x += width;
    if (p->image.isNull())
        return;
    {
        QPainter painter(&p->image);
        p->Limit(painter);
        painter.setFont(font);
        painter.setPen(Opaque(p->state.high));
        // Follows Limit on purpose, since the clip is in points of the image and the text in view
        // coordinates.
        painter.translate(-Round(p->origin.x), -Round(p->origin.y));
        // The baseline runs along the bottom of the pen's pixel row.
        if (p->scale == 1)
            painter.drawText(QPointF(location.x, location.y + 1), text);
        else
            DrawAtPoints(painter, font, QPointF(location.x, location.y + 1), text);
    }
    // Two points wider on each side than the measured text, for glyphs that reach beyond their
    // advance.
    BRect r(location.x - 2, location.y - float(metrics.ascent()) - 2, location.x + width + 2,
            location.y + float(metrics.descent()) + 2);
    p->Touched(p->ToImage(r));
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
    DrawBitmap(bitmap, fPrivate->state.pen);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
    QImage picture = bqt::ToQImage(bitmap);
    if (picture.isNull())
        return;
    // The - 1 keeps the picture at its own size, as the last pixel is included: 32 pixels at 10
    // reach from 10 to 41, and nothing is scaled.
    DrawBitmap(bitmap, BRect(where.x, where.y, where.x + picture.width() - 1,
                             where.y + picture.height() - 1));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect dstRect)
{
    QImage picture = bqt::ToQImage(bitmap);
    if (picture.isNull())
        return;
    DrawBitmap(bitmap, BRect(0, 0, picture.width() - 1, picture.height() - 1), dstRect);
}

// The other versions end here. The source is in pixels of the bitmap, the target in view
// coordinates, and a difference in size scales the picture.
void BView::DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect)
{
    BViewPrivate* p = fPrivate;
    QImage picture = bqt::ToQImage(bitmap);
    if (picture.isNull() || p->image.isNull() || !dstRect.IsValid() || !srcRect.IsValid())
        return;
    {
        QPainter painter(&p->image);
        p->Limit(painter);
        QRect dst = p->ToImage(dstRect);
        QRect src = BViewPrivate::PixelRect(srcRect);
        // Smoothed only when the picture is scaled: a pixel drawn on a point
        // stays sharp, also on a denser screen, where it covers whole pixels.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, dst.size() != src.size());
        painter.drawImage(dst, picture, src);
    }
    p->Touched(p->ToImage(dstRect));
}

// ---------------------------------------------------------------- mouse

MouseTrack& MouseTrack::Get()
{
    // One track for all windows, made at the first call.
    static MouseTrack track;
    return track;
}

// Notes an input and gives it a number by which Dispatching finds it again. At most 4096 are kept,
// the oldest going first.
uint64 MouseTrack::Record(BPoint screen, uint32 buttons)
{
    Snapshot s{screen, buttons, nextSeq++};
    pending.push_back(s);
    while (pending.size() > 4096)
        pending.pop_front();
    // While a handler runs, the state it sees moves on through Next alone, so a loop that polls
    // gets the inputs in their order.
    if (dispatchDepth == 0)
        current = s;
    return s.seq;
}

// Called before a handler runs, to bring the state up to the very input it is about. With 5, 6 and
// 7 waiting and a seq of 6, number 6 becomes current and 7 stays for Next.
void MouseTrack::Dispatching(uint64 seq, bool isDown)
{
    while (!pending.empty() && pending.front().seq <= seq) {
        current = pending.front();
        pending.pop_front();
    }
    // A count and not a flag, since handlers can nest when Next runs the event loop.
    dispatchDepth++;
    fresh = isDown;
}

// Goes with one call of Dispatching. A press nobody has looked at is no longer new afterwards.
void MouseTrack::Finished()
{
    if (dispatchDepth > 0)
        dispatchDepth--;
    fresh = false;
}

// The state a polling loop sees next. A change of the buttons is handed out by itself, so a quick
// press and release are not merged away: with two moves and a release waiting, the first call
// gives the second move and the next call the release.
MouseTrack::Snapshot MouseTrack::Next(bool checkQueue)
{
    if (fresh) {
        // The first look inside MouseDown sees that press.
        fresh = false;
        // The input is not read here, so a click that is already released still shows its button
        // down once.
        return current;
    }
    // Looks at the window system's input now and then: often enough for a
    // hand on the mouse, rarely enough for loops that ask at every card.
    static bigtime_t lastLook = 0;
    // In microseconds, so Qt's events are handled at most once in 2 milliseconds. Handling them
    // can record new input, which is why it comes before pending is read.
    bigtime_t now = system_time();
    if (checkQueue && QCoreApplication::instance() != nullptr && now - lastLook >= 2000) {
        lastLook = now;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    if (!pending.empty()) {
        if (pending.front().buttons != current.buttons) {
            current = pending.front();
            pending.pop_front();
        } else {
            // Moves with the same buttons: take the latest of them.
            while (!pending.empty() && pending.front().buttons == current.buttons) {
                current = pending.front();
                pending.pop_front();
            }
        }
    }
    // With nothing new the last state is repeated.
    return current;
}

// The position is kept in screen coordinates and converted for the view that asks. Either pointer
// may be null.
void BView::GetMouse(BPoint* location, uint32* buttons, bool checkQueue)
{
    MouseTrack::Snapshot s = MouseTrack::Get().Next(checkQueue);
    if (location != nullptr)
        *location = ConvertFromScreen(s.screen);
    if (buttons != nullptr)
        *buttons = s.buttons;
}

// ---------------------------------------------------------------- images

namespace {
// What is read from a window's images includes what waits for its flush.
void FlushBeforeReading(BViewPrivate* p)
{
    // From inside a Draw of the same window FlushTree returns at once, and the image is read as
    // drawn so far.
    if (p->window != nullptr && !BViewPrivate::sPainting)
        p->Root()->FlushTree();
}
} // namespace

rgb_color BView::PixelAt(float x, float y) const
{
    const BViewPrivate* p = fPrivate;
    FlushBeforeReading(fPrivate);
    QPoint at(Round(x) - Round(p->origin.x), Round(y) - Round(p->origin.y));
    // Points outside the view read as zero in all four parts, alpha included.
    if (!p->Area().contains(at))
        return make_color(0, 0, 0, 0);
    // A point reads as the device pixel at its top-left.
    QPoint device = p->ToDevice(QRect(at, QSize(1, 1))).topLeft();
    if (!p->image.rect().contains(device))
        return make_color(0, 0, 0, 0);
    return bqt::FromQColor(QColor::fromRgb(p->image.pixel(device)));
}

bool BView::WriteImage(const char* pngPath, bool withChildren) const
{
    const BViewPrivate* p = fPrivate;
    FlushBeforeReading(fPrivate);
    if (pngPath == nullptr || p->image.isNull())
        return false;
    // The view's own image alone; without a widget the children are left out even if they were
    // asked for.
    if (!withChildren || p->widget == nullptr)
        return p->image.save(QString::fromUtf8(pngPath), "PNG");
    // At the image's own ratio: the children show as sharp as on the screen.
    QImage composed(p->image.size(), QImage::Format_RGB32);
    composed.setDevicePixelRatio(p->scale);
    composed.fill(Qt::black);
    p->widget->render(&composed, QPoint(), QRegion(),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return composed.save(QString::fromUtf8(pngPath), "PNG");
}
