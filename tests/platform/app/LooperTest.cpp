/*
 * Checks the message loop of BLooper: order, copying, locking, nested loops and deletion. A test
 * posts messages, partly from helper threads, and then turns the loop on its own thread with
 * process_messages_until or process_pending_messages, which is when they are served. Recorder
 * keeps a list of what it received and how deeply its handler was nested. A looper is made with
 * new, serves nothing before Run(), and is deleted through Quit() or an accepted quit request,
 * never by the test itself; after that its pointer may only be compared.
 */
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/support/OS.h"

namespace {

// 5 seconds in microseconds, the longest a test waits for something that should happen much
// sooner.
constexpr bigtime_t kWait = 5000000;
// Kept outside Recorder because the tests read both values after the looper that wrote them is
// gone.
std::atomic<status_t> sPostAfterQuit{B_OK};
std::atomic<size_t> sSeenAtDelete{0};

// Records what it receives; a message 'nest' runs a nested loop inside its
// handler, as a modal alert does.
class Recorder : public BLooper
{
  public:
    explicit Recorder(std::atomic<bool>* deleted = nullptr) : BLooper("recorder"), fDeleted(deleted)
    {
    }
    ~Recorder() override
    {
        sSeenAtDelete = seen.size();
        if (fDeleted != nullptr)
            *fDeleted = true;
    }

    void MessageReceived(BMessage* message) override
    {
        // Raised on entry and lowered on exit. If a nested loop entered this handler again, depth
        // would reach 2, and maxDepth would keep that after both calls have returned.
        depth++;
        maxDepth = std::max(maxDepth.load(), depth.load());
        EXPECT_EQ(CurrentMessage(), message);
        EXPECT_TRUE(IsLocked());
        int32 n = -1, thread = -1;
        message->FindInt32("n", &n);
        message->FindInt32("thread", &thread);
        {
            // The guard ends with this block, before the nested loop starts. Held any longer, it
            // would block Count() in the thread that has to set release, and the loop would run
            // until its time limit.
            std::lock_guard<std::mutex> guard(lock);
            seen.push_back({message->what, thread, n});
        }
        if (message->what == 'nest')
            process_messages_until([this] { return release.load(); }, kWait);
        if (message->what == 'quit') {
            Quit();
            // Quitting, though not yet deleted: posting is refused.
            sPostAfterQuit = PostMessage('more');
        }
        // Reached after Quit() too, so the object has to live until its handler returns.
        depth--;
    }

    bool QuitRequested() override { return allowQuit; }

    size_t Count()
    {
        // Locked because helper threads ask for the count while the handler may be adding to the
        // list.
        std::lock_guard<std::mutex> guard(lock);
        return seen.size();
    }

    struct Seen
    {
        uint32 what;
        int32 thread;
        int32 n;
    };
    std::mutex lock;
    std::vector<Seen> seen;
    std::atomic<int> depth{0};
    std::atomic<int> maxDepth{0};
    std::atomic<bool> release{false};
    bool allowQuit = true;

  private:
    std::atomic<bool>* fDeleted;
};

BMessage Numbered(uint32 what, int32 thread, int32 n)
{
    BMessage m(what);
    m.AddInt32("thread", thread);
    m.AddInt32("n", n);
    return m;
}

} // namespace

TEST(Looper, KeepsOrderAlsoWhenPostedFromOtherThreads)
{
    auto* looper = new Recorder();
    looper->Run();
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([looper, t] {
            for (int i = 0; i < kEach; i++) {
                BMessage m = Numbered('post', t, i);
                EXPECT_EQ(looper->PostMessage(&m), B_OK);
            }
        });
    }
    // This thread is a fifth sender, number 4, posting alongside the others: (4 + 1) * 500 = 2500
    // messages in all.
    for (int i = 0; i < kEach; i++) {
        BMessage m = Numbered('post', kThreads, i);
        looper->PostMessage(&m);
    }
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(process_messages_until(
        [&] { return looper->Count() == size_t((kThreads + 1) * kEach); }, kWait));
    // The next number expected from each sender, starting at 0. Messages of different senders may
    // mix freely, but those of one sender must come as 0, 1, 2 and so on.
    std::map<int32, int32> next;
    for (const auto& s : looper->seen) {
        EXPECT_EQ(s.n, next[s.thread]) << "thread " << s.thread;
        // Continues from the number seen, so a single gap is reported once and not for every later
        // message.
        next[s.thread] = s.n + 1;
    }
    EXPECT_EQ(looper->maxDepth, 1);
    looper->Lock();
    looper->Quit();
}

