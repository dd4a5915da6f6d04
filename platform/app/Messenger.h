#pragma once
// A safe address of a handler in a looper: sending through a messenger whose
// looper was deleted fails instead of touching freed memory.

#include "platform/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

class BMessenger
{
  public:
    BMessenger();
    // A handler in a looper (the looper is the handler's own when not given);
    // a looper alone targets the looper itself.
    BMessenger(const BHandler* handler, const BLooper* looper = nullptr,
               status_t* result = nullptr);
    BMessenger(const BMessenger& other) = default;
    BMessenger& operator=(const BMessenger& other) = default;
    ~BMessenger();

    // True while the target's looper is alive.
    bool IsValid() const;
    bool IsTargetLocal() const { return true; }

    // Posts a copy of the message to the target; B_BAD_VALUE when the
    // looper is gone. replyTo is accepted and not used.
    status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr) const;
    status_t SendMessage(uint32 what, BHandler* replyTo = nullptr) const;

    // The target handler (null for the looper itself) and, when valid, its looper.
    BHandler* Target(BLooper** looper) const;
    // Locks the target's looper; false when it is gone.
    bool LockTarget() const;

    bool operator==(const BMessenger& other) const;
    bool operator!=(const BMessenger& other) const { return !(*this == other); }

  private:
    friend class BMessageRunner;
    uint64 fToken = 0;
    BHandler* fHandler = nullptr;
};
