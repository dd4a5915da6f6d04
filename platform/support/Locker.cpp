#include "Locker.h"

#include <chrono>

BLocker::BLocker() : BLocker("some BLocker") {}

BLocker::BLocker(const char* name) : fName(name ? name : "") {}

BLocker::~BLocker() = default;

bool BLocker::Lock()
{
    fMutex.lock();
    fCount++;
    return true;
}

void BLocker::Unlock()
{
    if (fCount <= 0)
        return;
    fCount--;
    fMutex.unlock();
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
    if (!fMutex.try_lock_for(std::chrono::microseconds(timeout)))
        return B_TIMED_OUT;
    fCount++;
    return B_OK;
}

bool BLocker::IsLocked() const
{
    return fCount > 0;
}
