/*
 * Passes unhandled messages along a chain of next handlers and ties each handler to the lock and
 * the lifetime of its looper.
 */
#include "platform/app/Handler.h"

#include "platform/app/Looper.h"

BHandler::BHandler(const char* name) : fName(name ? name : "") {}

BHandler::~BHandler()
{
    // A looper is also its own handler; its BLooper part is already destroyed here, so it must not
    // be called.
    if (fLooper != nullptr && fLooper != this)
        fLooper->RemoveHandler(this);
}

void BHandler::MessageReceived(BMessage* message)
{
    if (fNextHandler != nullptr && fNextHandler != this)
        fNextHandler->MessageReceived(message);
}

void BHandler::SetName(const char* name)
{
    fName = name ? name : "";
}

bool BHandler::LockLooper()
{
    BLooper* looper = fLooper;
    if (looper == nullptr)
        return false;
    looper->Lock();
    // The handler may have moved while we waited for the lock.
    if (fLooper != looper) {
        looper->Unlock();
        return false;
    }
    return true;
}

void BHandler::UnlockLooper()
{
    if (fLooper != nullptr)
        fLooper->Unlock();
}