TEST(Looper, CopiesTheMessageAndWaitsForRun)
{
    auto* looper = new Recorder();
    BMessage m = Numbered('post', 0, 1);
    looper->PostMessage(&m);
    m.ReplaceInt32("n", 2); // the caller keeps its message
    looper->PostMessage('bare');
    // Turns the loop for 20 ms, so that a message served too early would have time to show up.
    process_pending_messages(20000);
    EXPECT_EQ(looper->Count(), 0u) << "nothing is served before Run";
    EXPECT_EQ(looper->CountQueuedMessages(), 2);
    looper->Run();
    ASSERT_TRUE(process_messages_until([&] { return looper->Count() == 2; }, kWait));
    EXPECT_EQ(looper->seen[0].n, 1);
    EXPECT_EQ(looper->seen[1].what, uint32('bare'));
    looper->Quit();
}

TEST(Looper, NeverReentersARunningHandlerWhileOthersGoOn)
{
    auto* busy = new Recorder();
    auto* other = new Recorder();
    busy->Run();
    other->Run();
    // busy's first handler spins a nested loop; what is queued behind it
    // waits, while other's messages are served inside that loop.
    busy->PostMessage('nest');
    for (int i = 0; i < 3; i++) {
        BMessage m = Numbered('wait', 0, i);
        busy->PostMessage(&m);
        other->PostMessage(&m);
    }
    std::atomic<bool> otherServed{false};
    // Has to be another thread, as this one will be inside the nested loop. It sets release even
    // when its time runs out, so that loop ends either way.
    std::thread releaser([busy, other, &otherServed] {
        bigtime_t end = system_time() + kWait;
        while (other->Count() < 3 && system_time() < end)
            snooze(1000);
        // Judged before the release: other has all 3, while busy has recorded only 'nest' and
        // still holds its own 3 in the queue.
        otherServed = other->Count() == 3 && busy->Count() == 1;
        busy->release = true;
    });
    ASSERT_TRUE(process_messages_until([&] { return busy->Count() == 4; }, kWait));
    releaser.join();
    EXPECT_EQ(other->Count(), 3u);
    EXPECT_TRUE(otherServed) << "other's messages did not arrive during the nested loop";
    EXPECT_EQ(busy->maxDepth, 1) << "a handler was entered twice";
    ASSERT_EQ(busy->seen.size(), 4u);
    EXPECT_EQ(busy->seen[0].what, uint32('nest'));
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(busy->seen[size_t(i) + 1].n, i);
    busy->Quit();
    other->Quit();
}

TEST(Looper, WaitsWhileAnotherThreadHoldsTheLock)
{
    auto* looper = new Recorder();
    looper->Run();
    std::atomic<bool> locked{false}, unlock{false};
    std::thread holder([&] {
        looper->Lock();
        EXPECT_TRUE(looper->IsLocked());
        locked = true;
        while (!unlock)
            snooze(1000);
        looper->Unlock();
    });
    while (!locked)
        snooze(1000);
    EXPECT_FALSE(looper->IsLocked()) << "held by the other thread, not this one";
    looper->PostMessage('post');
    // The loop must come back after 30 ms with the message still queued, not block on the lock
    // held elsewhere.
    process_pending_messages(30000);
    EXPECT_EQ(looper->Count(), 0u);
    unlock = true;
    holder.join();
    EXPECT_TRUE(process_messages_until([&] { return looper->Count() == 1; }, kWait));
    looper->Quit();
}

