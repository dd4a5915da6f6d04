/*
 * Queues messages for loopers and serves them one at a time on the UI thread, driven by the Qt
 * event loop. Posting copies the message into the looper's queue in a registry and asks Qt for one
 * call; that call dispatches one message under the looper's lock and then asks for the next.
 * Loopers are found by token, or by an address that is compared before use, so a post to one that
 * has quit fails cleanly. One mutex guards the registry, and no looper's lock is waited for while
 * it is held. Quit refuses further messages at once, but puts off the delete while a handler is
 * running.
 */
#include "platform/app/Looper.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/app/Message.h"
#include "platform/app/private/AppPrivate.h"
#include "platform/support/OS.h"

namespace {

// Owns nothing by itself: whoever takes an entry from the queue must delete its message. A null
// target means the looper; any other target may be gone by the time it is served.
struct Queued
{
    BMessage* message;
    BHandler* target;
};

// Loopers call this with sMutex held, so deleting a message must not post another one.
void DeleteQueue(std::deque<Queued>& queue)
{
    for (Queued& entry : queue)
        delete entry.message;
    queue.clear();
}

// Owns the messages waiting in its queue: those of a looper still open when
// the program ends go with the registry.
struct LooperState
{
    LooperState() = default;
    // A copy would delete the same messages twice.
    LooperState(const LooperState&) = delete;
    LooperState& operator=(const LooperState&) = delete;
    ~LooperState() { DeleteQueue(queue); }

    BLooper* looper = nullptr;
    std::deque<Queued> queue;
    // True while a call to ServeToken is on its way, which keeps it to one per looper however many
    // messages wait.
    bool scheduled = false;
};

// One lock for the registry of live loopers and all their queues: posting
// takes it only to push a message, so it is never held for long.
std::mutex sMutex;
// An entry stays until the looper is destroyed, while its sLive entry goes as soon as quitting
// begins. In between, the looper is still found by token but refused because of fQuitting.
std::unordered_map<uint64, LooperState> sStates;
std::unordered_map<const BLooper*, uint64> sLive;
// Tokens are not reused and start at 1, so QuitAllLoopers can take 0 as lower than any of them.
uint64 sNextToken = 1;

// Declared ahead because ScheduleLocked needs it, while its body needs LooperAccess, which comes
// later.
void ServeToken(uint64 token);

// Asks the UI thread to serve one message of the looper. Called with sMutex
// held; without a Qt application the queue waits for Run.
void ScheduleLocked(uint64 token, LooperState& state)
{
    if (state.scheduled || state.queue.empty())
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    state.scheduled = true;
    // The call carries the token and not the pointer: if the looper is gone by then, the lookup
    // fails and nothing happens.
    QMetaObject::invokeMethod(
        app, [token] { ServeToken(token); }, Qt::QueuedConnection);
}

} // namespace

// Reaches the looper's private state from the serving functions.
struct LooperAccess
{
    static void Serve(uint64 token)
    {
        BLooper* looper = nullptr;
        {
            std::lock_guard<std::mutex> guard(sMutex);
            auto it = sStates.find(token);
            if (it == sStates.end())
                return;
            // Cleared before the checks, since this call is now used up; otherwise a looper that
            // returns early here could never be scheduled again.
            it->second.scheduled = false;
            looper = it->second.looper;
            // A running handler of this looper (perhaps inside a nested
            // loop) is finished first; it schedules the rest when it returns.
            if (looper->fDispatching || looper->fQuitting || !looper->fRunning ||
                it->second.queue.empty())
                return;
        }
        // Another thread may hold the looper's lock; the UI thread does not
        // wait for it but comes back shortly.
        if (looper->LockWithTimeout(0) != B_OK) {
            // sMutex was free in between, so a post may already have scheduled another call; the
            // timer is set only if none is on its way.
            std::lock_guard<std::mutex> guard(sMutex);
            auto it = sStates.find(token);
            if (it != sStates.end() && !it->second.scheduled) {
                it->second.scheduled = true;
                QTimer::singleShot(1, QCoreApplication::instance(), [token] { ServeToken(token); });
            }
            return;
        }
        Queued entry{nullptr, nullptr};
        {
            // The queue is looked at afresh, because it may have been emptied while sMutex was
            // free.
            std::lock_guard<std::mutex> guard(sMutex);
            auto it = sStates.find(token);
            if (it != sStates.end() && !it->second.queue.empty()) {
                entry = it->second.queue.front();
                it->second.queue.pop_front();
            }
        }
        if (entry.message == nullptr) {
            looper->Unlock();
            return;
        }
        BHandler* target = looper;
        if (entry.target != nullptr) {
            // The handler may have left the looper since: compare, never follow.
            auto& handlers = looper->fHandlers;
            target = std::find(handlers.begin(), handlers.end(), entry.target) != handlers.end()
                         ? entry.target
                         : nullptr;
        }
        if (target != nullptr) {
            // While this is set, a nested event loop serves no second message of this looper, and
            // Quit leaves the delete to the lines below.
            looper->fDispatching = true;
            looper->fCurrentMessage = entry.message;
            looper->DispatchMessage(entry.message, target);
            looper->fCurrentMessage = nullptr;
            looper->fDispatching = false;
        }
        // Reached also when the target has left, so its message is dropped without being served.
        delete entry.message;
        // The looper deletes itself here and its destructor gives up the lock, so nothing of it
        // may be touched afterwards.
        if (looper->fQuitPending) {
            looper->FinishQuit();
            return;
        }
        looper->Unlock();
        std::lock_guard<std::mutex> guard(sMutex);
        // Looked up again by token, since the looper may have been removed once its lock was
        // released.
        auto it = sStates.find(token);
        if (it != sStates.end())
            ScheduleLocked(token, it->second);
    }

