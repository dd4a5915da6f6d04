// The Qt side of views: paint events show the backing image; mouse, key and
// drop events become messages in the window's queue.

#include <QColor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/app/Message.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/Window.h"
#include "platform/interface/private/ViewPrivate.h"
#include "platform/storage/Entry.h"

namespace {
// Microseconds from the steady clock, whose start point is arbitrary: two values can be subtracted
// to time a gap between events, but neither is a time of day.
int64 Now()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Turns a position inside the widget into the view's coordinates by adding the corner of Bounds,
// which moves when the view scrolls. With bounds starting at (0, 100), a local (10.7, 3.2) becomes
// (10, 103). Floor, not a cast, keeps positions left of or above the widget on the right side of
// zero: -0.5 becomes -1, where a cast would give 0.
BPoint ViewPoint(BView* view, const QPointF& local)
{
    BRect b = view->Bounds();
    return BPoint(float(std::floor(local.x())) + b.left, float(std::floor(local.y())) + b.top);
}

BPoint ScreenPoint(const QPointF& global)
{
    return BPoint(float(std::floor(global.x())), float(std::floor(global.y())));
}
} // namespace

namespace bqt {

uint32 ButtonsOf(Qt::MouseButtons buttons)
{
    uint32 mask = 0;
    if (buttons & Qt::LeftButton)
        mask |= B_PRIMARY_MOUSE_BUTTON;
    if (buttons & Qt::RightButton)
        mask |= B_SECONDARY_MOUSE_BUTTON;
    if (buttons & Qt::MiddleButton)
        mask |= B_TERTIARY_MOUSE_BUTTON;
    return mask;
}

uint32 ModifiersOf(Qt::KeyboardModifiers modifiers)
{
    // Ctrl plays the Command key; Alt is the option key.
    uint32 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= B_SHIFT_KEY;
    if (modifiers & Qt::ControlModifier)
        mask |= B_COMMAND_KEY;
    if (modifiers & Qt::AltModifier)
        mask |= B_OPTION_KEY;
    if (modifiers & Qt::MetaModifier)
        mask |= B_CONTROL_KEY;
    return mask;
}

// Builds the key message for both presses and releases. False means the key has neither a mapping,
// nor text, nor a printable code, as with Shift alone or F1; the message is then left untouched
// and the caller hands the event back to Qt.
bool KeyMessage(QKeyEvent* event, bool down, BMessage* message)
{
    int32 raw = 0;
    switch (event->key()) {
    case Qt::Key_Backspace:
        raw = B_BACKSPACE;
        break;
    case Qt::Key_Tab:
        raw = B_TAB;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        raw = B_ENTER;
        break;
    case Qt::Key_Escape:
        raw = B_ESCAPE;
        break;
    case Qt::Key_Left:
        raw = B_LEFT_ARROW;
        break;
    case Qt::Key_Right:
        raw = B_RIGHT_ARROW;
        break;
    case Qt::Key_Up:
        raw = B_UP_ARROW;
        break;
    case Qt::Key_Down:
        raw = B_DOWN_ARROW;
        break;
    case Qt::Key_Delete:
        raw = B_DELETE;
        break;
    case Qt::Key_Home:
        raw = B_HOME;
        break;
    case Qt::Key_End:
        raw = B_END;
        break;
    case Qt::Key_PageUp:
        raw = B_PAGE_UP;
        break;
    case Qt::Key_PageDown:
        raw = B_PAGE_DOWN;
        break;
    default:
        break;
    }
    std::string bytes;
    // A key from the switch carries its one mapped byte, and whatever text Qt attaches to it is
    // ignored.
    if (raw != 0) {
        bytes.push_back(char(raw));
    } else {
        QString text = event->text();
        if (text.isEmpty()) {
            // Some key combinations come without text. A printable key code then stands in for it,
            // in lower case: Key_A, 0x41, gives "a".
            int key = event->key();
            if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
                text = QString(QChar(key)).toLower();
            else
                return false;
        }
        bytes = text.toUtf8().toStdString();
        // Shift+A gives bytes "A" but raw 'a', and Key_5 gives '5'. A key beyond ASCII falls back
        // to the first UTF-8 byte of its text, so é gives 0xC3. Reading bytes[0] needs a text that
        // is not empty, which the branch above ensures.
        int key = event->key();
        // The character without modifiers (letters in lower case).
        raw = key >= Qt::Key_A && key <= Qt::Key_Z ? 'a' + (key - Qt::Key_A)
              : key >= Qt::Key_Space && key < 0x7f ? key
                                                   : int32(uint8(bytes[0]));
    }
    *message = BMessage(down ? B_KEY_DOWN : B_KEY_UP);
    message->AddInt64("when", Now());
    message->AddInt32("modifiers", int32(ModifiersOf(event->modifiers())));
    message->AddInt32("key", int32(event->nativeScanCode()));
    message->AddInt32("raw_char", raw);
    message->AddString("bytes", bytes.c_str());
    // One entry for each UTF-8 byte, in order: é adds 0xC3 and 0xA9, held in an int8 as -61 and
    // -87. A reader has to go back to unsigned to get the byte values.
    for (unsigned char c : bytes)
        message->AddInt8("byte", int8(c));
    // The field is present only for repeats, so its absence means a first press or a real release.
    if (event->isAutoRepeat())
        message->AddInt32("be:key_repeat", 1);
    return true;
}

// The one test for what a view takes: a colour, or at least one local file among the URLs. The
// drag handlers and DropMessage share it, so the answer given while dragging agrees with what the
// drop then does.
bool CanDrop(const QMimeData* data)
{
    if (data == nullptr)
        return false;
    if (data->hasColor())
        return true;
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                return true;
    }
    return false;
}

