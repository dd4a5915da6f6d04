/*
 * Keeps one window's frame, title, look and size limits, and mirrors them onto a Qt widget when
 * widgets can be made. Moves and resizes travel two ways: the program's calls change fFrame and
 * the widget while the widget's quiet count is raised, and the user's come back through the
 * widget's events, which are ignored unless quiet is 0. Both end as messages posted to the
 * window's own queue, and DispatchMessage turns these into hook calls and hands input to the
 * views. Init has to build the top view first, since layout and drawing use it without a test.
 */
#include "platform/interface/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShortcut>
#include <QThread>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "platform/app/Message.h"
#include "platform/interface/View.h"
#include "platform/interface/private/ViewPrivate.h"
#include "platform/interface/private/WindowPrivate.h"
#include "platform/translation/Catalogue.h"

using bqt::Round;

WindowWidget::WindowWidget(BWindow* window) : QWidget(nullptr, Qt::Window), fWindow(window)
{
    // Promises Qt that painting covers the whole widget, so Qt does not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(false);
}

// An accepted close event would make Qt hide the widget while fHidden still said the window was
// shown, so the event is refused even when no window is left to ask.
void WindowWidget::closeEvent(QCloseEvent* event)
{
    // The close box asks; the window's QuitRequested decides.
    event->ignore();
    if (fWindow != nullptr)
        fWindow->PostMessage(B_QUIT_REQUESTED);
}

void WindowWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // quiet is a count and not a flag because its users nest: ApplyWindowFlags raises it to 1,
    // ApplySizeLimits to 2 and back to 1, and events must stay ignored until the outer one is
    // done.
    if (fWindow != nullptr && quiet == 0) {
        // geometry() leaves out the decorations, so its corner is the one fFrame holds.
        QPoint p = geometry().topLeft();
        fWindow->WidgetMoved(p.x(), p.y());
    }
}

void WindowWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (fWindow != nullptr && quiet == 0)
        fWindow->WidgetResized(event->size().width(), event->size().height());
}

void WindowWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (fWindow != nullptr && event->type() == QEvent::ActivationChange) {
        BMessage message(B_WINDOW_ACTIVATED);
        // The state is read now and travels in the message, so the hook learns what was true at
        // this change even if the activation changes again before the queue is served.
        message.AddBool("active", isActiveWindow());
        fWindow->PostMessage(&message);
    }
}

// ---------------------------------------------------------------- BWindow

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
    : BLooper(title), fTitle(title ? title : ""), fFrame(frame), fType(type), fFlags(flags),
      fWorkspaces(workspace)
{
    // Any other type keeps the titled look the field starts with; fFeel keeps its default for
    // every type.
    if (type == B_DOCUMENT_WINDOW)
        fLook = B_DOCUMENT_WINDOW_LOOK;
    else if (type == B_FLOATING_WINDOW)
        fLook = B_FLOATING_WINDOW_LOOK;
    else if (type == B_MODAL_WINDOW)
        fLook = B_MODAL_WINDOW_LOOK;
    // Comes after the look is chosen: Init hands the look, flags, title and frame to the widget.
    Init();
}

// The type is B_TITLED_WINDOW whatever look is given; Type() does not follow the look here or in
// SetLook.
BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32 workspace)
    : BLooper(title), fTitle(title ? title : ""), fFrame(frame), fType(B_TITLED_WINDOW),
      fLook(look), fFeel(feel), fFlags(flags), fWorkspaces(workspace)
{
    Init();
}

void BWindow::Init()
{
    fTopView = new BView(Bounds(), "top view", B_FOLLOW_ALL, 0);
    BViewPrivate* top = fTopView->Private();
    top->isTop = true;
    fTopView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    // Without a QApplication fWidget stays null. The window then still keeps its frame, views and
    // messages, which is why the other methods test fWidget before using it.
    if (bqt::HaveWidgets()) {
        fWidget = new WindowWidget(this);
        fWidget->setWindowTitle(bqt::FromBytes(Translated(fTitle.c_str())));
        // The first geometry is no move or resize by the user, so it must not post messages.
        fWidget->quiet++;
        fWidget->setGeometry(BViewPrivate::PixelRect(fFrame));
        fWidget->quiet--;
        if (top->widget != nullptr)
            top->widget->setParent(fWidget);
        ApplyWindowFlags();
    }
    top->Attach(this);
    top->PlaceWidget();
    top->ApplyVisibility();
}

