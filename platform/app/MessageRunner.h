#pragma once
// Sends a copy of a message to a target at a fixed interval, a given number
// of times or until deleted, from the UI thread's event loop. This is how a
// handler waits: it starts a runner and returns, and the message it gets
// later goes on with the work. Nothing sleeps in a handler.
//
// The first message goes one interval after the runner starts. A target that
// is gone ends the runner. Creating, changing and deleting a runner is safe
// from any thread; the timer itself always runs on the UI thread.

#include <memory>

#include "platform/app/Messenger.h"
#include "platform/support/SupportDefs.h"

class BMessage;

struct MessageRunnerState;

class BMessageRunner
{
  public:
    // count < 0 sends until the runner is deleted. A null message, an
    // invalid target, a negative interval or a count of 0 fail InitCheck.
    BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
                   int32 count = -1);
    BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
                   int32 count = -1);
    // Stops sending; a message already posted stays in the target's queue.
    ~BMessageRunner();

    BMessageRunner(const BMessageRunner&) = delete;
    BMessageRunner& operator=(const BMessageRunner&) = delete;

    // B_OK when the runner is sending (or has sent all its messages).
    status_t InitCheck() const;

    // A new interval counts from now; the count of messages still to send
    // stays. A negative interval is refused.
    status_t SetInterval(bigtime_t interval);
    // The number of messages still to send from now (< 0: until deleted;
    // 0 stops).
    status_t SetCount(int32 count);
    // The interval and the number of messages still to send.
    status_t GetInfo(bigtime_t* interval, int32* count) const;

    // A runner that nobody holds: sends count copies (default one) and ends
    // by itself; for "do this a little later".
    static status_t StartSending(BMessenger target, const BMessage* message, bigtime_t interval,
                                 int32 count = 1);

  private:
    void Start(BMessenger target, const BMessage* message, bigtime_t interval, int32 count);

    std::shared_ptr<MessageRunnerState> fState;
    status_t fInit = B_NO_INIT;
};