// Leaves the message untouched when it returns false. Data with both a colour and files fills both
// kinds of field.
bool DropMessage(const QMimeData* data, BMessage* message)
{
    if (!CanDrop(data))
        return false;
    *message = BMessage(B_SIMPLE_DATA);
    if (data->hasColor()) {
        // Data that is no colour must not pass for black.
        const QColor c = qvariant_cast<QColor>(data->colorData());
        // hasColor only says that a colour format is offered; the cast yields an invalid QColor
        // when the data cannot be converted. The flag field lets the receiver tell that case from
        // a drop without any colour.
        if (c.isValid()) {
            rgb_color color = FromQColor(c);
            message->AddData("RGBColor", B_RGB_COLOR_TYPE, &color, sizeof(color));
        } else {
            message->AddBool(B_UNREADABLE_COLOR_FIELD, true);
        }
    }
    if (data->hasUrls()) {
        // CanDrop is satisfied by a single local file, so a mixed list can still hold web links,
        // which are skipped here.
        for (const QUrl& url : data->urls()) {
            if (!url.isLocalFile())
                continue;
            entry_ref ref(url.toLocalFile().toUtf8().constData());
            message->AddRef("refs", &ref);
        }
    }
    return true;
}

} // namespace bqt

ViewWidget::ViewWidget(BView* view) : fView(view)
{
    // With these two attributes Qt does not clear the area before a paint; paintEvent covers it
    // from the backing image, which avoids a flash of background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
    BViewPrivate::InstallAccessibility();
    hide();
}

// ResizeImage runs before Qt's own handling and returns at once if size and ratio are unchanged.
// Otherwise it makes a fresh image and requests a flush, so the view is drawn again.
bool ViewWidget::event(QEvent* event)
{
    // On another screen the image is made anew at that screen's ratio.
    if (event->type() == QEvent::ScreenChangeInternal && fView != nullptr)
        fView->Private()->ResizeImage();
    return QWidget::event(event);
}

void ViewWidget::paintEvent(QPaintEvent* event)
{
    if (fView == nullptr)
        return;
    const QImage& image = fView->Private()->image;
    QPainter painter(this);
    if (image.isNull())
        return;
    // The image's device pixels go to the screen's one to one when the
    // ratios agree.
    QRect r = event->rect();
    // The target rectangle is in widget units, the source in the image's device pixels. At ratio
    // 2, an exposed 30 by 40 at (10, 20) is read as 60 by 80 at (20, 40).
    qreal s = image.devicePixelRatio();
    painter.drawImage(QRectF(r), image,
                      QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s));
    if (fKeyFocus && hasFocus()) {
        // On the screen only, over the view's own picture, which stays as
        // the view drew it.
        QPen pen(QColor(30, 100, 230), 2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the line, so the inset of 1 keeps the whole stroke
        // inside: at width 100 it covers 0 to 2 and 98 to 100.
        painter.drawRect(QRectF(1, 1, width() - 2, height() - 2));
    }
    // The screen hook may read pixels back. While this flag is set such a read skips flushing the
    // tree, which would otherwise run Draw in the middle of a Qt paint. The flag is shared by all
    // views and has to be cleared right after the hook.
    BViewPrivate::sPainting = true;
    BViewPrivate::Shown(fView);
    BViewPrivate::sPainting = false;
}

