#pragma once
// A named lock; recursive for the thread that holds it.

#include <mutex>
#include <string>

#include "SupportDefs.h"

class BLocker
{
public:
    BLocker();
    explicit BLocker(const char* name);
    ~BLocker();

    BLocker(const BLocker&) = delete;
    BLocker& operator=(const BLocker&) = delete;

    bool Lock();
    void Unlock();
    status_t LockWithTimeout(bigtime_t timeout);
    bool IsLocked() const;
    const char* Name() const { return fName.c_str(); }

private:
    std::recursive_timed_mutex fMutex;
    std::string fName;
    int fCount = 0;
};

// Holds a lock for the lifetime of a scope.
class BAutolock
{
public:
    explicit BAutolock(BLocker& locker) : fLocker(locker), fLocked(locker.Lock()) {}
    explicit BAutolock(BLocker* locker) : BAutolock(*locker) {}
    ~BAutolock()
    {
        if (fLocked)
            fLocker.Unlock();
    }
    bool IsLocked() const { return fLocked; }

private:
    BLocker& fLocker;
    bool fLocked;
};
