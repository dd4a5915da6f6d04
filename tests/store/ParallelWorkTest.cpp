#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

#include "store/ParallelWork.h"
#include "tests/store/StoreTestUtil.h"

using namespace storetest;

TEST(ParallelWork, ThreadCountFollowsWorkAndSetting)
{
    {
        ThreadsSetting unset(nullptr);
        EXPECT_EQ(WorkThreads(0, 100), 1u);
        EXPECT_EQ(WorkThreads(199, 100), 1u); // not two threads' worth
        const uint32 many = WorkThreads(1u << 30, 1);
        EXPECT_GE(many, 1u);
        EXPECT_LE(many, 64u);
        EXPECT_LE(WorkThreads(300, 100), 3u);
    }
    struct Case
    {
        const char* value;
        uint32 threads; // 0: as unset
    } cases[] = {{"1", 1},  {"2", 2},   {"7", 7},  {"1000", 64}, {"0", 0},
                 {"-3", 0}, {"two", 0}, {"3x", 0}, {"", 0}};
    for (const Case& c : cases) {
        uint32 expected = c.threads;
        if (expected == 0) {
            ThreadsSetting unset(nullptr);
            expected = WorkThreads(10, 1);
        }
        ThreadsSetting setting(c.value);
        EXPECT_EQ(WorkThreads(10, 1), expected) << "'" << c.value << "'";
        if (c.threads != 0) { // a set number holds whatever the size
            EXPECT_EQ(WorkThreads(0, 100), expected);
        }
    }
}

// Every item is run exactly once, in pieces of the size asked for, however
// many threads and rounds; what the pieces wrote is there when Run returns.
TEST(ParallelWork, EveryItemRunsOnce)
{
    for (uint32 threads : {1u, 2u, 9u}) {
        WorkGroup group(threads);
        EXPECT_EQ(group.Threads(), threads);
        for (size_t count : {0u, 1u, 5u, 1000u, 100003u}) {
            for (size_t piece : {0u, 1u, 7u, 4096u}) {
                std::vector<int> runs(count + 10, 0);
                std::atomic<size_t> longest{0};
                auto work = [&](size_t begin, size_t end) {
                    ASSERT_LT(begin, end);
                    size_t length = end - begin;
                    if (length > longest.load())
                        longest.store(length);
                    for (size_t i = begin; i < end; i++)
                        runs[i]++;
                };
                group.Run(3, 3 + count, piece, work);
                for (size_t i = 0; i < runs.size(); i++)
                    ASSERT_EQ(runs[i], i >= 3 && i < 3 + count ? 1 : 0)
                        << threads << " threads, " << count << " items, piece " << piece;
                EXPECT_LE(longest.load(), piece == 0 ? 1 : piece);
            }
        }
    }
}

TEST(ParallelWork, IndexCheckFindsAStaleIndex)
{
    ListHead* list = MakeList({"a", "b", "c", "d", "e"});
    for (uint32 threads : {1u, 3u}) {
        WorkGroup group(threads);
        EXPECT_TRUE(IndexListsChain(group, list));
        std::swap(list->index[1], list->index[3]);
        EXPECT_FALSE(IndexListsChain(group, list));
        EXPECT_FALSE(IndexListsChain(list, 0, 1)); // entry 0 is not followed by entry 1
        EXPECT_TRUE(IndexListsChain(list, 4, 5));
        std::swap(list->index[1], list->index[3]);
        list->index[0] = list->index[1];
        EXPECT_FALSE(IndexListsChain(group, list));
        EXPECT_TRUE(IndexListsChain(list, 1, 5));
        ListBuildIndex(list);
    }
    ListHead* empty = ListCreate();
    WorkGroup group(2);
    EXPECT_FALSE(IndexListsChain(group, empty));
    ListDelAll(empty);
    ListDelAll(list);
}
