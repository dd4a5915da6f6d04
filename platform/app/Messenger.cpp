/*
 * Turns a handler and looper into a looper token plus an optional handler pointer, and goes
 * through the token for every later use of the looper. The looper pointer is not kept, so a
 * deleted looper shows up as a failed token lookup. A token of 0 means the messenger has no
 * target.
 */
#include "platform/app/Messenger.h"

#include "platform/app/Handler.h"
#include "platform/app/Looper.h"
#include "platform/app/Message.h"

BMessenger::BMessenger() = default;

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
    status_t status = B_BAD_VALUE;
    if (looper == nullptr && handler != nullptr)
        looper = handler->Looper();
    if (looper != nullptr && BLooper::IsAlive(looper) &&
        (handler == nullptr || handler->Looper() == looper)) {
        fToken = looper->Token();
        // A looper given as its own handler is stored as null, so it compares equal to a messenger
        // made from the looper alone.
        if (handler != nullptr && handler != looper)
            fHandler = const_cast<BHandler*>(handler);
        status = B_OK;
    }
    if (result != nullptr)
        *result = status;
}

BMessenger::~BMessenger() = default;

bool BMessenger::IsValid() const
{
    return fToken != 0 && BLooper::IsTokenAlive(fToken);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler*) const
{
    if (fToken == 0)
        return B_BAD_VALUE;
    return BLooper::PostMessageTo(fToken, message, fHandler);
}

status_t BMessenger::SendMessage(uint32 what, BHandler* replyTo) const
{
    BMessage message(what);
    return SendMessage(&message, replyTo);
}

BHandler* BMessenger::Target(BLooper** looper) const
{
    if (looper != nullptr)
        *looper = nullptr;
    if (!IsValid())
        return nullptr;
    if (looper != nullptr) {
        BLooper* target = BLooper::LockLooperByToken(fToken);
        if (target != nullptr)
            target->Unlock();
        *looper = target;
    }
    return fHandler;
}

bool BMessenger::LockTarget() const
{
    // On success the looper stays locked, and the caller must unlock it.
    return BLooper::LockLooperByToken(fToken) != nullptr;
}

bool BMessenger::operator==(const BMessenger& other) const
{
    return fToken == other.fToken && fHandler == other.fHandler;
}
