#pragma once
// A named lock; recursive for the thread that holds it.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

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
    // Only the holder releases the lock; from any other thread it is ignored.
    void Unlock();
    status_t LockWithTimeout(bigtime_t timeout);
    // Held by the calling thread.
    bool IsLocked() const;
    const char* Name() const { return fName.c_str(); }

  private:
    std::recursive_timed_mutex fMutex;
    std::string fName;
    std::atomic<std::thread::id> fOwner{};
    // Changed by the holder only.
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