// Common path of the four mouse handlers: the position and buttons are recorded in MouseTrack
// first, and the number Record returns travels with the message as "be:seq".
static void PostMouse(ViewWidget* widget, uint32 what, QMouseEvent* event, int32 clicks)
{
    BView* view = widget->View();
    if (view == nullptr)
        return;
    // Qt reports the buttons as they are after the event: a press includes its own button, and
    // releasing the only held button gives 0.
    uint32 buttons = bqt::ButtonsOf(event->buttons());
    BPoint screen = ScreenPoint(event->globalPosition());
    uint64 seq = MouseTrack::Get().Record(screen, buttons);
    BMessage message(what);
    BPoint where = ViewPoint(view, event->position());
    message.AddInt64("when", Now());
    message.AddPoint("where", where);
    message.AddPoint("be:view_where", where);
    message.AddPoint("screen_where", screen);
    message.AddInt32("buttons", int32(buttons));
    message.AddInt32("modifiers", int32(bqt::ModifiersOf(event->modifiers())));
    if (what == B_MOUSE_DOWN)
        message.AddInt32("clicks", clicks);
    message.AddInt64("be:seq", int64(seq));
    BViewPrivate::PostInput(view, message);
    event->accept();
}

void ViewWidget::mousePressEvent(QMouseEvent* event)
{
    PostMouse(this, B_MOUSE_DOWN, event, 1);
}

// Qt delivers the second press of a double click here instead of as a press event. Without this
// handler's B_MOUSE_DOWN the view would get a second release with no press before it.
void ViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    PostMouse(this, B_MOUSE_DOWN, event, 2);
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    PostMouse(this, B_MOUSE_UP, event, 0);
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    PostMouse(this, B_MOUSE_MOVED, event, 0);
}

void ViewWidget::wheelEvent(QWheelEvent* event)
{
    if (fView == nullptr)
        return;
    BMessage message(B_MOUSE_WHEEL_CHANGED);
    // One usual wheel notch is 120 in Qt's units, and the sign is turned: a notch away from the
    // user, +120, becomes -1. Finer wheels give fractions, such as -0.25 for 30.
    message.AddFloat("be:wheel_delta_x", -event->angleDelta().x() / 120.0f);
    message.AddFloat("be:wheel_delta_y", -event->angleDelta().y() / 120.0f);
    BViewPrivate::PostInput(fView, message);
    event->accept();
}

// QWidget::event offers a Tab without Ctrl or Alt to focusNextPrevChild first, so such a Tab
// arrives here only when that returns false.
void ViewWidget::keyPressEvent(QKeyEvent* event)
{
    BMessage message;
    if (fView == nullptr || !bqt::KeyMessage(event, true, &message)) {
        QWidget::keyPressEvent(event);
        return;
    }
    BViewPrivate::PostInput(fView, message);
    event->accept();
}

void ViewWidget::keyReleaseEvent(QKeyEvent* event)
{
    BMessage message;
    if (fView == nullptr || !bqt::KeyMessage(event, false, &message)) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    BViewPrivate::PostInput(fView, message);
    event->accept();
}

void ViewWidget::focusInEvent(QFocusEvent* event)
{
    // Focus given by Qt (tab navigation) is the view's focus as well.
    if (fView != nullptr && fView->Window() != nullptr && !fView->IsFocus())
        fView->Private()->Root()->focus = fView;
    // Only focus that came by Tab or Shift+Tab shows the frame in paintEvent; any other reason
    // clears the flag.
    fKeyFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (fKeyFocus)
        update();
    QWidget::focusInEvent(event);
}

void ViewWidget::focusOutEvent(QFocusEvent* event)
{
    // The frame was never drawn into the backing image, so a plain repaint removes it without
    // calling the view's Draw.
    if (fKeyFocus) {
        fKeyFocus = false;
        update();
    }
    QWidget::focusOutEvent(event);
}

