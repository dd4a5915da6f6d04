/*
 * Keeps a control's label, value, enabled state and message, and posts a copy of the message when
 * the control is invoked. The setters for label, value and enabled state return early when nothing
 * changes, so a redraw follows a real change. SetTarget tries to bind a messenger to the handler;
 * Invoke tries again if that failed, and turns to the window while no target is bound.
 */
#include "platform/interface/Control.h"

#include <chrono>

#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/interface/Window.h"
#include "platform/interface/private/ViewPrivate.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fLabel(label ? label : ""), fMessage(message)
{
}

BControl::~BControl()
{
    delete fMessage;
}

void BControl::AttachedToWindow()
{
    // The raw parent: a control placed straight into a window takes the
    // colour of the window's top view.
    BView* parent = Private()->parent;
    if (parent != nullptr) {
        SetViewColor(parent->ViewColor());
        SetLowColor(parent->ViewColor());
    }
}

void BControl::MessageReceived(BMessage* message)
{
    BView::MessageReceived(message);
}

void BControl::SetLabel(const char* label)
{
    std::string text = label ? label : "";
    if (text == fLabel)
        return;
    fLabel = text;
    Invalidate();
}

void BControl::SetValue(int32 value)
{
    if (value == fValue)
        return;
    fValue = value;
    Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    if (QWidget* native = Private()->native)
        native->setEnabled(enabled);
    Invalidate();
}

void BControl::SetMessage(BMessage* message)
{
    // Setting the message already held must not delete it, or the control would keep a dangling
    // pointer.
    if (message == fMessage)
        return;
    delete fMessage;
    fMessage = message;
}

uint32 BControl::Command() const
{
    return fMessage ? fMessage->what : 0;
}

status_t BControl::SetTarget(const BHandler* target, const BLooper* looper)
{
    fTarget = const_cast<BHandler*>(target);
    status_t status = B_BAD_VALUE;
    // A null target leaves status at B_BAD_VALUE, so fTargetBound becomes false and Invoke goes to
    // the window.
    fMessenger = target != nullptr ? BMessenger(target, looper, &status) : BMessenger();
    fTargetBound = status == B_OK;
    return B_OK;
}

status_t BControl::Invoke(BMessage* message)
{
    BMessage* source = message ? message : fMessage;
    if (source == nullptr)
        return B_BAD_VALUE;
    // The fields go into a copy, so the kept message does not gather another "when" and "source"
    // at each call.
    BMessage copy(*source);
    using namespace std::chrono;
    copy.AddInt64("when",
                  duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    copy.AddPointer("source", this);
    if (fTarget != nullptr && !fTargetBound) {
        // Set before it joined a looper: bound at the first use.
        status_t status = B_BAD_VALUE;
        BMessenger messenger(fTarget, nullptr, &status);
        if (status == B_OK) {
            fMessenger = messenger;
            fTargetBound = true;
        }
    }
    // A target that has gone with its looper gets nothing.
    if (fTargetBound)
        return fMessenger.SendMessage(&copy);
    // Reached without a target, and also with one that still could not be bound.
    if (Window() == nullptr)
        return B_BAD_VALUE;
    return Window()->PostMessage(&copy);
}
