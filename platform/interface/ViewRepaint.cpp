// The backing image of a view and its lazy repaint: the image's size and
// device pixel ratio, marking parts for the next flush, the flush of a
// window's tree (erase, Draw, push to the screen), the view colour and
// bitmap the erase lays down, and reading the image back.

#include "platform/interface/View.h"

#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "platform/interface/Window.h"
#include "platform/interface/private/ViewPrivate.h"

using bqt::Round;
using view_private::Opaque;
using view_private::ToDevicePixel;

// ---------------------------------------------------------------- the image

QRect BViewPrivate::PixelRect(BRect r)
{
    return QRect(QPoint(Round(r.left), Round(r.top)), QPoint(Round(r.right), Round(r.bottom)));
}

QSize BViewPrivate::ImageSize() const
{
    QRect r = PixelRect(frame);
    return QSize(std::max(0, r.width()), std::max(0, r.height()));
}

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
    return 1;
}

QRect BViewPrivate::ToImage(BRect r) const
{
    QRect px = PixelRect(r);
    return px.translated(-Round(origin.x), -Round(origin.y));
}

BRect BViewPrivate::ToView(const QRect& r) const
{
    float ox = float(Round(origin.x)), oy = float(Round(origin.y));
    return BRect(float(r.left()) + ox, float(r.top()) + oy, float(r.right()) + ox,
                 float(r.bottom()) + oy);
}

void BViewPrivate::Limit(QPainter& painter) const
{
    if (!clip.isNull())
        painter.setClipRect(clip);
}

QRect BViewPrivate::Limit(QRect r) const
{
    r &= Area();
    if (!clip.isNull())
        r &= clip;
    return r;
}

void BViewPrivate::ResizeImage()
{
    QSize size = ImageSize();
    qreal ratio = DeviceRatio();
    if (imageSize == size && scale == ratio)
        return;
    imageSize = size;
    scale = ratio;
    image = QImage(ToDevice(Area()).size(), QImage::Format_RGB32);
    bqt::Make72Dpi(image);
    if (!image.isNull()) {
        image.setDevicePixelRatio(ratio);
        image.fill(Opaque(viewColor));
    }
    needsUpdate = true;
    RequestFlush();
}

// ---------------------------------------------------------------- updates

void BViewPrivate::Touched(const QRect& imageRect)
{
    QRect r = imageRect & Area();
    if (r.isEmpty())
        return;
    dirty = dirty.united(r);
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
    top->flushScheduled = false;
    // Drawn now; Qt paints it with the rest of the turn's updates.
    top->FlushTree();
    window->Unlock();
}
} // namespace

bool BViewPrivate::sPainting = false;

void BView::SetScreenHook(ScreenHook hook)
{
    sScreenHook = hook;
}

void BViewPrivate::Shown(const BView* view)
{
    if (sScreenHook != nullptr)
        sScreenHook(view);
}

void BViewPrivate::Invalidate(const QRect* part)
{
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
    QMetaObject::invokeMethod(
        app, [target] { FlushWindow(target); }, Qt::QueuedConnection);
}

void BViewPrivate::FlushTree()
{
    if (flushing || !treePending)
        return;
    flushing = true;
    treePending = false;
    UpdateTree();
    flushing = false;
}

void BViewPrivate::Push()
{
    if (dirty.isEmpty())
        return;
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
            int startX = (viewBitmapOptions & B_TILE_BITMAP_X) ? -(((ox % w) + w) % w) : -ox;
            int startY = (viewBitmapOptions & B_TILE_BITMAP_Y) ? -(((oy % h) + h) % h) : -oy;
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

void BViewPrivate::Update()
{
    if (inDraw)
        return; // joins the running update
    if (window == nullptr) {
        needsUpdate = true;
        return;
    }
    ResizeImage();
    bool whole = needsUpdate;
    needsUpdate = false;
    QRect part = whole ? Area() : invalid & Area();
    invalid = QRect();
    if (image.isNull() || part.isEmpty())
        return;
    updateDepth++;
    // A part is erased and drawn with the drawing kept inside it, so what
    // lies around stays as it was.
    if (!whole)
        clip = part;
    Erase();
    if (flags & B_WILL_DRAW) {
        inDraw = true;
        view->Draw(whole ? view->Bounds() : ToView(part));
        inDraw = false;
    }
    clip = QRect();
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
    if (needsUpdate || !invalid.isNull())
        Update();
    if (!dirty.isEmpty() && updateDepth == 0)
        Push();
}

// ---------------------------------------------------------------- BView

void BView::Invalidate()
{
    fPrivate->Invalidate(nullptr);
}

void BView::Invalidate(BRect rect)
{
    if (!rect.IsValid())
        return;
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
    if (p->hasViewBitmap && srcRect.IsValid())
        p->viewBitmap = p->viewBitmap.copy(BViewPrivate::PixelRect(srcRect));
}

void BView::ClearViewBitmap()
{
    fPrivate->viewBitmap = QImage();
    fPrivate->hasViewBitmap = false;
    fPrivate->Invalidate(nullptr);
}

// ---------------------------------------------------------------- images

namespace {
// What is read from a window's images includes what waits for its flush.
void FlushBeforeReading(BViewPrivate* p)
{
    if (p->window != nullptr && !BViewPrivate::sPainting)
        p->Root()->FlushTree();
}
} // namespace

rgb_color BView::PixelAt(float x, float y) const
{
    const BViewPrivate* p = fPrivate;
    FlushBeforeReading(fPrivate);
    QPoint at(Round(x) - Round(p->origin.x), Round(y) - Round(p->origin.y));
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