namespace {

// The widget that takes a view's keyboard focus.
QWidget* FocusTarget(BView* view)
{
    BViewPrivate* p = view->Private();
    return p->native != nullptr ? p->native.data() : p->widget.data();
}

// The navigable views under view in reading order: each view before its
// children, the children of one parent by their top, then their left, so
// that the order follows the window as it is laid out now.
void Navigable(BView* view, std::vector<BView*>* out)
{
    BViewPrivate* p = view->Private();
    // A hidden view takes its whole subtree out of the order. A view that fails the test below is
    // left out alone, and its children are still visited.
    if (p->hidden)
        return;
    QWidget* target = FocusTarget(view);
    if ((p->flags & B_NAVIGABLE) && target != nullptr && target->isVisible() && target->isEnabled())
        out->push_back(view);
    // Sorting works on a copy, so the parent's own child order stays as it is. Tops are compared
    // exactly: a view at top 10, left 50 comes before one at top 12, left 5.
    std::vector<BView*> children = p->children;
    std::stable_sort(children.begin(), children.end(), [](BView* a, BView* b) {
        BRect fa = a->Frame(), fb = b->Frame();
        return fa.top < fb.top || (fa.top == fb.top && fa.left < fb.left);
    });
    for (BView* child : children)
        Navigable(child, out);
}

// A view reached by Tab inside a view its scroll bar scrolls is brought
// into sight: typing goes to what the user can see.
void ScrollIntoView(BView* view)
{
    // Climbs to the root with child always the direct child of parent, because Frame is in the
    // parent's coordinates and can be compared with its Bounds. Each scrolling ancestor on the way
    // is adjusted, by the frame of that child rather than of the view first passed in.
    BView* child = view;
    for (BView* parent = view->Parent(); parent != nullptr;
         child = parent, parent = parent->Parent()) {
        BScrollBar* bar = parent->Private()->scrollBars[B_VERTICAL];
        if (bar == nullptr)
            continue;
        BRect shown = parent->Bounds();
        // With 0 to 100 shown and a frame ending at 130, the bar moves by 30 plus a margin of 4.
        // The top is tested first, so a frame that sticks out at both ends is aligned by its top.
        BRect frame = child->Frame();
        if (frame.top < shown.top)
            bar->SetValue(bar->Value() - (shown.top - frame.top) - 4);
        else if (frame.bottom > shown.bottom)
            bar->SetValue(bar->Value() + (frame.bottom - shown.bottom) + 4);
    }
}

} // namespace

// Replaces Qt's tab chain with the order Navigable finds at this moment. Returning true tells Qt
// the move is done; without a window or a navigable view Qt's own chain decides.
bool ViewWidget::focusNextPrevChild(bool next)
{
    BWindow* window = fView != nullptr ? fView->Window() : nullptr;
    if (window == nullptr || window->TopView() == nullptr)
        return QWidget::focusNextPrevChild(next);
    std::vector<BView*> views;
    Navigable(window->TopView(), &views);
    if (views.empty())
        return QWidget::focusNextPrevChild(next);
    // Counted from the view the key came to (Qt climbs from the focused
    // widget to its parents until one takes the move).
    size_t at = views.size();
    // A view that is not in the list itself counts from its nearest listed ancestor. If there is
    // none, at keeps views.size() as the mark for not found.
    for (BView* v = fView; v != nullptr && at == views.size(); v = v->Parent())
        for (size_t i = 0; i < views.size(); i++)
            if (views[i] == v)
                at = i;
    // Wraps at both ends. With four views, next from 3 gives 0 and back from 0 gives (0 + 4 - 1) %
    // 4 = 3; the size is added before subtracting because size_t cannot go below zero. Not found
    // starts at the first view, or at the last when going back.
    size_t to = at == views.size() ? (next ? 0 : views.size() - 1)
                : next             ? (at + 1) % views.size()
                                   : (at + views.size() - 1) % views.size();
    BView* view = views[to];
    ScrollIntoView(view);
    // Recorded before setFocus, so the root already names the view when Qt's focus event arrives.
    // It also covers a native target, whose focus event does not go to this widget.
    view->Private()->Root()->focus = view;
    FocusTarget(view)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ViewWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (bqt::CanDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Qt asks again as the pointer moves, and the answer has to stay the same as on entering for the
// drop to be possible.
void ViewWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (bqt::CanDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ViewWidget::dropEvent(QDropEvent* event)
{
    BMessage message;
    if (fView == nullptr || !bqt::DropMessage(event->mimeData(), &message)) {
        event->ignore();
        return;
    }
    // Qt offers the drop to the deepest widget under the pointer that takes
    // drops, so this is the deepest view there.
    message.SetDropPoint(fView->ConvertToScreen(ViewPoint(fView, event->position())));
    BViewPrivate::PostInput(fView, message);
    event->acceptProposedAction();
}

// The way out for all input in these handlers: it is queued with the window instead of calling the
// view from inside a Qt event. Input for a view that has no window is dropped silently.
void BViewPrivate::PostInput(BView* target, BMessage& message)
{
    if (target == nullptr || target->Window() == nullptr)
        return;
    // What lands on the window's own background goes to the window.
    if (target->Private()->isTop)
        target->Window()->PostMessage(&message);
    else
        target->Window()->PostMessage(&message, target);
}