    // Picks up queues that were filled before a Qt application existed, which ScheduleLocked had
    // to leave alone.
    static void ScheduleAll()
    {
        std::lock_guard<std::mutex> guard(sMutex);
        for (auto& [token, state] : sStates) {
            if (state.looper->fRunning)
                ScheduleLocked(token, state);
        }
    }
};

namespace {
void ServeToken(uint64 token)
{
    LooperAccess::Serve(token);
}
} // namespace

// The looper is its own first handler, so HandlerAt(0) answers the looper and CountHandlers is at
// least 1.
BLooper::BLooper(const char* name) : BHandler(name)
{
    std::lock_guard<std::mutex> guard(sMutex);
    fToken = sNextToken++;
    sStates[fToken].looper = this;
    sLive[this] = fToken;
    fHandlers.push_back(this);
    BHandler::fLooper = this;
}

BLooper::~BLooper()
{
    {
        std::lock_guard<std::mutex> guard(sMutex);
        auto it = sStates.find(fToken);
        if (it != sStates.end()) {
            DeleteQueue(it->second.queue);
            sStates.erase(it);
        }
        // Quit has normally removed this entry already; it is still here when a looper is deleted
        // without Quit.
        auto live = sLive.find(this);
        if (live != sLive.end() && live->second == fToken)
            sLive.erase(live);
    }
    // Handlers are not owned: they are only detached, and outlive the looper.
    for (BHandler* handler : fHandlers) {
        if (handler != this)
            handler->fLooper = nullptr;
    }
    ReleaseOwnLock();
}

void BLooper::ReleaseOwnLock()
{
    // Deleting a locked looper (Lock, then Quit) is the usual form.
    if (fLockOwner.load() != std::this_thread::get_id())
        return;
    // Lock can be nested, so every level this thread holds is released.
    while (fLockDepth > 0)
        Unlock();
}

// The caller holds sMutex. The message is copied, so the caller keeps its own. Fails with
// B_BAD_VALUE for an unknown token or a looper that is quitting.
status_t BLooper::EnqueueLocked(uint64 token, BMessage* message, BHandler* handler)
{
    auto it = sStates.find(token);
    if (it == sStates.end() || it->second.looper->fQuitting)
        return B_BAD_VALUE;
    BLooper* looper = it->second.looper;
    // Stored as null, which spares Serve the search through the handlers.
    if (handler == looper)
        handler = nullptr;
    it->second.queue.push_back(Queued{new BMessage(*message), handler});
    // Before Run the message only waits in the queue; Run schedules it.
    if (looper->fRunning)
        ScheduleLocked(token, it->second);
    return B_OK;
}

status_t BLooper::Enqueue(BMessage* message, BHandler* handler)
{
    std::lock_guard<std::mutex> guard(sMutex);
    // Only the address is compared: a looper that quit is not touched.
    auto live = sLive.find(this);
    if (live == sLive.end())
        return B_BAD_VALUE;
    return EnqueueLocked(live->second, message, handler);
}

// Posts without a pointer to the looper, so the caller may hold on to the token after the looper
// has gone.
status_t BLooper::PostMessageTo(uint64 token, BMessage* message, BHandler* handler)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    std::lock_guard<std::mutex> guard(sMutex);
    return EnqueueLocked(token, message, handler);
}

