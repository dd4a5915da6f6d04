#pragma once
// A looper: a handler with its own first-in first-out message queue.
//
// Every looper is served on the one UI thread by the Qt event loop. Posting
// is safe from any thread and copies the message. A looper never re-enters
// its own handlers: while one of them runs (also while it waits in a modal
// alert or another nested loop), its queued messages wait and the other
// loopers go on.
//
// Nothing sleeps in a handler: a handler that sleeps holds up every window.
// A handler that must wait starts a BMessageRunner (MessageRunner.h) and
// goes on when its message arrives.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "platform/app/AppDefs.h"
#include "platform/app/Handler.h"
#include "platform/support/Locker.h"
#include "platform/support/SupportDefs.h"

class BMessage;

class BLooper : public BHandler
{
  public:
    explicit BLooper(const char* name = nullptr);
    // Delete a looper through Quit(); the destructor drops what is queued.
    virtual ~BLooper();

    // Copies the message into the queue; the caller keeps its message.
    // Posting to a looper that is quitting, or through a BMessenger to one
    // that is gone, is harmless and answers B_BAD_VALUE. The handler, when given, must belong to
    // this looper; it receives the message instead of the looper.
    status_t PostMessage(BMessage* message);
    status_t PostMessage(uint32 what);
    status_t PostMessage(BMessage* message, BHandler* handler);
    status_t PostMessage(uint32 what, BHandler* handler);

    // Starts serving the queue (messages posted before wait for this).
    // Answers a positive id of the looper.
    virtual int32 Run();
    bool IsRunning() const { return fRunning; }

    // Ends the looper and deletes it: at once when called outside its own
    // handlers, else as soon as the running handler returns. What is still
    // queued is dropped.
    virtual void Quit();
    // Asked on B_QUIT_REQUESTED; true quits the looper.
    virtual bool QuitRequested();

    // Hands a message to its handler. B_QUIT_REQUESTED to the looper itself
    // asks QuitRequested and quits; everything else goes to the target's
    // MessageReceived.
    virtual void DispatchMessage(BMessage* message, BHandler* handler);
    void MessageReceived(BMessage* message) override;

    // The message being dispatched, or null outside a handler.
    BMessage* CurrentMessage() const { return fCurrentMessage; }

    // Recursive for the thread that holds it; usable from any thread and
    // before Run. IsLocked: held by the calling thread.
    bool Lock();
    void Unlock();
    status_t LockWithTimeout(bigtime_t timeout);
    bool IsLocked() const;

    void AddHandler(BHandler* handler);
    bool RemoveHandler(BHandler* handler);
    int32 CountHandlers() const;
    BHandler* HandlerAt(int32 index) const;

    // Messages waiting in the queue.
    int32 CountQueuedMessages() const;

    // The looper's id, unique for the process; never reused.
    uint64 Token() const { return fToken; }

    // True while a looper at this address is alive and has not quit. Safe
    // with a dangling pointer: the address is only compared, never followed.
    // Check it before posting through a plain pointer to a looper that may
    // have quit (or keep a BMessenger): a call through a pointer to a
    // deleted object is never safe, whatever the callee does.
    static bool IsAlive(const void* looper);
    // The same for the looper with this token.
    static bool IsTokenAlive(uint64 token);
    // Locks the live looper with the token and answers it, or null.
    static BLooper* LockLooperByToken(uint64 token);
    // PostMessage to the live looper with the token, without touching a
    // looper that is gone; B_BAD_VALUE then.
    static status_t PostMessageTo(uint64 token, BMessage* message, BHandler* handler = nullptr);

    // Quits every looper still alive except the one given (shutdown).
    static void QuitAllLoopers(BLooper* except);
    // Messages waiting in all loopers but the one given.
    static int32 CountAllQueuedMessages(const BLooper* except);

  protected:
    // Stops serving and drops the queue without deleting the looper; posting
    // to it is harmless from then on (the application after Quit).
    void StopServing();

  private:
    friend struct LooperAccess;

    status_t Enqueue(BMessage* message, BHandler* handler);
    static status_t EnqueueLocked(uint64 token, BMessage* message, BHandler* handler);
    void FinishQuit();
    void ReleaseOwnLock();

    BLocker fLock;
    std::atomic<std::thread::id> fLockOwner{};
    int32 fLockDepth = 0;
    uint64 fToken;
    std::vector<BHandler*> fHandlers;
    BMessage* fCurrentMessage = nullptr;
    bool fRunning = false;
    bool fDispatching = false;
    bool fQuitPending = false;
    bool fQuitting = false;
};

// The UI thread's event loop for code that waits without a running
// application loop (tests, polling loops): serves what is pending, and goes
// on serving for timeout microseconds.
void process_pending_messages(bigtime_t timeout = 0);
// Serves the loop until done() answers true or timeout microseconds have
// passed; answers done()'s last answer.
bool process_messages_until(const std::function<bool()>& done, bigtime_t timeout);
