/*
 * Implements the recursive lock on a timed mutex. Beside it run an owner id and a depth count,
 * which let Unlock ignore threads that do not hold the lock.
 */
#include "Locker.h"

#include <chrono>

BLocker::BLocker() : BLocker("some BLocker") {}

BLocker::BLocker(const char* name) : fName(name ? name : "") {}

BLocker::~BLocker() = default;

bool BLocker::Lock()
{
    fMutex.lock();
    fOwner = std::this_thread::get_id();
    fCount++;
    return true;
}

void BLocker::Unlock()
{
    if (fOwner.load() != std::this_thread::get_id() || fCount <= 0)
        return;
    // Cleared while the mutex is still held; after the unlock, this store could wipe out the id
    // the next holder has just written.
    if (--fCount == 0)
        fOwner = std::thread::id();
    fMutex.unlock();
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
    if (!fMutex.try_lock_for(std::chrono::microseconds(timeout)))
        return B_TIMED_OUT;
    fOwner = std::this_thread::get_id();
    fCount++;
    return B_OK;
}

bool BLocker::IsLocked() const
{
    return fOwner.load() == std::this_thread::get_id();
}
