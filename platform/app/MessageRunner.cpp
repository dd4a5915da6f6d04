/*
 * Sends messages on a Qt timer through a state that the runner object, the timer callback and
 * queued UI-thread work share. Starting or changing a runner writes the state under its mutex and
 * then has Arm start the timer on the UI thread; each timeout goes to Fire, which counts down and
 * sends. A runner made by StartSending has no owner object, so its state holds a reference to
 * itself until Fire or EndStartedRunners releases it. Where both locks are held, sLiveMutex is
 * taken before a state's mutex; the opposite order could deadlock.
 */
#include "platform/app/MessageRunner.h"

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/app/Message.h"
#include "platform/app/private/AppPrivate.h"

// What a runner shares with its timer. The timer is made, changed and
// deleted on the UI thread only; the rest is guarded by the mutex.
struct MessageRunnerState
{
    std::mutex mutex;
    BMessenger target;
    uint64 targetToken = 0;
    BMessage message;
    bigtime_t interval = 0;
    // Messages still to send: negative means no limit, 0 means stopped.
    int32 count = 0;
    // Once false it stays false, so an Arm or Fire that comes late does nothing.
    bool alive = true;
    QTimer* timer = nullptr;
    // Set for runners started by StartSending: they keep themselves alive
    // until their last message is sent.
    std::shared_ptr<MessageRunnerState> self;
};

namespace {

// Every runner that has not ended, for PendingRunnerMessages.
std::mutex sLiveMutex;
// Plain pointers that own nothing: a state must be taken out before its last reference goes.
std::unordered_set<MessageRunnerState*> sLive;

void Register(MessageRunnerState* state)
{
    std::lock_guard<std::mutex> guard(sLiveMutex);
    sLive.insert(state);
}

void Unregister(MessageRunnerState* state)
{
    std::lock_guard<std::mutex> guard(sLiveMutex);
    sLive.erase(state);
}

// On the UI thread the work is done before this returns. From another thread it is only queued, so
// the work must hold its own reference to what it uses.
void OnUIThread(std::function<void()> work)
{
    if (bapp::IsUIThread()) {
        bapp::EnsureQtApplication();
        work();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

int IntervalMs(bigtime_t interval)
{
    // Rounds up so that a timer never runs shorter than asked: 1500 microseconds give 2499 / 1000
    // = 2 ms, and 0 stays 0. Longer intervals than an int can hold are capped.
    bigtime_t ms = (interval + 999) / 1000;
    return ms > 0x7fffffff ? 0x7fffffff : int(ms);
}

void Fire(const std::weak_ptr<MessageRunnerState>& weak)
{
    std::shared_ptr<MessageRunnerState> state = weak.lock();
    if (!state)
        return;
    BMessenger target;
    BMessage message;
    int32 remaining = 0;
    {
        std::lock_guard<std::mutex> guard(state->mutex);
        // A timeout can still arrive after another thread has set the count to 0 or ended the
        // runner, before its queued work reaches the timer.
        if (!state->alive || state->count == 0) {
            if (state->timer != nullptr)
                state->timer->stop();
            return;
        }
        // Copies are taken so that the message is sent with the mutex released.
        target = state->target;
        message = state->message;
        // A count of 3 leaves 2, 1 and then 0, which ends the sending below; a negative count is
        // never changed and so never reaches 0.
        if (state->count > 0)
            state->count--;
        remaining = state->count;
    }
    bool sent = target.SendMessage(&message) == B_OK;
    if (sent && remaining != 0)
        return;
    std::shared_ptr<MessageRunnerState> keep;
    {
        std::lock_guard<std::mutex> guard(state->mutex);
        // After a failed send nothing more is due, so PendingRunnerMessages must not count the
        // rest.
        if (!sent)
            state->count = 0;
        // A runner with an owner keeps its stopped timer, so that SetCount can start it again
        // through Arm.
        if (state->timer != nullptr)
            state->timer->stop();
        if (state->self && state->timer != nullptr) {
            // A runner nobody holds ends here; its timer is inside its own
            // signal, so it goes once the signal returns.
            state->timer->deleteLater();
            state->timer = nullptr;
            keep = std::move(state->self);
        }
    }
    // Done after the state's mutex is released, because Unregister takes sLiveMutex.
    if (keep)
        Unregister(state.get());
}

// Starts (or restarts from now) the timer with the current interval.
void Arm(const std::shared_ptr<MessageRunnerState>& state)
{
    int ms = 0;
    {
        std::lock_guard<std::mutex> guard(state->mutex);
        if (!state->alive)
            return;
        if (state->count == 0) {
            if (state->timer != nullptr)
                state->timer->stop();
            return;
        }
        ms = IntervalMs(state->interval);
    }
    if (state->timer == nullptr) {
        state->timer = new QTimer();
        state->timer->setTimerType(Qt::PreciseTimer);
        // The timer's callback holds only a weak reference; a strong one would keep the state
        // alive for as long as its timer exists.
        std::weak_ptr<MessageRunnerState> weak = state;
        QObject::connect(state->timer, &QTimer::timeout, state->timer, [weak] { Fire(weak); });
    }
    // Starting a timer that is already running restarts its wait from zero.
    state->timer->start(ms);
}

status_t CheckArguments(const BMessenger& target, const BMessage* message, bigtime_t interval,
                        int32 count)
{
    if (message == nullptr || interval < 0 || count == 0 || !target.IsValid())
        return B_BAD_VALUE;
    return B_OK;
}

} // namespace

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
                               int32 count)
{
    Start(target, message, interval, count);
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
                               int32 count)
{
    Start(target, &message, interval, count);
}

void BMessageRunner::Start(BMessenger target, const BMessage* message, bigtime_t interval,
                           int32 count)
{
    // On failure fState stays null, and the other methods check fInit before they use it.
    fInit = CheckArguments(target, message, interval, count);
    if (fInit != B_OK)
        return;
    fState = std::make_shared<MessageRunnerState>();
    fState->target = target;
    fState->targetToken = target.fToken;
    fState->message = *message;
    fState->interval = interval;
    fState->count = count;
    Register(fState.get());
    std::shared_ptr<MessageRunnerState> state = fState;
    OnUIThread([state] { Arm(state); });
}

BMessageRunner::~BMessageRunner()
{
    if (!fState)
        return;
    Unregister(fState.get());
    {
        std::lock_guard<std::mutex> guard(fState->mutex);
        fState->alive = false;
    }
    // The local reference keeps the state alive until the drop has run, which may be after this
    // destructor returns.
    std::shared_ptr<MessageRunnerState> state = std::move(fState);
    auto drop = [state] {
        delete state->timer;
        state->timer = nullptr;
    };
    if (QCoreApplication::instance() == nullptr)
        drop();
    else
        OnUIThread(drop);
}

status_t BMessageRunner::InitCheck() const
{
    return fInit;
}

status_t BMessageRunner::SetInterval(bigtime_t interval)
{
    if (fInit != B_OK)
        return fInit;
    if (interval < 0)
        return B_BAD_VALUE;
    {
        std::lock_guard<std::mutex> guard(fState->mutex);
        fState->interval = interval;
    }
    std::shared_ptr<MessageRunnerState> state = fState;
    OnUIThread([state] { Arm(state); });
    return B_OK;
}

status_t BMessageRunner::SetCount(int32 count)
{
    if (fInit != B_OK)
        return fInit;
    {
        std::lock_guard<std::mutex> guard(fState->mutex);
        fState->count = count;
    }
    std::shared_ptr<MessageRunnerState> state = fState;
    OnUIThread([state] { Arm(state); });
    return B_OK;
}

status_t BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
    if (fInit != B_OK)
        return fInit;
    std::lock_guard<std::mutex> guard(fState->mutex);
    if (interval != nullptr)
        *interval = fState->interval;
    if (count != nullptr)
        *count = fState->count;
    return B_OK;
}

