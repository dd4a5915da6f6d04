// The view tree: a view's place among its parent's children, its frame and
// bounds, the conversions between its coordinates and its parent's or the
// screen's, showing, hiding and focus, the empty hooks, and the pointer's
// states for GetMouse. The backing image and its repaint are in
// ViewRepaint.cpp, the drawing calls in ViewDrawing.cpp.

#include "platform/interface/View.h"

#include <QApplication>
#include <algorithm>
#include <cstring>

#include "platform/app/Message.h"
#include "platform/app/private/AppPrivate.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/Window.h"
#include "platform/interface/private/ViewPrivate.h"
#include "platform/storage/Entry.h"
#include "platform/support/OS.h"

using bqt::Round;

// ---------------------------------------------------------------- private

BViewPrivate::BViewPrivate(BView* v) : view(v)
{
    // Copies the plain font, so be_plain_font must point to a font before the first view is made.
    state.font = *be_plain_font;
}

BViewPrivate::~BViewPrivate() = default;

// Climbs the parent links to the view that has no parent. A view outside any tree is its own root.
// The focus pointer is read and written on the root, so every view of a tree must reach the same
// one.
BViewPrivate* BViewPrivate::Root()
{
    BViewPrivate* p = this;
    while (p->parent != nullptr)
        p = p->parent->Private();
    return p;
}

// Walks up from other until it meets this view, so a view contains itself and null is contained
// nowhere. RemoveChild relies on the first case when the removed child itself holds the focus.
bool BViewPrivate::Contains(const BView* other) const
{
    for (const BView* v = other; v != nullptr; v = v->Private()->parent)
        if (v == view)
            return true;
    return false;
}

// The root's focus pointer is the record that IsFocus reads; Qt's keyboard focus is moved along
// with it. A native widget takes Qt's focus in place of the view's own widget, since it is the one
// that handles the keys.
void BViewPrivate::SetFocus(bool on)
{
    BViewPrivate* root = Root();
    if (on) {
        root->focus = view;
        QWidget* target = native != nullptr ? native.data() : widget.data();
        if (target != nullptr) {
            // Not ClickFocus: a click on a child that takes no focus would
            // then give it to this view, away from where the user left it.
            if (target->focusPolicy() == Qt::NoFocus)
                target->setFocusPolicy(Qt::TabFocus);
            target->setFocus(Qt::OtherFocusReason);
        }
    } else if (root->focus == view) {
        // Reached just when this view holds the focus, so a late MakeFocus(false) on one view
        // cannot take the focus from another that got it since.
        root->focus = nullptr;
        QWidget* target = native != nullptr ? native.data() : widget.data();
        if (target != nullptr)
            target->clearFocus();
    }
}

// Each level adds the view's place in its parent and takes off how far that parent is scrolled.
// Example: a view scrolled to (0, 10) with its frame at (20, 30), in a top view scrolled to (0, 5)
// at (0, 0), in a window at (100, 100): x is 0 + 20 + 100 = 120, y is -10 + 25 + 100 = 115. The
// view's point (0, 10) is then at (120, 125) on the screen.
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
    // The loop leaves p at the root, whose frame has no parent origin to take off. Without a
    // window the result stays relative to whatever the root's frame is measured in.
    offset += BPoint(p->frame.left, p->frame.top);
    if (window != nullptr) {
        BRect wf = window->Frame();
        offset += BPoint(wf.left, wf.top);
    }
    return offset;
}

// A frame is kept in the parent's coordinates, but Qt wants a place inside the parent's widget, so
// the parent's scroll origin comes off. Example: a child at top 50 in a parent scrolled to 20 goes
// to 30. The origin is rounded by itself and only shifts the finished pixel rectangle, so
// scrolling does not change the widget's size.
void BViewPrivate::PlaceWidget()
{
    if (widget == nullptr)
        return;
    QRect r = PixelRect(frame);
    if (parent != nullptr) {
        const BViewPrivate* pp = parent->Private();
        r.translate(-Round(pp->origin.x), -Round(pp->origin.y));
    } else if (window != nullptr) {
        // A view without a parent fills its window from the corner, whatever left and top its
        // frame has.
        r.moveTopLeft(QPoint(0, 0));
    }
    widget->setGeometry(r);
    PlaceNative();
}

