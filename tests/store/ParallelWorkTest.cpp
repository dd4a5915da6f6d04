#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "store/ParallelWork.h"
#include "tests/store/StoreTestUtil.h"
#include "tests/support/TestEnv.h"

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

// A large file read in pieces on several threads is its bytes, whatever the
// threads; a file shorter than asked for gives fewer bytes, a bad handle -1.
// Counting a byte in pieces gives the plain count; prefaulted memory is
// usable and keeps what it holds.
TEST(ParallelWork, PiecesOfALargeFile)
{
    const size_t size = (size_t(9) << 20) + 12345; // more than two pieces, uneven
    std::string bytes(size, '\0');
    uint32 seed = 7;
    size_t marks = 0;
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
        marks += c == '\x01';
    }
    const std::string path = testenv::MakeTempDir("pieces") + "/big";
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, size, file), size);
    fclose(file);
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    for (const char* threads : {"1", "3", "8"}) {
        ThreadsSetting setting(threads);
        std::vector<char> to(size + 100, 'x');
        EXPECT_EQ(ReadFileInPieces(fd, to.data(), size), static_cast<ssize_t>(size)) << threads;
        EXPECT_EQ(memcmp(to.data(), bytes.data(), size), 0) << threads;
        EXPECT_EQ(ReadFileInPieces(fd, to.data(), size + 100), static_cast<ssize_t>(size));
        EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0); // the offset is left alone
        EXPECT_EQ(CountByteInPieces(bytes.data(), size, '\x01'), marks) << threads;
        EXPECT_EQ(CountByteInPieces(bytes.data() + 3, size - 5, bytes[3]),
                  static_cast<size_t>(std::count(bytes.begin() + 3, bytes.end() - 2, bytes[3])));
        PrefaultInPieces(to.data(), size);
        EXPECT_EQ(memcmp(to.data(), bytes.data(), size), 0) << threads;

        // A watcher sees every byte once, already read, each piece's
        // stretches in order on one thread.
        struct Seen
        {
            size_t size = 0;
            uint32 threads = 0;
            std::vector<size_t> next; // per piece: where its next stretch begins
            std::vector<int> thread;  // per piece: the thread that read it
            std::vector<char> copy;
            bool wrong = false;
        } seen;
        seen.copy.assign(size, 'x');
        ReadWatcher watcher{
            [](void* data, size_t bytes, size_t pieces, uint32 threads) {
                Seen* seen = static_cast<Seen*>(data);
                seen->size = bytes;
                seen->threads = threads;
                seen->next.assign(pieces, 0);
                seen->thread.assign(pieces, -1);
            },
            [](void* data, const ReadStretch& s) {
                Seen* seen = static_cast<Seen*>(data);
                const size_t from = s.piece * kReadPieceBytes;
                int& thread = seen->thread[s.piece];
                if (s.thread >= seen->threads || s.begin != std::max(from, seen->next[s.piece]) ||
                    (thread != -1 && thread != int(s.thread)) || s.end > from + kReadPieceBytes)
                    seen->wrong = true;
                thread = int(s.thread);
                seen->next[s.piece] = s.end;
                memcpy(seen->copy.data() + s.begin, s.buffer + s.begin, s.end - s.begin);
            },
            &seen};
        EXPECT_EQ(ReadFileInPieces(fd, to.data(), size, &watcher), static_cast<ssize_t>(size));
        EXPECT_EQ(seen.size, size);
        EXPECT_FALSE(seen.wrong) << threads;
        EXPECT_EQ(memcmp(seen.copy.data(), bytes.data(), size), 0) << threads;
    }
    close(fd);
    errno = 0;
    char small[16];
    EXPECT_EQ(ReadFileInPieces(-1, small, sizeof(small)), -1);
    EXPECT_EQ(errno, EBADF);
}