status_t BMessageRunner::StartSending(BMessenger target, const BMessage* message,
                                      bigtime_t interval, int32 count)
{
    status_t status = CheckArguments(target, message, interval, count);
    if (status != B_OK)
        return status;
    auto state = std::make_shared<MessageRunnerState>();
    state->target = target;
    state->targetToken = target.fToken;
    state->message = *message;
    state->interval = interval;
    state->count = count;
    // This cycle is deliberate: it keeps the state alive after the function returns, until the
    // self reference is moved out.
    state->self = state;
    Register(state.get());
    OnUIThread([state] { Arm(state); });
    return B_OK;
}

int32_t bapp::PendingRunnerMessages(uint64_t looperToken)
{
    std::lock_guard<std::mutex> guard(sLiveMutex);
    int32_t pending = 0;
    for (MessageRunnerState* state : sLive) {
        std::lock_guard<std::mutex> stateGuard(state->mutex);
        // Runners without a limit are left out, as they have no number to add: with 3 and -1 left
        // for the same looper, the answer is 3.
        if (state->alive && state->count > 0 && state->targetToken == looperToken)
            pending += state->count;
    }
    return pending;
}

void bapp::EndStartedRunners()
{
    // Declared outside the locked block so that the states are destroyed after both locks are
    // released; otherwise a mutex could be destroyed while its guard holds it.
    std::vector<std::shared_ptr<MessageRunnerState>> ended;
    {
        std::lock_guard<std::mutex> guard(sLiveMutex);
        for (MessageRunnerState* state : sLive) {
            std::lock_guard<std::mutex> stateGuard(state->mutex);
            // Runners owned by a BMessageRunner have no self reference and are left to their
            // owner.
            if (!state->self)
                continue;
            state->alive = false;
            delete state->timer;
            state->timer = nullptr;
            ended.push_back(std::move(state->self));
        }
        // Erased in a second pass, since erasing inside the loop over sLive would invalidate its
        // iterator.
        for (const auto& state : ended)
            sLive.erase(state.get());
    }
}