BWindow::~BWindow()
{
    // The views go first: their widgets are children of the window's.
    if (fTopView != nullptr) {
        BViewPrivate* top = fTopView->Private();
        while (fTopView->CountChildren() > 0) {
            BView* child = fTopView->ChildAt(fTopView->CountChildren() - 1);
            fTopView->RemoveChild(child);
            delete child;
        }
        top->Detach();
        delete fTopView;
        fTopView = nullptr;
    }
    if (fWidget != nullptr) {
        // Comes before hide and delete: both can send the widget events, whose handlers reach the
        // window through fWindow, and the top view is already gone.
        fWidget->Forget();
        fWidget->hide();
        delete fWidget;
        fWidget = nullptr;
    }
}

// Only the low byte of key counts, raised to upper case because Qt's letter codes are the
// capitals: 's' (0x73) becomes 'S' (0x53), giving Ctrl+S. Modifiers other than B_SHIFT_KEY are
// ignored.
void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
    int qtKey = Qt::CTRL | toupper(static_cast<int>(key & 0xff));
    if ((modifiers & B_SHIFT_KEY) != 0)
        qtKey |= Qt::SHIFT;
    AddKey(qtKey, message);
}

void BWindow::AddFunctionKey(int number, BMessage* message)
{
    // Qt numbers its function keys in a row, so 5 gives Key_F1 + 4, which is F5.
    AddKey(Qt::Key_F1 + number - 1, message);
}

void BWindow::AddKey(int qtKey, BMessage* message)
{
    // Takes ownership before the early return, so the message is freed even when there is no
    // widget. Otherwise the connection's copy of the pointer keeps it alive as long as the
    // shortcut, a child of fWidget.
    std::shared_ptr<BMessage> kept(message);
    if (fWidget == nullptr || message == nullptr)
        return;
    QShortcut* shortcut = new QShortcut(QKeySequence(qtKey), fWidget);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [this, kept] { PostMessage(kept.get()); });
}

// Only the widget shows the translation; Title() and the looper's name keep the text as given. A
// null title becomes an empty one.
void BWindow::SetTitle(const char* title)
{
    fTitle = title ? title : "";
    SetName(fTitle.c_str());
    if (fWidget != nullptr)
        fWidget->setWindowTitle(bqt::FromBytes(Translated(fTitle.c_str())));
}

void BWindow::SetTitleAsIs(const char* title)
{
    fTitle = title ? title : "";
    SetName(fTitle.c_str());
    if (fWidget != nullptr)
        fWidget->setWindowTitle(bqt::FromBytes(fTitle.c_str()));
}

void BWindow::Show()
{
    // The first Show starts the window's loop; the messages posted while it
    // was being built are served from now on.
    if (!IsRunning())
        Run();
    if (!fHidden)
        return;
    fHidden = false;
    // Drawn before it shows, so the first picture is whole.
    fTopView->Private()->FlushTree();
    if (fWidget != nullptr) {
        // Qt delivers moves and resizes made while a widget was hidden when it is shown; they are
        // already in fFrame and must not be reported again.
        fWidget->quiet++;
        fWidget->show();
        fWidget->quiet--;
    }
}

void BWindow::Hide()
{
    if (fHidden)
        return;
    fHidden = true;
    if (fWidget != nullptr)
        fWidget->hide();
}