status_t BLooper::PostMessage(BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    return Enqueue(message, nullptr);
}

status_t BLooper::PostMessage(uint32 what)
{
    BMessage message(what);
    return Enqueue(&message, nullptr);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    return Enqueue(message, handler);
}

status_t BLooper::PostMessage(uint32 what, BHandler* handler)
{
    BMessage message(what);
    return PostMessage(&message, handler);
}

// Returns at once; the messages are served later from the Qt loop.
int32 BLooper::Run()
{
    // Must come before ScheduleLocked, which does nothing while there is no Qt application.
    bapp::EnsureQtApplication();
    std::lock_guard<std::mutex> guard(sMutex);
    fRunning = true;
    auto it = sStates.find(fToken);
    if (it != sStates.end())
        ScheduleLocked(fToken, it->second);
    // The low 31 bits keep the id from being negative.
    return int32(fToken & 0x7fffffff);
}

// Ends in one of three ways: deleted after the running handler, deleted by a call queued to the UI
// thread, or deleted right here. In the last case the object is gone when Quit returns.
void BLooper::Quit()
{
    {
        std::lock_guard<std::mutex> guard(sMutex);
        // A second call has no effect, so the looper is not deleted twice.
        if (fQuitting)
            return;
        fQuitting = true;
        sLive.erase(this);
        auto it = sStates.find(fToken);
        if (it != sStates.end())
            DeleteQueue(it->second.queue);
    }
    if (fDispatching) {
        // Quit from inside one of its own handlers: deleted when it returns.
        fQuitPending = true;
        return;
    }
    if (!bapp::IsUIThread()) {
        // Deleted on the thread that serves it, never under a running handler.
        ReleaseOwnLock();
        // The lock had to be given up first: once the call is queued, the looper may be deleted at
        // any moment.
        BLooper* self = this;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                // The call can be served in a nested loop opened by one of this looper's own
                // handlers; Serve then does the delete.
                if (self->fDispatching)
                    self->fQuitPending = true;
                else
                    self->FinishQuit();
            },
            Qt::QueuedConnection);
        return;
    }
    FinishQuit();
}

// A looper that ends through this must have been made with new.
void BLooper::FinishQuit()
{
    delete this;
}

bool BLooper::QuitRequested()
{
    return true;
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (handler == nullptr || message == nullptr)
        return;
    // Only a quit request for the looper itself is treated so; one for another handler is an
    // ordinary message.
    if (message->what == B_QUIT_REQUESTED && handler == this) {
        if (QuitRequested())
            Quit();
        return;
    }
    handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage*) {}

bool BLooper::Lock()
{
    fLock.Lock();
    // Owner and depth are changed only by the thread that holds fLock.
    fLockOwner = std::this_thread::get_id();
    fLockDepth++;
    return true;
}

void BLooper::Unlock()
{
    // An Unlock from a thread that does not hold the lock is ignored.
    if (fLockOwner.load() != std::this_thread::get_id() || fLockDepth <= 0)
        return;
    // The owner is cleared before fLock is released; afterwards it could wipe out the id of the
    // next holder.
    if (--fLockDepth == 0)
        fLockOwner = std::thread::id();
    fLock.Unlock();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
    status_t status = fLock.LockWithTimeout(timeout);
    if (status != B_OK)
        return status;
    fLockOwner = std::this_thread::get_id();
    fLockDepth++;
    return B_OK;
}

// True only for the calling thread's own lock, not when another thread holds it.
bool BLooper::IsLocked() const
{
    return fLockOwner.load() == std::this_thread::get_id();
}

void BLooper::AddHandler(BHandler* handler)
{
    if (handler == nullptr || handler->fLooper == this)
        return;
    // A handler belongs to one looper, so it leaves the old one first.
    if (handler->fLooper != nullptr)
        handler->fLooper->RemoveHandler(handler);
    handler->fLooper = this;
    fHandlers.push_back(handler);
}

// The looper itself cannot be removed. Messages already queued for the handler stay in the queue,
// and Serve drops them if it has not come back by then.
bool BLooper::RemoveHandler(BHandler* handler)
{
    if (handler == nullptr || handler == this)
        return false;
    auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
    if (it == fHandlers.end())
        return false;
    fHandlers.erase(it);
    handler->fLooper = nullptr;
    return true;
}