TEST(Looper, QuitFromItsOwnHandlerDropsTheRestAndPostingAfterIsHarmless)
{
    std::atomic<bool> deleted{false};
    auto* looper = new Recorder(&deleted);
    BMessenger messenger(looper);
    EXPECT_TRUE(messenger.IsValid());
    looper->Run();
    looper->PostMessage('quit');
    looper->PostMessage('late');
    ASSERT_TRUE(process_messages_until([&] { return deleted.load(); }, kWait));
    EXPECT_EQ(sSeenAtDelete, 1u) << "'late' was served after Quit";
    EXPECT_EQ(sPostAfterQuit, B_BAD_VALUE);
    // The address is compared only; a deleted looper is never touched.
    EXPECT_FALSE(BLooper::IsAlive(looper));
    EXPECT_FALSE(messenger.IsValid());
    EXPECT_EQ(messenger.SendMessage('more'), B_BAD_VALUE);
    // Turns the loop once more, so that anything left over for the deleted looper would come up
    // here.
    process_pending_messages(10000);
}

TEST(Looper, QuitRequestedDecides)
{
    std::atomic<bool> deleted{false};
    auto* looper = new Recorder(&deleted);
    looper->Run();
    looper->allowQuit = false;
    looper->PostMessage(B_QUIT_REQUESTED);
    looper->PostMessage('post');
    // 'post' was queued behind the refused quit, so its arrival shows that the looper lives on.
    // The count is 1 because the quit request goes to QuitRequested() and is not recorded.
    ASSERT_TRUE(process_messages_until([&] { return looper->Count() == 1; }, kWait));
    EXPECT_FALSE(deleted);
    looper->allowQuit = true;
    looper->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(process_messages_until([&] { return deleted.load(); }, kWait));
}

TEST(Looper, QuitFromAnotherThreadDeletesOnTheUIThread)
{
    std::atomic<bool> deleted{false};
    auto* looper = new Recorder(&deleted);
    looper->Run();
    std::thread([looper] {
        looper->Lock();
        looper->Quit();
    }).join();
    // The thread has already ended by now; the deletion is waited for by turning the loop here.
    EXPECT_TRUE(process_messages_until([&] { return deleted.load(); }, kWait));
}

TEST(Looper, MessengerAndHandlerTargets)
{
    struct Target : BHandler
    {
        Target() : BHandler("target") {}
        void MessageReceived(BMessage* m) override { got.push_back(m->what); }
        std::vector<uint32> got;
    };
    auto* looper = new Recorder();
    // Lives on the test's stack, and leaves the looper again before that quits.
    Target target;
    looper->AddHandler(&target);
    EXPECT_EQ(target.Looper(), looper);
    looper->Run();
    BMessenger toTarget(&target);
    // Without a handler, the messenger addresses the looper itself.
    BMessenger toLooper(nullptr, looper);
    EXPECT_TRUE(toTarget.IsValid());
    BLooper* found = nullptr;
    EXPECT_EQ(toTarget.Target(&found), &target);
    EXPECT_EQ(found, looper);
    EXPECT_EQ(toTarget.SendMessage('hand'), B_OK);
    EXPECT_EQ(toLooper.SendMessage('loop'), B_OK);
    ASSERT_TRUE(process_messages_until(
        [&] { return target.got.size() == 1 && looper->Count() == 1; }, kWait));
    EXPECT_EQ(target.got[0], uint32('hand'));

    // A handler that left its looper receives nothing more.
    looper->PostMessage('gone', &target);
    looper->RemoveHandler(&target);
    EXPECT_EQ(target.Looper(), nullptr);
    looper->PostMessage('loop');
    ASSERT_TRUE(process_messages_until([&] { return looper->Count() == 2; }, kWait));
    EXPECT_EQ(target.got.size(), 1u);
    looper->Quit();
}