// The native widget either covers the whole image or follows nativeFrame, which is in view
// coordinates. The second case depends on the scroll origin, which is why ScrollTo calls this as
// well as PlaceWidget.
void BViewPrivate::PlaceNative()
{
    if (native == nullptr)
        return;
    QRect r = nativeFills ? QRect(QPoint(0, 0), ImageSize()) : ToImage(nativeFrame);
    native->setGeometry(r);
}

void BViewPrivate::SetNative(QWidget* nativeWidget)
{
    native = nativeWidget;
    if (native != nullptr && widget != nullptr) {
        // The native widget takes the focus: the view around it is no stop
        // of its own for Tab.
        if (widget->focusPolicy() != Qt::NoFocus) {
            // The outer widget's policy is handed on before it is cleared below; a native widget
            // that already has a policy keeps its own.
            if (native->focusPolicy() == Qt::NoFocus)
                native->setFocusPolicy(widget->focusPolicy());
            widget->setFocusPolicy(Qt::NoFocus);
        }
        // Qt hides a widget when its parent changes, so it has to be shown again once it is in
        // place.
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

// A Qt widget without a parent would open as a window of its own, so a view that is in no tree and
// no window stays invisible even when it is not hidden.
void BViewPrivate::ApplyVisibility()
{
    if (widget == nullptr)
        return;
    bool inTree = parent != nullptr || window != nullptr;
    widget->setVisible(inTree && !hidden);
}

void BViewPrivate::Attach(BWindow* w)
{
    // Set before the hook runs, so AttachedToWindow can already use Window() and MakeFocus takes
    // effect at once there.
    window = w;
    needsUpdate = true;
    RequestFlush();
    if (!isTop)
        w->AddHandler(view);
    view->AttachedToWindow(); // parents before children
    for (size_t i = 0; i < children.size(); i++)
        children[i]->Private()->Attach(w);
    // A focus wish made before there was a window is carried out now. The children have been
    // through this already, so a parent's wish wins over that of a view below it.
    if (wantsFocus) {
        wantsFocus = false;
        view->MakeFocus(true);
    }
}

// Runs in the reverse order of Attach: children first, then this view. The window pointer is
// cleared last, so DetachedFromWindow can still reach the window.
void BViewPrivate::Detach()
{
    for (size_t i = 0; i < children.size(); i++)
        children[i]->Private()->Detach();
    view->DetachedFromWindow();
    if (!isTop && window != nullptr)
        window->RemoveHandler(view);
    window = nullptr;
}

// Image, widget and children are brought up to date before the hooks run, so FrameMoved and
// FrameResized see the finished geometry. With notify false this view's hooks are skipped, but
// children that change still get theirs through ParentResized.
void BViewPrivate::SetFrame(BRect newFrame, bool notify)
{
    BRect old = frame;
    frame = newFrame;
    float dw = newFrame.Width() - old.Width();
    float dh = newFrame.Height() - old.Height();
    ResizeImage();
    PlaceWidget();
    // A pure move needs no work here: the children's frames are relative to this view and move
    // along with it.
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

// Example across: a child from 10 to 50 whose parent grows by 40 becomes 50 to 90 with
// B_FOLLOW_RIGHT, 10 to 90 with B_FOLLOW_LEFT_RIGHT and 30 to 70 with B_FOLLOW_H_CENTER. The
// vertical rules work alike with dh.
void BViewPrivate::ParentResized(float dw, float dh)
{
    BRect f = frame;
    uint32 h = resizingMode & 0x0f;
    // The horizontal rule sits in the low four bits and the vertical one in the next four, so the
    // vertical constants are shifted down before they are compared.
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
    // A child that keeps its frame ends the walk for everything below it; one that changes size
    // passes its own growth on through SetFrame.
    if (f != frame)
        SetFrame(f, true);
}

// Finds the deepest visible view under p, which is in root's coordinates. Children are tried from
// last to first because later ones lie on top. The first hit decides: the siblings beneath it are
// not tried, and root itself is the answer when no child is hit.
BView* BViewPrivate::ViewAt(BView* root, BPoint p)
{
    BViewPrivate* rp = root->Private();
    for (size_t i = rp->children.size(); i-- > 0;) {
        BView* child = rp->children[i];
        BViewPrivate* cp = child->Private();
        if (cp->hidden || !child->Frame().Contains(p))
            continue;
        // Into the child's coordinates: with p.x 30, a frame starting at 20 and the child scrolled
        // to 5, the result is 15.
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
    // Without widgets the view still keeps its frame, children and flags, so code that touches the
    // widget has to test it for null.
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

// Leaves the tree first, then deletes the children, which the view owns. By now the subclass part
// is gone, so a DetachedFromWindow override of this view is not called from here; a subclass that
// needs it must be removed before it is deleted.
BView::~BView()
{
    BViewPrivate* p = fPrivate;
    if (p->parent != nullptr || p->window != nullptr)
        RemoveSelf();
    // Each child is unlinked before it is deleted. That shortens the list, so the loop ends, and
    // the child's destructor finds no parent to leave.
    while (!p->children.empty()) {
        BView* child = p->children.back();
        RemoveChild(child);
        delete child;
    }
    // The bars are not owned here; they only lose their target, so they do not go on pointing at a
    // deleted view.
    for (BScrollBar* bar : p->scrollBars) {
        if (bar != nullptr)
            bar->SetTarget(nullptr);
    }
    // The children's widgets were unparented in RemoveChild, so Qt does not delete them along with
    // this one. A native widget still inside goes with it.
    if (p->widget != nullptr) {
        p->widget->Forget();
        delete p->widget.data();
    }
    delete p;
}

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

// The climb ends just below the window's top view, because Parent() does not return that one; a
// key nobody took is dropped there.
void BView::KeyDown(const char* bytes, int32 numBytes)
{
    // Keys nobody handles go up the tree.
    if (Parent() != nullptr)
        Parent()->KeyDown(bytes, numBytes);
}

void BView::KeyUp(const char* bytes, int32 numBytes)
{
    // Released keys end at the window, which may watch them.
    if (Parent() != nullptr)
        Parent()->KeyUp(bytes, numBytes);
    else if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
        Window()->MessageReceived(Window()->CurrentMessage());
}

// Dropped or pasted data, colors and file refs climb view by view and then go to the window, so
// any of them can take what this view does not. Other messages go straight to BHandler, as does a
// drop on a view with neither parent nor window.
void BView::MessageReceived(BMessage* message)
{
    if (message == nullptr)
        return;
    const void* data;
    ssize_t size;
    entry_ref ref;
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

// Does nothing when child is null, is this view or already belongs to a parent or window; remove
// it there first. From here on this view deletes the child in its destructor, unless it is removed
// before.
void BView::AddChild(BView* child, BView* before)
{
    if (child == nullptr || child == this || child->fPrivate->parent != nullptr ||
        child->fPrivate->window != nullptr)
        return;
    BViewPrivate* p = fPrivate;
    BViewPrivate* cp = child->fPrivate;
    // A null before is not found, which gives the end of the list: the new child is the last and
    // topmost.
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
        // Changing the parent hid the widget, so its visibility is set again from the hidden flag.
        cp->ApplyVisibility();
    }
    if (p->window != nullptr) {
        // The whole subtree goes through AttachedToWindow before AllAttached is called on the
        // child.
        cp->Attach(p->window);
        child->AllAttached();
    }
}

// Unlinks the child without deleting it; the caller owns it afterwards and may add it elsewhere.
// False when it is null or not a direct child.
bool BView::RemoveChild(BView* child)
{
    BViewPrivate* p = fPrivate;
    auto at = std::find(p->children.begin(), p->children.end(), child);
    if (child == nullptr || at == p->children.end())
        return false;
    BViewPrivate* cp = child->fPrivate;
    // Looked up while the links still stand. A focus anywhere in the leaving subtree is forgotten,
    // or the root would keep a pointer to a view that may be deleted.
    BViewPrivate* root = p->Root();
    if (root->focus != nullptr && cp->Contains(root->focus))
        root->focus = nullptr;
    // Done before the child leaves the list, so its hooks still see their place in the tree.
    if (cp->window != nullptr) {
        cp->Detach();
        child->AllDetached();
    }
    p->children.erase(at);
    cp->parent = nullptr;
    if (cp->widget != nullptr) {
        // Hidden first, since a widget without a parent counts as a window of its own in Qt.
        cp->widget->hide();
        cp->widget->setParent(nullptr);
    }
    return true;
}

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

// Follows the list, so the next sibling lies above this one. The stored parent is used and not
// Parent(), so views directly under the window's top view find their siblings too.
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
    // The window's top view is no parent of the program's views.
    BView* parent = fPrivate->parent;
    if (parent != nullptr && parent->fPrivate->isTop)
        return nullptr;
    return parent;
}

BWindow* BView::Window() const
{
    return fPrivate->window;
}

// Searches depth first in child order and returns the first match; a child's whole subtree comes
// before the next child. The view itself is not tested.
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

// The size comes from the frame and the corner from the scroll origin: a view 80 high and scrolled
// to 30 has bounds from 30 to 110.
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

void BView::GetPreferredSize(float* width, float* height)
{
    if (width)
        *width = fPrivate->frame.Width();
    if (height)
        *height = fPrivate->frame.Height();
}

// GetPreferredSize is virtual and an override must set both values, as they start out unset. The
// base version answers with the present size, which changes nothing.
void BView::ResizeToPreferred()
{
    float w, h;
    GetPreferredSize(&w, &h);
    ResizeTo(w, h);
}

// Any direction other than B_VERTICAL gives the horizontal bar, so the index stays inside the
// array.
BScrollBar* BView::ScrollBar(orientation direction) const
{
    return fPrivate->scrollBars[direction == B_VERTICAL ? B_VERTICAL : B_HORIZONTAL];
}

void BView::ScrollBy(float dx, float dy)
{
    ScrollTo(BPoint(fPrivate->origin.x + dx, fPrivate->origin.y + dy));
}

// Only the origin changes. The children keep their frames, but their widgets are placed again
// because PlaceWidget takes this origin off.
void BView::ScrollTo(BPoint where)
{
    BViewPrivate* p = fPrivate;
    if (p->origin == where)
        return;
    p->origin = where;
    for (BView* child : p->children)
        child->fPrivate->PlaceWidget();
    p->PlaceNative();
    // In a Draw, during a flush, off the UI thread or without a window, the repaint is left for
    // later instead of being forced below.
    Invalidate();
    // A scroll shows at once, as the bits would move on the screen: a loop
    // that scrolls step by step inside a handler is seen stepping.
    if (p->window != nullptr && !p->inDraw && p->Root()->flushing == false && bapp::IsUIThread())
        p->window->UpdateIfNeeded();
}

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

// Takes off the scroll and adds the frame's corner: y 25 in a view scrolled to 20 with its top at
// 100 is 105 in the parent. ConvertFromParent reverses it.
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

// Nothing moves now; the mode counts from the parent's next change of size.
void BView::SetResizingMode(uint32 mode)
{
    fPrivate->resizingMode = mode;
}

uint32 BView::ResizingMode() const
{
    return fPrivate->resizingMode;
}

// Null gives an empty tip, which removes it in Qt. A native widget lies over the view's own, so it
// needs the tip as well.
void BView::SetToolTip(const char* text)
{
    QString tip = text != nullptr ? bqt::FromBytes(text) : QString();
    if (fPrivate->widget != nullptr)
        fPrivate->widget->setToolTip(tip);
    if (fPrivate->native != nullptr)
        fPrivate->native->setToolTip(tip);
}

void BView::SetFlags(uint32 flags)
{
    fPrivate->flags = flags;
    // With a native widget inside, the outer one stays out of the Tab order, as SetNative
    // arranged.
    if (fPrivate->widget != nullptr && fPrivate->native == nullptr && (flags & B_NAVIGABLE))
        fPrivate->widget->setFocusPolicy(Qt::TabFocus);
}

uint32 BView::Flags() const
{
    return fPrivate->flags;
}

// Hidden is a flag and not a count: one Show undoes any number of Hide calls.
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

// True when this view, one of its ancestors or the window is hidden.
bool BView::IsHidden() const
{
    for (const BView* v = this; v != nullptr; v = v->fPrivate->parent)
        if (v->fPrivate->hidden)
            return true;
    return fPrivate->window != nullptr && fPrivate->window->IsHidden();
}

// Stops before lookingFrom, so neither that view's own state nor the window's counts. Asked from
// itself, a view is not hidden.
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

// Compares with the root's record, not with Qt's focus widget.
bool BView::IsFocus() const
{
    BViewPrivate* p = fPrivate;
    return p->window != nullptr && p->Root()->focus == this;
}

// ---------------------------------------------------------------- mouse

MouseTrack& MouseTrack::Get()
{
    static MouseTrack track;
    return track;
}

// Queues a pointer state and returns its number, which Dispatching takes to tell how far the queue
// has been handled.
uint64 MouseTrack::Record(BPoint screen, uint32 buttons)
{
    Snapshot s{screen, buttons, nextSeq++};
    pending.push_back(s);
    // Bounds the queue when nobody takes from it; the oldest states go first.
    while (pending.size() > 4096)
        pending.pop_front();
    // While a handler runs, current is left alone so that Next can step through the queue in
    // order.
    if (dispatchDepth == 0)
        current = s;
    return s.seq;
}

// Brings current up to the event about to be handled and leaves later states queued. Example: with
// 5, 6 and 7 pending, seq 6 makes 6 current and keeps 7 for GetMouse. Each call needs its
// Finished.
void MouseTrack::Dispatching(uint64 seq, bool isDown)
{
    while (!pending.empty() && pending.front().seq <= seq) {
        current = pending.front();
        pending.pop_front();
    }
    // A count and not a flag, because processEvents in Next can deliver another event while a
    // handler is still running.
    dispatchDepth++;
    fresh = isDown;
}

void MouseTrack::Finished()
{
    if (dispatchDepth > 0)
        dispatchDepth--;
    fresh = false;
}

MouseTrack::Snapshot MouseTrack::Next(bool checkQueue)
{
    if (fresh) {
        // The first look inside MouseDown sees that press.
        fresh = false;
        return current;
    }
    // Looks at the window system's input now and then: often enough for a
    // hand on the mouse, rarely enough for loops that ask at every card.
    static bigtime_t lastLook = 0;
    bigtime_t now = system_time();
    if (checkQueue && QCoreApplication::instance() != nullptr && now - lastLook >= 2000) {
        // Set before the events run, so a handler that calls GetMouse from inside them does not
        // look again at once.
        lastLook = now;
        // Other handlers can run in here and change the queue, so pending is read only afterwards.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // A change of buttons is handed out one state at a time, so a quick click is not lost.
    // Example: with no button down and move, move, press, release pending, three calls give the
    // second move, the press and the release.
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
    // With nothing pending, the last known state is repeated.
    return current;
}

// Either pointer may be null. The place is converted at the time of the call, so it follows the
// view's present scroll and window position.
void BView::GetMouse(BPoint* location, uint32* buttons, bool checkQueue)
{
    MouseTrack::Snapshot s = MouseTrack::Get().Next(checkQueue);
    if (location != nullptr)
        *location = ConvertFromScreen(s.screen);
    if (buttons != nullptr)
        *buttons = s.buttons;
}
