/*
 * Checks bounded string copying, a recursive lock and a counting semaphore. The copy calls share
 * one four-byte buffer, so the append builds on what the copy before it left. The lock is tried
 * from its owner and from other threads, each joined before the owner goes on, which keeps the
 * order of the checks fixed.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

#include "platform/support/Locker.h"
#include "platform/support/OS.h"
#include "platform/support/StringUtil.h"

TEST(BoundedCopy, CutsAndTerminates)
{
    char buffer[4];
    EXPECT_EQ(BoundedCopy(buffer, "abcdef"), 6u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(BoundedCopy(buffer, "ab"), 2u);
    EXPECT_STREQ(buffer, "ab");
    // "ab" and "xyz" would need 5 characters, which is the answer, but only three fit beside the
    // null.
    EXPECT_EQ(BoundedAppend(buffer, "xyz"), 5u);
    EXPECT_STREQ(buffer, "abx");
    EXPECT_EQ(BoundedCopyN(buffer, "hello", 2, sizeof(buffer)), 2u);
    EXPECT_STREQ(buffer, "he");
}

TEST(Locker, IsRecursiveForItsThread)
{
    BLocker lock("iop");
    EXPECT_STREQ(lock.Name(), "iop");
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.IsLocked());
    // Another thread neither holds it nor can release it.
    std::thread other([&] {
        EXPECT_FALSE(lock.IsLocked());
        lock.Unlock();
        EXPECT_EQ(lock.LockWithTimeout(1000), B_TIMED_OUT);
    });
    other.join();
    lock.Unlock();
    // Two locks minus one unlock leave it held; the other thread's Unlock did not count.
    EXPECT_TRUE(lock.IsLocked());
    lock.Unlock();
    EXPECT_FALSE(lock.IsLocked());
    std::thread after([&] {
        EXPECT_EQ(lock.LockWithTimeout(1000), B_OK);
        lock.Unlock();
    });
    after.join();
}

TEST(Semaphore, CountsAndDies)
{
    sem_id sem = create_sem(1, "woutLock");
    ASSERT_GT(sem, 0);
    EXPECT_EQ(acquire_sem(sem), B_OK);
    EXPECT_EQ(release_sem(sem), B_OK);
    EXPECT_EQ(delete_sem(sem), B_OK);
    EXPECT_EQ(acquire_sem(sem), B_BAD_SEM_ID);
    bigtime_t start = system_time();
    snooze(20000);
    EXPECT_GE(system_time() - start, 20000);
}