BRect BWindow::Bounds() const
{
    return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void BWindow::MoveTo(BPoint where)
{
    if (where == fFrame.LeftTop())
        return;
    // fFrame keeps fractions that the widget cannot: for x = 150.5 the widget goes to 151. Were
    // the move event not silenced, WidgetMoved would put 151 into fFrame and post a second
    // message.
    fFrame.OffsetTo(where);
    if (fWidget != nullptr) {
        fWidget->quiet++;
        fWidget->move(Round(where.x), Round(where.y));
        fWidget->quiet--;
    }
    BMessage message(B_WINDOW_MOVED);
    message.AddPoint("where", where);
    PostMessage(&message);
}

void BWindow::MoveBy(float dx, float dy)
{
    MoveTo(BPoint(fFrame.left + dx, fFrame.top + dy));
}

void BWindow::ResizeTo(float width, float height)
{
    // std::clamp needs a lower bound that is not above the upper one; the inner max ensures that.
    width = std::clamp(width, fMinWidth, std::max(fMinWidth, fMaxWidth));
    height = std::clamp(height, fMinHeight, std::max(fMinHeight, fMaxHeight));
    SetFrameSize(width, height, true);
}

void BWindow::ResizeBy(float dw, float dh)
{
    ResizeTo(fFrame.Width() + dw, fFrame.Height() + dh);
}

// Changes the frame, the widget and the top view together, without looking at the limits. An
// unchanged size returns early and posts nothing, which also ends the matter when Qt reports a
// size already held.
void BWindow::SetFrameSize(float width, float height, bool post)
{
    if (width == fFrame.Width() && height == fFrame.Height())
        return;
    fFrame.right = fFrame.left + width;
    fFrame.bottom = fFrame.top + height;
    if (fWidget != nullptr) {
        fWidget->quiet++;
        QRect r = BViewPrivate::PixelRect(fFrame);
        // A fixed size is a minimum and maximum in one, so a plain resize would be held to the old
        // size; the fixed size itself has to change.
        if (fFlags & B_NOT_RESIZABLE)
            fWidget->setFixedSize(r.size()); // the program may, the user may not
        else
            fWidget->resize(r.size());
        fWidget->quiet--;
    }
    fTopView->ResizeTo(width, height);
    if (post) {
        BMessage message(B_WINDOW_RESIZED);
        message.AddFloat("width", width);
        message.AddFloat("height", height);
        PostMessage(&message);
    }
}

// Here the widget has already moved, so only fFrame follows. A report of the position already held
// posts nothing.
void BWindow::WidgetMoved(int x, int y)
{
    BPoint where{float(x), float(y)};
    if (where == fFrame.LeftTop())
        return;
    fFrame.OffsetTo(where);
    BMessage message(B_WINDOW_MOVED);
    message.AddPoint("where", where);
    PostMessage(&message);
}

void BWindow::WidgetResized(int width, int height)
{
    // Pixel counts become coordinates: 640 by 480 pixels is a width of 639 and a height of 479.
    // The clamping of ResizeTo is skipped, as the widget already has this size.
    SetFrameSize(float(width - 1), float(height - 1), true);
    // Qt paints the new size next: the views are drawn for it first.
    fTopView->Private()->FlushTree();
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    // Negative minimums become 0 and a maximum below its minimum is raised to it: limits of 200
    // and 100 become 200 and 200.
    fMinWidth = std::max(0.0f, minWidth);
    fMaxWidth = std::max(fMinWidth, maxWidth);
    fMinHeight = std::max(0.0f, minHeight);
    fMaxHeight = std::max(fMinHeight, maxHeight);
    // Qt may resize the widget itself here, but with its events silenced fFrame does not notice;
    // the check below brings the frame into line.
    ApplySizeLimits();
    // A window outside its new limits is brought inside.
    float w = std::clamp(fFrame.Width(), fMinWidth, fMaxWidth);
    float h = std::clamp(fFrame.Height(), fMinHeight, fMaxHeight);
    if (w != fFrame.Width() || h != fFrame.Height())
        ResizeTo(w, h);
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                            float* maxHeight) const
{
    if (minWidth)
        *minWidth = fMinWidth;
    if (maxWidth)
        *maxWidth = fMaxWidth;
    if (minHeight)
        *minHeight = fMinHeight;
    if (maxHeight)
        *maxHeight = fMaxHeight;
}

void BWindow::ApplySizeLimits()
{
    if (fWidget == nullptr)
        return;
    fWidget->quiet++;
    if (fFlags & B_NOT_RESIZABLE) {
        // The user cannot resize it; the program still can (ResizeTo).
        fWidget->setFixedSize(BViewPrivate::PixelRect(fFrame).size());
    } else {
        // One is added because limits are coordinates and Qt wants pixels: a minimum of 0 is 1
        // pixel. Setting both bounds also lifts a fixed size left from when the window was not
        // resizable.
        fWidget->setMinimumSize(Round(fMinWidth) + 1, Round(fMinHeight) + 1);
        fWidget->setMaximumSize(std::min(QWIDGETSIZE_MAX, Round(fMaxWidth) + 1),
                                std::min(QWIDGETSIZE_MAX, Round(fMaxHeight) + 1));
    }
    fWidget->quiet--;
}

void BWindow::SetType(window_type type)
{
    fType = type;
    fLook = type == B_DOCUMENT_WINDOW   ? B_DOCUMENT_WINDOW_LOOK
            : type == B_FLOATING_WINDOW ? B_FLOATING_WINDOW_LOOK
            : type == B_MODAL_WINDOW    ? B_MODAL_WINDOW_LOOK
                                        : B_TITLED_WINDOW_LOOK;
    ApplyWindowFlags();
}

void BWindow::SetLook(window_look look)
{
    fLook = look;
    ApplyWindowFlags();
}

void BWindow::SetFeel(window_feel feel)
{
    fFeel = feel;
    ApplyWindowFlags();
}

// Replaces the whole set of flags; bits to be kept must be passed again.
void BWindow::SetFlags(uint32 flags)
{
    fFlags = flags;
    ApplyWindowFlags();
}

void BWindow::ApplyWindowFlags()
{
    if (fWidget == nullptr)
        return;
    // Titled and document windows look the same; the floating look is a
    // tool window with a small title where the window manager has one.
    Qt::WindowFlags f = Qt::Window;
    if (fLook == B_FLOATING_WINDOW_LOOK)
        f = Qt::Tool;
    else if (fLook == B_MODAL_WINDOW_LOOK)
        f = Qt::Dialog;
    else if (fLook == B_NO_BORDER_WINDOW_LOOK)
        f |= Qt::FramelessWindowHint;
    // With CustomizeWindowHint Qt adds no default buttons, so each one appears only if a line
    // below asks for it. A window that cannot be resized gets no maximize button either.
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (!(fFlags & B_NOT_CLOSABLE))
        f |= Qt::WindowCloseButtonHint;
    if (!(fFlags & B_NOT_MINIMIZABLE) && fLook != B_FLOATING_WINDOW_LOOK)
        f |= Qt::WindowMinimizeButtonHint;
    if (!(fFlags & (B_NOT_ZOOMABLE | B_NOT_RESIZABLE)) && fLook != B_FLOATING_WINDOW_LOOK)
        f |= Qt::WindowMaximizeButtonHint;
    if (fFeel == B_FLOATING_ALL_WINDOW_FEEL || fFeel == B_FLOATING_APP_WINDOW_FEEL)
        f |= Qt::WindowStaysOnTopHint;
    // Has to be read before setWindowFlags, which hides the widget. The hiding and showing again
    // stay within the quiet count, and fHidden is not touched.
    bool visible = fWidget->isVisible();
    fWidget->quiet++;
    fWidget->setWindowFlags(f);
    fWidget->setWindowModality(fFeel == B_MODAL_APP_WINDOW_FEEL ? Qt::ApplicationModal
                                                                : Qt::NonModal);
    ApplySizeLimits();
    // Changing the flags hides a shown widget.
    if (visible)
        fWidget->show();
    fWidget->quiet--;
}

void BWindow::AddChild(BView* child, BView* before)
{
    fTopView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
    return fTopView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
    return fTopView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
    return fTopView->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
    return fTopView->FindView(name);
}

BView* BWindow::CurrentFocus() const
{
    return fTopView ? fTopView->Private()->focus : nullptr;
}

// Uses fFrame and not the widget, so it works without one: in a window at (100, 50) the point (10,
// 5) is (110, 55) on screen.
BPoint BWindow::ConvertToScreen(BPoint point) const
{
    return point + fFrame.LeftTop();
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
    return point - fFrame.LeftTop();
}

void BWindow::UpdateIfNeeded()
{
    // Walks the whole tree: a view may have been marked without asking for
    // the flush.
    BViewPrivate* top = fTopView->Private();
    top->treePending = true;
    top->FlushTree();
    // What the views show waits in Qt's updates of the window: paint it now
    // (on the UI thread; from elsewhere Qt paints it soon).
    if (fWidget != nullptr && fWidget->isVisible() &&
        fWidget->thread() == QThread::currentThread()) {
        // sendEvent handles the event before it returns, so the painting is done when the caller
        // goes on; a posted update would wait for the event loop.
        QEvent paintNow(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(fWidget, &paintNow);
    }
}

void BWindow::Sync()
{
    UpdateIfNeeded();
}

void BWindow::Flush()
{
    UpdateIfNeeded();
}

bool BWindow::IsActive() const
{
    return fWidget != nullptr && fWidget->isActiveWindow();
}

// Activate(false) does nothing. Raising changes only the stacking, so the activation is asked for
// separately.
void BWindow::Activate(bool active)
{
    if (fWidget != nullptr && active) {
        fWidget->raise();
        fWidget->activateWindow();
    }
}

void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::WindowActivated(bool) {}

void BWindow::Quit()
{
    // Hidden first, because BLooper::Quit deletes the window; nothing of it may be used after that
    // call.
    Hide();
    BLooper::Quit();
}

// Agrees to every request; a subclass that has something to save overrides it and answers false to
// stay open.
bool BWindow::QuitRequested()
{
    return true;
}

namespace {
BView* AsView(BHandler* handler)
{
    return dynamic_cast<BView*>(handler);
}
} // namespace

// Cases that return are finished here; those that break go on to BLooper. Fields missing from a
// message leave the defaults set before each Find call.
void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (message == nullptr)
        return;
    switch (message->what) {
    case B_MOUSE_DOWN:
    case B_MOUSE_UP:
    case B_MOUSE_MOVED: {
        BView* view = AsView(handler);
        // The view may have left this window while the message waited in the queue; the mouse
        // message is then dropped.
        if (view == nullptr || view->Window() != this)
            return;
        int64 seq = 0;
        message->FindInt64("be:seq", &seq);
        BPoint where;
        message->FindPoint("where", &where);
        MouseTrack& track = MouseTrack::Get();
        // Dispatching and Finished enclose the hook call, so no return may be put between them.
        track.Dispatching(uint64(seq), message->what == B_MOUSE_DOWN);
        if (message->what == B_MOUSE_DOWN)
            view->MouseDown(where);
        else if (message->what == B_MOUSE_UP)
            view->MouseUp(where);
        else
            view->MouseMoved(where, B_INSIDE_VIEW, nullptr);
        track.Finished();
        return;
    }
    case B_KEY_DOWN:
    case B_KEY_UP: {
        BView* view = AsView(handler);
        // Unlike mouse input, a key without a view of this window as its target goes to the focus
        // view, and without a focus to MessageReceived.
        if (view == nullptr || view->Window() != this)
            view = CurrentFocus();
        const char* bytes = "";
        message->FindString("bytes", &bytes);
        int32 length = int32(strlen(bytes));
        if (view == nullptr) {
            MessageReceived(message);
        } else if (message->what == B_KEY_DOWN) {
            view->KeyDown(bytes, length);
        } else {
            view->KeyUp(bytes, length);
        }
        return;
    }
    case B_WINDOW_MOVED: {
        // A message aimed at another handler is not about this window's frame and takes the usual
        // way through BLooper.
        if (handler != nullptr && handler != this)
            break;
        BPoint where;
        message->FindPoint("where", &where);
        // fFrame changed when the message was posted, not now: after two quick MoveTo calls the
        // first FrameMoved gets the first position while Frame() already gives the second.
        FrameMoved(where);
        return;
    }
    case B_WINDOW_RESIZED: {
        if (handler != nullptr && handler != this)
            break;
        float w = 0, h = 0;
        message->FindFloat("width", &w);
        message->FindFloat("height", &h);
        FrameResized(w, h);
        return;
    }
    case B_WINDOW_ACTIVATED: {
        bool active = false;
        message->FindBool("active", &active);
        WindowActivated(active);
        return;
    }
    default:
        break;
    }
    BLooper::DispatchMessage(message, handler);
}

void BWindow::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

bool BWindow::WriteImage(const char* pngPath) const
{
    return fTopView->WriteImage(pngPath, true);
}