int32 BLooper::CountHandlers() const
{
    return int32(fHandlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
    if (index < 0 || size_t(index) >= fHandlers.size())
        return nullptr;
    return fHandlers[size_t(index)];
}

// A message being handled has already left the queue and is not counted.
int32 BLooper::CountQueuedMessages() const
{
    std::lock_guard<std::mutex> guard(sMutex);
    auto it = sStates.find(fToken);
    return it == sStates.end() ? 0 : int32(it->second.queue.size());
}

bool BLooper::IsAlive(const void* looper)
{
    std::lock_guard<std::mutex> guard(sMutex);
    return sLive.count(static_cast<const BLooper*>(looper)) != 0;
}

// Turns false when quitting begins, which may be well before the looper is deleted.
bool BLooper::IsTokenAlive(uint64 token)
{
    std::lock_guard<std::mutex> guard(sMutex);
    auto it = sStates.find(token);
    return it != sStates.end() && !it->second.looper->fQuitting;
}

// Answers the looper locked, and the caller must unlock it; null if it is gone or quitting.
BLooper* BLooper::LockLooperByToken(uint64 token)
{
    BLooper* looper = nullptr;
    {
        std::lock_guard<std::mutex> guard(sMutex);
        auto it = sStates.find(token);
        if (it == sStates.end() || it->second.looper->fQuitting)
            return nullptr;
        looper = it->second.looper;
    }
    // Loopers are deleted on the UI thread only; from there this is safe,
    // elsewhere the looper may quit meanwhile, which the check below sees.
    looper->Lock();
    if (!IsTokenAlive(token)) {
        looper->Unlock();
        return nullptr;
    }
    return looper;
}

void BLooper::QuitAllLoopers(BLooper* except)
{
    // Newest first, so windows made by other windows go before their makers;
    // each looper once, whatever its Quit does (another application object
    // only stops its loop).
    std::unordered_set<uint64> asked;
    for (;;) {
        BLooper* looper = nullptr;
        {
            std::lock_guard<std::mutex> guard(sMutex);
            uint64 newest = 0;
            for (auto& [token, state] : sStates) {
                if (state.looper != except && !state.looper->fQuitting && token > newest &&
                    asked.count(token) == 0) {
                    newest = token;
                    looper = state.looper;
                }
            }
            if (looper == nullptr)
                return;
            asked.insert(newest);
        }
        looper->Lock();
        // The answer is ignored: the looper is asked so that it can finish its work, not for
        // permission.
        looper->QuitRequested();
        looper->Quit();
        // Still alive only if its Quit did not start the looper's end, as with an application
        // object. Otherwise the destructor releases the lock.
        if (IsAlive(looper))
            looper->Unlock();
    }
}

int32 BLooper::CountAllQueuedMessages(const BLooper* except)
{
    std::lock_guard<std::mutex> guard(sMutex);
    int32 count = 0;
    for (auto& [token, state] : sStates) {
        // Quitting loopers are left out because their queues are no longer served.
        if (state.looper != except && !state.looper->fQuitting)
            count += int32(state.queue.size());
    }
    return count;
}

// Does what Quit does first, without the delete: the queue is dropped and later posts fail, but
// the object remains.
void BLooper::StopServing()
{
    std::lock_guard<std::mutex> guard(sMutex);
    fQuitting = true;
    sLive.erase(this);
    auto it = sStates.find(fToken);
    if (it != sStates.end())
        DeleteQueue(it->second.queue);
}

void process_pending_messages(bigtime_t timeout)
{
    // Does nothing away from the UI thread, where loopers are not served.
    if (QCoreApplication::instance() == nullptr || !bapp::IsUIThread())
        return;
    LooperAccess::ScheduleAll();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (timeout > 0) {
        bigtime_t end = system_time() + timeout;
        // Runs for the whole timeout even when nothing is left to do; process_messages_until is
        // the one that stops early.
        while (system_time() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Answers whether done held before the time ran out. It is called without sMutex, so it may use
// the counting functions above.
bool process_messages_until(const std::function<bool()>& done, bigtime_t timeout)
{
    bigtime_t end = system_time() + timeout;
    for (;;) {
        if (done())
            return true;
        // Asks once more, since the condition may have come true just at the deadline.
        if (system_time() >= end)
            return done();
        // Another thread cannot serve events, so it only looks again every millisecond.
        if (QCoreApplication::instance() == nullptr || !bapp::IsUIThread()) {
            snooze(1000);
            continue;
        }
        LooperAccess::ScheduleAll();
        // Goes on while events keep coming (every served message schedules
        // the next), and rests only when the loop ran dry.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (!done())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}
