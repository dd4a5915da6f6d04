// The safe writer: what the new file carries is on it before it replaces the
// old one, links are followed or replaced as asked, and a failed write keeps
// the old file whole with no temporary left beside it.

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "platform/storage/SafeFile.h"
#include "tests/support/TestEnv.h"

namespace {

// Exercises SafeFileWriter and WriteFileSafely on real files in temporary folders. The
// parameterized fixture runs its tests twice, with DRAVO_NO_XATTR unset and set, so that
// attributes are checked with both ways of keeping them. A test typically prepares an old file,
// opens, writes and commits, then reads back content, mode, attributes and the number of folder
// entries, which shows whether a temporary stayed behind. The tests outside the fixture cover a
// write stopped by the file-size limit, an overlong path, and targets that are pipes, devices,
// folders or sockets.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened ends the loop at once and gives an empty list. Names come in
    // the order readdir delivers them, unsorted, so callers compare the count or a single name.
    while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, ".."))
            names.push_back(entry->d_name);
    }
    if (dir != nullptr)
        closedir(dir);
    return names;
}

std::string TypeOf(const std::string& path)
{
    BNode node(path.c_str());
    BNodeInfo info(&node);
    // Starts as an empty string because the status of GetType is dropped: if nothing is filled in,
    // the caller compares against "" and not against stray bytes.
    char type[B_MIME_TYPE_LENGTH] = "";
    info.GetType(type);
    return type;
}

class SafeFile : public testing::TestWithParam<bool>
{
  protected:
    void SetUp() override
    {
        // The environment belongs to the whole process, so the false run has to unset the variable
        // actively; a value inherited from the shell would otherwise make both runs the same.
        if (GetParam())
            setenv("DRAVO_NO_XATTR", "1", 1);
        else
            unsetenv("DRAVO_NO_XATTR");
        fDir = testenv::MakeTempDir("safe");
        fPath = fDir + "/list";
    }
    // Tests outside this fixture run in the same process and must not inherit the setting.
    void TearDown() override { unsetenv("DRAVO_NO_XATTR"); }

    std::string fDir;
    std::string fPath;
};

