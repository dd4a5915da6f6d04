/*
 * Turns calls made in view or window coordinates into Qt events and delivers them at once with
 * QApplication::sendEvent. The mouse calls share SendMouse, which remembers the pressed widget
 * from one call to the next, so a press wants its release before unrelated mouse input follows.
 * The drop calls build a QMimeData and hand it over to SendDrop. The AnswerNext calls only start a
 * timer, so they come before the code that opens the menu or dialog and blocks in its loop. Settle
 * goes last, to let the window work off what the events queued.
 */
#include "platform/interface/TestInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "platform/app/Looper.h"
#include "platform/app/private/AppPrivate.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "platform/interface/private/ViewPrivate.h"
#include "platform/interface/private/WindowPrivate.h"

namespace testinput {

namespace {
// Tests each bit on its own, so a mask with several buttons gives the combined Qt set and 0 the
// empty one.
Qt::MouseButtons QtButtons(uint32 mask)
{
    Qt::MouseButtons b;
    if (mask & B_PRIMARY_MOUSE_BUTTON)
        b |= Qt::LeftButton;
    if (mask & B_SECONDARY_MOUSE_BUTTON)
        b |= Qt::RightButton;
    if (mask & B_TERTIARY_MOUSE_BUTTON)
        b |= Qt::MiddleButton;
    return b;
}

// A QMouseEvent names one button as its cause. Primary wins over secondary and secondary over
// tertiary, so primary with tertiary gives Qt::LeftButton; 0 gives Qt::NoButton.
Qt::MouseButton FirstButton(uint32 mask)
{
    if (mask & B_PRIMARY_MOUSE_BUTTON)
        return Qt::LeftButton;
    if (mask & B_SECONDARY_MOUSE_BUTTON)
        return Qt::RightButton;
    if (mask & B_TERTIARY_MOUSE_BUTTON)
        return Qt::MiddleButton;
    return Qt::NoButton;
}

void SendMouse(BView* view, QEvent::Type type, BPoint where, Qt::MouseButton button, uint32 buttons)
{
    QWidget* widget = view->Private()->widget;
    if (widget == nullptr)
        return;
    // Widget coordinates start at 0, 0, view coordinates at the corner of the bounds: with bounds
    // whose top is 100, a point at y 130 lies at y 30 in the widget.
    BRect b = view->Bounds();
    QPointF local(where.x - b.left, where.y - b.top);
    BPoint screen = view->ConvertToScreen(where);
    // The event goes to the widget under the pointer, as Qt's would; a
    // press already going on keeps its widget.
    static QPointer<QWidget> grabbed;
    QWidget* target = widget;
    if (type == QEvent::MouseButtonPress || grabbed == nullptr) {
        if (QWidget* child = widget->childAt(local.toPoint()))
            target = child;
        // Only a press starts a grab. A move with nothing pressed, or a double click, looks up its
        // widget afresh each time. The QPointer clears itself when the grabbed widget is deleted,
        // and the next event is then looked up again too.
        grabbed = type == QEvent::MouseButtonPress ? target : nullptr;
    } else {
        target = grabbed;
        // The grab lasts until the last button is up: a release that still reports other buttons
        // keeps it. The target was read before the clearing, so this release still reaches the
        // pressed widget.
        if (type == QEvent::MouseButtonRelease && buttons == 0)
            grabbed = nullptr;
    }
    // mapFrom expects widget to be an ancestor of target, or target itself, so a press and the
    // moves and release belonging to it go through the same view.
    QPointF at = target->mapFrom(widget, local);
    QMouseEvent event(type, at, QPointF(screen.x, screen.y), button, QtButtons(buttons),
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Starts at the deepest child under the point and climbs to the first widget that takes drops.
// Null when the window has no widget, or no child at the point leads to such a widget.
QWidget* DropTarget(BWindow* window, BPoint where)
{
    QWidget* top = window->Widget();
    if (top == nullptr)
        return nullptr;
    QWidget* w = top->childAt(bqt::Round(where.x), bqt::Round(where.y));
    while (w != nullptr && !w->acceptDrops())
        w = w->parentWidget();
    return w;
}

// Takes ownership of data and deletes it on both ways out. The events only borrow it, so it is
// gone once this returns.
void SendDrop(BWindow* window, BPoint where, QMimeData* data)
{
    QWidget* target = DropTarget(window, where);
    if (target == nullptr) {
        delete data;
        return;
    }
    // Offered to the widget under the pointer, then up its parents until
    // one takes it, as Qt's drag and drop does.
    for (QWidget* w = target; w != nullptr; w = w->parentWidget()) {
        if (!w->acceptDrops())
            continue;
        QPointF local = w->mapFrom(window->Widget(), QPointF(where.x, where.y));
        QDragEnterEvent enter(local.toPoint(), Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
        // Set to refused first, so that an acceptance seen afterwards can only come from a
        // handler.
        enter.ignore();
        QApplication::sendEvent(w, &enter);
        if (!enter.isAccepted())
            continue;
        QDropEvent drop(local, Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &drop);
        break;
    }
    delete data;
}

// Both events are delivered before this returns, so whatever the press sets off has run by the
// time the release is sent.
void SendKey(QWidget* target, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Filled by AnswerNextDialog and kept until another dialog is answered: a test that opened none
// still reads the earlier one.
DialogSeen sLastDialog;

// Waits for something to open, then answers it.
void WhenOpen(std::function<QWidget*()> find, std::function<void(QWidget*)> answer, int tries)
{
    // A timer that starts itself again leaves the waiting to whichever event loop runs, also the
    // nested one of a menu or dialog. With 400 tries it looks up to 401 times, 5 ms apart, so
    // about 2 seconds, then gives up without a word. find and answer are captured by copy because
    // WhenOpen has returned by then.
    QTimer::singleShot(5, [find, answer, tries] {
        QWidget* w = find();
        if (w != nullptr && w->isVisible())
            answer(w);
        else if (tries > 0)
            WhenOpen(find, answer, tries - 1);
    });
}
} // namespace

void Press(BView* view, BPoint where, uint32 buttons)
{
    SendMouse(view, QEvent::MouseButtonPress, where, FirstButton(buttons), buttons);
}

// No button causes a move, hence Qt::NoButton; the held ones in buttons are what makes it a drag.
void Move(BView* view, BPoint where, uint32 buttons)
{
    SendMouse(view, QEvent::MouseMove, where, Qt::NoButton, buttons);
}

// With buttons 0 this also ends the grab in SendMouse.
void Release(BView* view, BPoint where, uint32 released, uint32 buttons)
{
    SendMouse(view, QEvent::MouseButtonRelease, where, FirstButton(released), buttons);
}

void Click(BView* view, BPoint where, uint32 button)
{
    Press(view, where, button);
    Release(view, where, button, 0);
}

// In Qt the double click event stands in for the second press, so the order is press, release,
// double click, release.
void DoubleClick(BView* view, BPoint where)
{
    Click(view, where, B_PRIMARY_MOUSE_BUTTON);
    SendMouse(view, QEvent::MouseButtonDblClick, where, Qt::LeftButton, B_PRIMARY_MOUSE_BUTTON);
    Release(view, where, B_PRIMARY_MOUSE_BUTTON, 0);
}

void DropColor(BWindow* window, BPoint where, rgb_color color)
{
    auto* data = new QMimeData();
    data->setColorData(QColor(color.red, color.green, color.blue, color.alpha));
    SendDrop(window, where, data);
}

void DropColorBytes(BWindow* window, BPoint where, const std::string& bytes)
{
    auto* data = new QMimeData();
    // The size is passed explicitly, so zero bytes inside the data and odd lengths arrive
    // unchanged.
    data->setData("application/x-color", QByteArray(bytes.data(), qsizetype(bytes.size())));
    SendDrop(window, where, data);
}

void DropFiles(BWindow* window, BPoint where, const std::vector<std::string>& paths)
{
    auto* data = new QMimeData();
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
    data->setUrls(urls);
    SendDrop(window, where, data);
}

void Type(BView* view, const char* text)
{
    BViewPrivate* p = view->Private();
    QWidget* target = p->native != nullptr ? p->native.data() : p->widget.data();
    if (target == nullptr)
        return;
    // Asks the widget, not the application, for the focus: this also works while the window is not
    // the active one.
    if (QWidget* focus = target->focusWidget())
        target = focus;
    QString s = QString::fromUtf8(text);
    // Goes by UTF-16 units. Letters give the key code of their capital and keep their own case in
    // the text: "c" is Qt::Key_A + 2 with the text "c". No Shift is reported for capitals.
    for (QChar c : s) {
        if (c == '\n')
            SendKey(target, Qt::Key_Return, "\r");
        else if (c == '\t')
            SendKey(target, Qt::Key_Tab, "\t");
        else if (c.isLetter())
            SendKey(target, Qt::Key_A + (c.toUpper().unicode() - 'A'), QString(c));
        else
            SendKey(target, c.unicode(), QString(c));
    }
}

void Key(BView* view, int32 key, uint32 modifiers)
{
    BViewPrivate* p = view->Private();
    QWidget* target = p->native != nullptr ? p->native.data() : p->widget.data();
    if (target == nullptr)
        return;
    if (QWidget* focus = target->focusWidget())
        target = focus;
    static const struct
    {
        int32 key;
        int qt;
    } kSpecial[] = {{B_LEFT_ARROW, Qt::Key_Left},     {B_RIGHT_ARROW, Qt::Key_Right},
                    {B_UP_ARROW, Qt::Key_Up},         {B_DOWN_ARROW, Qt::Key_Down},
                    {B_HOME, Qt::Key_Home},           {B_END, Qt::Key_End},
                    {B_PAGE_UP, Qt::Key_PageUp},      {B_PAGE_DOWN, Qt::Key_PageDown},
                    {B_BACKSPACE, Qt::Key_Backspace}, {B_DELETE, Qt::Key_Delete},
                    {B_ENTER, Qt::Key_Return},        {B_TAB, Qt::Key_Tab},
                    {B_ESCAPE, Qt::Key_Escape}};
    Qt::KeyboardModifiers mods;
    if (modifiers & B_SHIFT_KEY)
        mods |= Qt::ShiftModifier;
    if (modifiers & B_COMMAND_KEY)
        mods |= Qt::ControlModifier;
    // 0 stands for a key not found yet; the table is asked before the letters.
    int qtKey = 0;
    QString text;
    for (const auto& special : kSpecial)
        if (special.key == key)
            qtKey = special.qt;
    if (qtKey == 0 && key >= 'a' && key <= 'z') {
        qtKey = Qt::Key_A + (key - 'a');
        // Command goes before Shift: 'c' gives character 3 with B_COMMAND_KEY, "C" with
        // B_SHIFT_KEY alone and "c" with neither.
        text = (modifiers & B_COMMAND_KEY) ? QString(QChar(char16_t(key - 'a' + 1)))
               : (modifiers & B_SHIFT_KEY) ? QString(QChar(char16_t(key - 'a' + 'A')))
                                           : QString(QChar(char16_t(key)));
    } else if (qtKey == Qt::Key_Return) {
        text = "\r";
    } else if (qtKey == Qt::Key_Tab) {
        text = "\t";
    } else if (qtKey == Qt::Key_Backspace) {
        text = "\b";
    } else if (qtKey == 0) {
        // Anything outside the table and 'a' to 'z', such as a digit or a capital letter, sends
        // nothing.
        return;
    }
    // The way Qt delivers a key: a shortcut may claim it first.
    QKeyEvent override(QEvent::ShortcutOverride, qtKey, mods, text);
    QApplication::sendEvent(target, &override);
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QApplication::sendEvent(target, &release);
}

void AnswerNextPopUp(int index)
{
    // The cast gives null for a popup that is no QMenu, and the wait goes on.
    WhenOpen([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
             [index](QWidget* menu) {
                 if (index < 0) {
                     SendKey(menu, Qt::Key_Escape, QString());
                     return;
                 }
                 // counted from the top, whichever item the menu opened on
                 static_cast<QMenu*>(menu)->setActiveAction(nullptr);
                 // With no entry active the first Down lands on entry 0, so index 2 takes three.
                 // Separators, which the arrows skip, are not counted.
                 for (int i = 0; i <= index; i++)
                     SendKey(menu, Qt::Key_Down, QString());
                 SendKey(menu, Qt::Key_Return, "\r");
             },
             400);
}

void AnswerNextDialog(int button)
{
    WhenOpen([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); },
             [button](QWidget* dialog) {
                 // Starts from an empty record, or button labels would pile up over several
                 // dialogs. All of it is noted before the click, which may close the dialog.
                 sLastDialog = DialogSeen();
                 sLastDialog.title = dialog->windowTitle().toStdString();
                 // A label with a pixmap counts as the icon; of several labels with text the last
                 // one found stays.
                 for (QLabel* label : dialog->findChildren<QLabel*>()) {
                     if (!label->pixmap().isNull())
                         sLastDialog.hasIcon = true;
                     else if (!label->text().isEmpty())
                         sLastDialog.text = label->text().toStdString();
                 }
                 QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
                 for (QPushButton* b : buttons)
                     sLastDialog.buttons.push_back(b->text().toStdString());
                 // button indexes the same order as sLastDialog.buttons. An index out of range
                 // rejects the dialog, so that it does not stay open and block the test.
                 if (button >= 0 && button < buttons.size())
                     buttons[button]->click();
                 else
                     static_cast<QDialog*>(dialog)->reject();
             },
             400);
}

DialogSeen LastDialog()
{
    return sLastDialog;
}

void Close(BWindow* window)
{
    // QWidget::close() sends a close event first, so the window can still refuse.
    if (window->Widget() != nullptr)
        window->Widget()->close();
}

bool AnswerFilePanel(const char* file)
{
    // Unlike the AnswerNext calls this does not wait: the panel must already be visible. Only the
    // first one found is answered.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (dialog == nullptr || !dialog->isVisible())
            continue;
        if (file == nullptr) {
            dialog->reject();
            return true;
        }
        dialog->selectFile(QString::fromUtf8(file));
        // Presses the panel's Open or Save button.
        QDialogButtonBox* box = dialog->findChild<QDialogButtonBox*>();
        QPushButton* button = nullptr;
        if (box != nullptr) {
            button = box->button(QDialogButtonBox::Open);
            if (button == nullptr)
                button = box->button(QDialogButtonBox::Save);
        }
        // QFileDialog keeps accept() protected; as a slot it can still be called by name.
        if (button == nullptr)
            QMetaObject::invokeMethod(dialog, "accept");
        else
            button->click();
        return true;
    }
    return false;
}

bool Settle(BWindow* window, bigtime_t timeout)
{
    // Messages that runners will still send to the window count as queued.
    return process_messages_until(
        [window] {
            // The null test guards the rest, so no window counts as settled. The other conditions
            // must hold in the same look, as handling one message can queue another or leave
            // something to draw.
            return window == nullptr || (window->CountQueuedMessages() == 0 &&
                                         bapp::PendingRunnerMessages(window->Token()) == 0 &&
                                         !window->TopView()->Private()->treePending);
        },
        timeout);
}

} // namespace testinput
