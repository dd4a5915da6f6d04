/*
 * Checks that a message runner sends its copies at the right times, stops when told to and refuses
 * unusable arguments. Clock, a looper with its own thread, stamps each arrival, while the test
 * thread processes messages until the expected number is there and then a little longer to catch
 * surplus copies. Lower limits on time are looser than the interval, since delivery jitters.
 * Clocks are created with new and given up with Quit, which deletes them, so a test reads its
 * clock before that call.
 */
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/app/MessageRunner.h"
#include "platform/app/Messenger.h"
#include "platform/app/private/AppPrivate.h"
#include "platform/support/OS.h"

namespace {

constexpr bigtime_t kWait = 5000000;

// Records when each message arrives.
class Clock : public BLooper
{
  public:
    Clock() : BLooper("clock") {}
    void MessageReceived(BMessage* message) override
    {
        // Messages arrive on the looper's thread while the test polls Count, so both sides take
        // the lock.
        std::lock_guard<std::mutex> guard(lock);
        times.push_back(system_time());
        // Stays -1 if the message has no "n", which shows up in values as a copy that lost its
        // content.
        int32 n = -1;
        message->FindInt32("n", &n);
        values.push_back(n);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return times.size();
    }
    std::mutex lock;
    std::vector<bigtime_t> times;
    std::vector<int32> values;
};

BMessage Tick(int32 n)
{
    BMessage message('tick');
    message.AddInt32("n", n);
    return message;
}

} // namespace

TEST(MessageRunner, SendsCountCopiesOneIntervalApart)
{
    auto* clock = new Clock();
    clock->Run();
    BMessage tick = Tick(7);
    bigtime_t start = system_time();
    BMessageRunner runner(BMessenger(clock), &tick, 20000, 3);
    ASSERT_EQ(runner.InitCheck(), B_OK);
    ASSERT_TRUE(process_messages_until([&] { return clock->Count() == 3; }, kWait));
    // Three more intervals of 20 ms, time enough for a fourth copy to show itself.
    process_pending_messages(60000);
    ASSERT_EQ(clock->Count(), 3u) << "sent more than its count";
    EXPECT_GE(clock->times[0] - start, 19000) << "the first copy goes one interval after the start";
    // Half the interval is enough here: a copy delivered late shortens the gap to the next one.
    for (size_t i = 1; i < 3; i++)
        EXPECT_GE(clock->times[i] - clock->times[i - 1], 10000);
    EXPECT_EQ(clock->values, (std::vector<int32>{7, 7, 7}));
    int32 left = -1;
    EXPECT_EQ(runner.GetInfo(nullptr, &left), B_OK);
    EXPECT_EQ(left, 0);
    clock->Quit();
}

TEST(MessageRunner, RefusesWhatCannotBeSent)
{
    auto* clock = new Clock();
    BMessage tick = Tick(0);
    BMessenger good(clock);
    struct Case
    {
        const char* what;
        BMessenger target;
        const BMessage* message;
        bigtime_t interval;
        int32 count;
    } cases[] = {
        {"no message", good, nullptr, 1000, 1},
        {"no target", BMessenger(), &tick, 1000, 1},
        {"negative interval", good, &tick, -1, 1},
        {"count of 0", good, &tick, 1000, 0},
    };
    // Each row has one fault and is otherwise sendable, so a refusal can come only from that
    // fault. SetCount must not bring a refused runner to life either.
    for (const Case& c : cases) {
        BMessageRunner runner(c.target, c.message, c.interval, c.count);
        EXPECT_EQ(runner.InitCheck(), B_BAD_VALUE) << c.what;
        EXPECT_EQ(runner.SetCount(2), B_BAD_VALUE) << c.what;
        EXPECT_EQ(BMessageRunner::StartSending(c.target, c.message, c.interval, c.count),
                  B_BAD_VALUE)
            << c.what;
    }
    clock->Quit();
}

TEST(MessageRunner, StopsWhenDeletedOrCountedDown)
{
    auto* clock = new Clock();
    clock->Run();
    BMessage tick = Tick(1);
    {
        // Without a count it goes on until the end of this block destroys it.
        BMessageRunner forever(BMessenger(clock), &tick, 5000);
        ASSERT_TRUE(process_messages_until([&] { return clock->Count() >= 2; }, kWait));
    }
    size_t atDelete = clock->Count();
    process_pending_messages(40000);
    // One more is allowed, for a copy already on its way when the runner was deleted.
    EXPECT_LE(clock->Count(), atDelete + 1) << "a deleted runner went on sending";

    BMessageRunner runner(BMessenger(clock), &tick, 5000);
    size_t before = clock->Count();
    ASSERT_TRUE(process_messages_until([&] { return clock->Count() > before; }, kWait));
    EXPECT_EQ(runner.SetCount(0), B_OK);
    size_t stopped = clock->Count();
    process_pending_messages(40000);
    EXPECT_EQ(clock->Count(), stopped) << "SetCount(0) did not stop it";
    // A new count and a longer interval start again from now.
    EXPECT_EQ(runner.SetCount(1), B_OK);
    EXPECT_EQ(runner.SetInterval(30000), B_OK);
    bigtime_t restart = system_time();
    ASSERT_TRUE(process_messages_until([&] { return clock->Count() == stopped + 1; }, kWait));
    // The old interval of 5 ms would fail this. The clock was read after SetInterval, so slightly
    // less than 30 ms may be measured, and 25 ms leaves room for that.
    EXPECT_GE(clock->times.back() - restart, 25000);
    clock->Quit();
}

TEST(MessageRunner, StartSendingOnceFromAnyThreadAndToATargetThatWent)
{
    auto* clock = new Clock();
    clock->Run();
    BMessage tick = Tick(3);
    std::thread poster(
        [&] { EXPECT_EQ(BMessageRunner::StartSending(BMessenger(clock), &tick, 10000), B_OK); });
    // The thread that started the sending is gone from here on, and the copy must arrive all the
    // same.
    poster.join();
    ASSERT_TRUE(process_messages_until([&] { return clock->Count() == 1; }, kWait));
    process_pending_messages(40000);
    EXPECT_EQ(clock->Count(), 1u);

    // The target quits before the runner sends: the runner just ends.
    auto* gone = new Clock();
    gone->Run();
    EXPECT_EQ(BMessageRunner::StartSending(BMessenger(gone), &tick, 10000, 5), B_OK);
    gone->Quit();
    // Covers several of the 10 ms intervals after the target went. There is nothing to compare;
    // the test only has to get through it.
    process_pending_messages(40000);

    // One still waiting when the application ends ends with it, not held
    // for good by itself.
    EXPECT_EQ(BMessageRunner::StartSending(BMessenger(clock), &tick, 3600000000LL, 2), B_OK);
    process_pending_messages(0);
    EXPECT_EQ(bapp::PendingRunnerMessages(clock->Token()), 2);
    bapp::EndStartedRunners();
    EXPECT_EQ(bapp::PendingRunnerMessages(clock->Token()), 0);
    // Comes last because the pending messages are looked up by this looper's token.
    clock->Quit();
}