TEST_P(SafeFile, NewContentCarriesTheOldModeAttributesAndTheNewType)
{
    ASSERT_TRUE(testenv::WriteFile(fPath, "old"));
    // 0640 differs from the 0644 a new file commonly gets under a 022 umask, so the check after
    // the commit can tell a copied mode from a default one.
    ASSERT_EQ(chmod(fPath.c_str(), 0640), 0);
    {
        BNode node(fPath.c_str());
        // Four bytes: the three characters of "a|b" and the terminating zero, which lets the value
        // be compared as a string when it is read back.
        ASSERT_EQ(node.WriteAttr("cells", B_STRING_TYPE, 0, "a|b", 4), 4);
    }

    SafeFileWriter writer;
    ASSERT_TRUE(writer.Open(fPath.c_str()));
    // The temporary is not passed on to programs the process starts.
    EXPECT_NE(fcntl(writer.Descriptor(), F_GETFD) & FD_CLOEXEC, 0);
    // Both ways of adding content append in call order: "new " and then '!' must give "new !".
    ASSERT_TRUE(writer.Write("new ", 4));
    ASSERT_TRUE(writer.Put('!'));
    ASSERT_TRUE(writer.Commit("text/x-dv_data")) << writer.Error();

    EXPECT_EQ(testenv::ReadFile(fPath), "new !");
    struct stat st;
    ASSERT_EQ(stat(fPath.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permission, set-id and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    char cells[8] = "";
    BNode node(fPath.c_str());
    EXPECT_EQ(node.ReadAttr("cells", B_STRING_TYPE, 0, cells, sizeof(cells)), 4);
    EXPECT_STREQ(cells, "a|b");
    EXPECT_EQ(TypeOf(fPath), "text/x-dv_data");
    // Only the file and, without extended attributes, its side file remain.
    EXPECT_EQ(Entries(fDir).size(), GetParam() ? 2u : 1u);
}

TEST_P(SafeFile, FreshAttributesAndAGivenModeDropWhatTheOldFileHad)
{
    ASSERT_TRUE(testenv::WriteFile(fPath, "old"));
    ASSERT_EQ(chmod(fPath.c_str(), 0600), 0);
    {
        BNode node(fPath.c_str());
        ASSERT_EQ(node.WriteAttr("cells", B_STRING_TYPE, 0, "a", 2), 2);
    }
    // With a umask of 022 the requested 0644 loses no bits (0644 & ~022 is 0644), so the expected
    // mode is the same whether or not the umask is applied. It is process-wide and is put back
    // right after the write.
    const mode_t mask = umask(022);
    ASSERT_EQ(WriteFileSafely(
                  fPath.c_str(), "x", 1,
                  {.attributes = B_SAFE_FRESH_ATTRIBUTES, .keepMode = false, .newMode = 0644}),
              B_OK);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat(fPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    char cells[4];
    BNode node(fPath.c_str());
    // A negative result is an error code, so the attribute is gone altogether; an attribute that
    // was merely emptied would read as 0 bytes.
    EXPECT_LT(node.ReadAttr("cells", B_STRING_TYPE, 0, cells, sizeof(cells)), 0);
}

TEST_P(SafeFile, ALinkIsFollowedOrReplacedAsAsked)
{
    const std::string kept = fDir + "/kept";
    ASSERT_TRUE(testenv::WriteFile(kept, "kept"));
    ASSERT_EQ(symlink(kept.c_str(), fPath.c_str()), 0);
    // Without options the link is followed: the content lands in "kept" and the name fPath stays a
    // link.
    ASSERT_EQ(WriteFileSafely(fPath.c_str(), "through", 7), B_OK);
    EXPECT_EQ(testenv::ReadFile(kept), "through");
    struct stat st;
    // lstat looks at the link itself. With stat this check would see the regular file behind the
    // link.
    ASSERT_EQ(lstat(fPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // Now the link's own name is replaced by a regular file, and "kept" must still hold what the
    // write before put there.
    ASSERT_EQ(WriteFileSafely(fPath.c_str(), "own", 3, {.followLink = false}), B_OK);
    EXPECT_EQ(testenv::ReadFile(kept), "through");
    ASSERT_EQ(lstat(fPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(testenv::ReadFile(fPath), "own");
}

TEST_P(SafeFile, WhatIsPutOnTheTemporaryCommitsWithTheContentOrNotAtAll)
{
    ASSERT_TRUE(testenv::WriteFile(fPath, "old"));
    {
        BNode node(fPath.c_str());
        ASSERT_EQ(node.WriteAttr("cells", B_STRING_TYPE, 0, "old", 4), 4);
    }
    // The hook sees the copied attributes and replaces them on the temporary.
    auto layout = [](const char* temp, void* value) {
        BNode node(temp);
        const char* text = static_cast<const char*>(value);
        // The hook reports success only if the whole text and its terminating zero were written; a
        // short write therefore refuses the commit.
        return node.WriteAttr("cells", B_STRING_TYPE, 0, text, strlen(text) + 1) ==
               ssize_t(strlen(text) + 1);
    };
    char fresh[] = "new";
    ASSERT_EQ(WriteFileSafely(fPath.c_str(), "content", 7,
                              {.beforeRename = layout, .beforeRenameData = fresh}),
              B_OK);
    char cells[8] = "";
    {
        BNode node(fPath.c_str());
        EXPECT_EQ(node.ReadAttr("cells", B_STRING_TYPE, 0, cells, sizeof(cells)), 4);
    }
    EXPECT_STREQ(cells, "new");
    EXPECT_EQ(testenv::ReadFile(fPath), "content");

    auto refuse = [](const char*, void*) { return false; };
    SafeFileWriter writer;
    // A hook that returns false stops the commit at the last step before the rename, after the
    // content has been written, so the old content and the old attribute must both survive.
    ASSERT_TRUE(writer.Open(fPath.c_str(), {.beforeRename = refuse}));
    ASSERT_TRUE(writer.Write("lost", 4));
    EXPECT_FALSE(writer.Commit());
    EXPECT_FALSE(writer.Replaced());
    EXPECT_EQ(testenv::ReadFile(fPath), "content");
    BNode node(fPath.c_str());
    EXPECT_EQ(node.ReadAttr("cells", B_STRING_TYPE, 0, cells, sizeof(cells)), 4);
    EXPECT_STREQ(cells, "new");
    // A refused commit must clear away the temporary and whatever it kept its attributes in. That
    // leaves the list alone, or the list and its side file in the sidecar run.
    EXPECT_EQ(Entries(fDir).size(), GetParam() ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Storage, SafeFile, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // These names become the suffix of each test's name in place of 0 and
                             // 1; they must be unique and free of spaces.
                             return info.param ? "Sidecar" : "ExtendedAttributes";
                         });

TEST(SafeFileFailure, AWriteBeyondTheSizeLimitKeepsTheOldFileAndLeavesNoTemporary)
{
    const std::string dir = testenv::MakeTempDir("limit");
    const std::string path = dir + "/list";
    ASSERT_TRUE(testenv::WriteFile(path, "old content"));
    // A file-size limit is an ordinary write error, not the end of the process.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limit = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards without special rights.
    limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    // 3 << 20 is 3145728 bytes, far above the limit of 4096, so the content cannot fit on the disk
    // file whatever part of it is buffered first.
    std::string big(3 << 20, 'x');
    SafeFileWriter writer;
    bool opened = writer.Open(path.c_str());
    // The failure may show in Write or only in Commit, so either one counts. Commit is not reached
    // once Write has failed.
    bool written = opened && writer.Write(big.data(), big.size()) && writer.Commit();
    // The limit and the signal handler go back before the first assertion on the outcome: a
    // failing ASSERT leaves the function at once and would keep them in force for the tests that
    // follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    ASSERT_TRUE(opened);
    EXPECT_FALSE(written);
    EXPECT_FALSE(writer.Replaced());
    EXPECT_NE(std::string(writer.Error()).find("write failed"), std::string::npos);
    EXPECT_EQ(testenv::ReadFile(path), "old content");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"list"});
}

TEST(SafeFileFailure, ATooLongPathIsRefusedBeforeAnythingIsMade)
{
    const std::string dir = testenv::MakeTempDir("long");
    std::string path = dir;
    // Each round adds 27 characters in a component of 26, so no single name is too long and only
    // the length of the whole path can cause the refusal.
    while (path.size() < B_PATH_NAME_LENGTH)
        path += "/abcdefghijklmnopqrstuvwxyz";
    SafeFileWriter writer;
    EXPECT_FALSE(writer.Open(path.c_str()));
    EXPECT_EQ(writer.ErrorCode(), ENAMETOOLONG);
    EXPECT_STREQ(writer.Error(), "path too long: File name too long");
    EXPECT_TRUE(Entries(dir).empty());
}

// What the writer does with a target that is not a regular file: the bytes
// reach a pipe or a device in place, with the node (and a link to it) left
// as it was and nothing made beside it; a folder or a socket is refused.
TEST(SafeFileTargets, AStreamIsWrittenInPlaceAndWhatCannotTakeBytesIsRefused)
{
    const std::string dir = testenv::MakeTempDir("targets");
    const std::string fifo = dir + "/fifo", toFifo = dir + "/to-fifo", toNull = dir + "/to-null";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink(fifo.c_str(), toFifo.c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", toNull.c_str()), 0);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // Opening this name gives the write end of the pipe, which makes an already open descriptor a
    // target that is named by a path.
    const std::string descriptor = "/dev/fd/" + std::to_string(pipeFds[1]);

    struct Case
    {
        std::string path;
        std::string readFrom; // a FIFO read while the writer writes; empty: the pipe
    };
    // The second value picks how the bytes are collected: a path is read as a FIFO by a thread, ""
    // means one read from the pipe, and "-" means nothing can be read back, as with /dev/null.
    const Case cases[] = {{fifo, fifo}, {toFifo, fifo}, {descriptor, ""}, {toNull, "-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string got;
        std::thread reader;
        // Opening a FIFO for writing waits until someone opens it for reading, so the reader has
        // to be started before Open.
        if (c.readFrom != "-" && !c.readFrom.empty())
            reader = std::thread([&] { got = testenv::ReadFile(c.readFrom); });
        SafeFileWriter writer;
        ASSERT_TRUE(writer.Open(c.path.c_str(), {.type = "text/csv"})) << writer.Error();
        EXPECT_TRUE(writer.Write("a,b\r\n", 5));
        // The bytes go straight into the open stream, so there is no temporary that could still be
        // given another name.
        EXPECT_FALSE(writer.Retarget((dir + "/other").c_str()));
        EXPECT_TRUE(writer.Commit()) << writer.Error();
        // The thread writes got, so got may be looked at only after the join. The reader in turn
        // ends only when the writer has closed its end.
        if (reader.joinable())
            reader.join();
        if (c.readFrom.empty()) {
            char buffer[16] = {};
            // One read is used because the test itself holds the write end open and reading to the
            // end would never finish. The buffer is zeroed and larger than the 5 bytes, so it ends
            // as a string.
            EXPECT_EQ(read(pipeFds[0], buffer, sizeof(buffer)), 5);
            got = buffer;
        }
        if (c.readFrom != "-") {
            EXPECT_EQ(got, "a,b\r\n");
        }
    }
    close(pipeFds[0]);
    close(pipeFds[1]);
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    for (const std::string& link : {toFifo, toNull}) {
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // The three entries are fifo, to-fifo and to-null; neither a temporary nor "other" was made.
    EXPECT_EQ(Entries(dir).size(), 3u);

    // a folder and a socket take no bytes: refused, with the reason
    // (the socket where its name fits one, whatever the test folder's path)
    char shortDir[] = "/tmp/dvsock.XXXXXX";
    ASSERT_NE(mkdtemp(shortDir), nullptr);
    const std::string folder = dir + "/folder", socketPath = std::string(shortDir) + "/socket";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Strictly less leaves room for the terminating zero that the copy below includes.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const std::pair<std::string, std::string> refused[] = {
        {folder, "a folder of that name is in the way: Is a directory"},
        {socketPath, "a socket cannot be written as a file: No such device or address"}};
    for (const auto& [path, reason] : refused) {
        SafeFileWriter writer;
        EXPECT_FALSE(writer.Open(path.c_str()));
        EXPECT_EQ(writer.Error(), reason);
    }
    close(sock);
    // Closing a socket does not remove its name, and rmdir needs an empty folder.
    unlink(socketPath.c_str());
    rmdir(shortDir);
    // The three entries from before and "folder"; the socket lives in the other folder.
    EXPECT_EQ(Entries(dir).size(), 4u);
}

} // namespace
