/*
 * Checks how an application gets the files it was started with and how a second start of the same
 * program passes its files to the instance already running. RecordingApp logs what arrives, in
 * order, and ends its own message loop through flags that a test sets before Run. The single
 * launch tests play the other side from a thread, with a raw socket or hand_over_refs, or from a
 * child process that is this same executable limited to SecondStart.Run. Signatures and
 * environment variables tie the two processes together.
 */
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/app/SingleLaunch.h"
#include "platform/support/OS.h"
#include "tests/support/TestEnv.h"

extern char** environ;

namespace {

// Ten seconds in microseconds, the upper limit of a wait; a passing test goes on as soon as its
// condition holds.
constexpr bigtime_t kWait = 10000000;

// Programs with windows get single launch from the GUI library; this one
// has none, so it compiles single launch in and registers it itself.
[[maybe_unused]] const bool kSingleLaunchRegistered = RegisterSingleLaunch();

// A signature of its own per test, so that no other program's instance
// answers.
std::string UniqueSignature(const char* what)
{
    // The process id keeps parallel runs apart: "args" in process 4711 gives
    // "application/x-vnd.DravoTest-args-4711". A child process would therefore compute another
    // signature and has to be told this one.
    return std::string("application/x-vnd.DravoTest-") + what + "-" + std::to_string(getpid());
}

class RecordingApp : public BApplication
{
  public:
    RecordingApp(const std::string& signature, std::vector<const char*> args)
        : BApplication(signature.c_str(), int(args.size()), args.data())
    {
    }

    void RefsReceived(BMessage* message) override
    {
        // Logged once per message, not per file, so order shows how the files were split over
        // messages while refs shows the files themselves.
        order.push_back(B_REFS_RECEIVED);
        entry_ref ref;
        for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
            refs.push_back(ref.Path());
        // Compared with >= because one message may carry several refs and step over the exact
        // number. 0 switches this way of quitting off.
        if (quitAtRefs > 0 && refs.size() >= quitAtRefs)
            PostMessage(B_QUIT_REQUESTED);
    }
    void ReadyToRun() override
    {
        order.push_back(B_READY_TO_RUN);
        if (quitWhenReady)
            PostMessage(B_QUIT_REQUESTED);
    }
    void MessageReceived(BMessage* message) override { order.push_back(message->what); }

    std::vector<uint32> order;
    std::vector<std::string> refs;
    // Ends Run as soon as the start is complete. A test that waits for files from outside must
    // clear it, or the loop is over before they come.
    bool quitWhenReady = true;
    size_t quitAtRefs = 0;
};

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The extra variables go in front of the inherited ones: where a name occurs twice, glibc's
    // getenv returns the first, so DRAVO_TEST_ROOT given here wins over the parent's.
    std::vector<std::string> envStore(extraEnv);
    for (char** e = environ; *e != nullptr; e++)
        envStore.emplace_back(*e);
    // Pointers are taken only once envStore is full, as a growing vector moves its strings and
    // would leave earlier pointers dangling.
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // The link names the running test binary, so the child is this program again and its arguments
    // choose which test it runs.
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

} // namespace

TEST(Application, AppInfoNamesTheRealExecutable)
{
    RecordingApp app(UniqueSignature("info"), {"prog"});
    EXPECT_EQ(be_app, &app);
    app_info info;
    ASSERT_EQ(app.GetAppInfo(&info), B_OK);
    std::string exe = testenv::SelfPath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(info.ref.Path(), exe);
    EXPECT_STREQ(info.signature, app.Signature());
}

TEST(Application, CommandLineFilesArriveOnceRunStartedThenReadyToRun)
{
    std::string signature = UniqueSignature("args");
    std::string dir = testenv::MakeTempDir("args");
    // The relative name on the command line is expected back as an absolute path below this
    // folder, so the working directory must be set before the application is built.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // Options are no files; after "--" everything is.
    RecordingApp app(signature, {"prog", "relative name", "--gtest_color=no", "--", "-dashed"});
    // Posted before Run, it must stay queued and then come out ahead of the files, which is why
    // 'ty_P' leads the expected order.
    app.PostMessage('ty_P');
    EXPECT_TRUE(app.order.empty()) << "nothing arrives before Run";
    app.Run();
    // One message per file, so a handler that reads the first ref sees all.
    EXPECT_EQ(app.order,
              (std::vector<uint32>{'ty_P', B_REFS_RECEIVED, B_REFS_RECEIVED, B_READY_TO_RUN}));
    ASSERT_EQ(app.refs.size(), 2u);
    EXPECT_EQ(app.refs[0], dir + "/relative name");
    EXPECT_EQ(app.refs[1], dir + "/-dashed");
}

TEST(SingleLaunch, NoInstanceAndRefusedGarbage)
{
    std::string signature = UniqueSignature("garbage");
    RecordingApp app(signature, {"prog"});
    std::string name = single_launch_name(signature.c_str());
    EXPECT_EQ(hand_over_refs(name + "-none", {"/x"}, 500000), B_NO_RUNNING_INSTANCE);

    // A client that sends no list of files is cut off; the instance goes on.
    std::atomic<bool> rawDone{false};
    // The client blocks in read until the instance closes the connection, so it needs a thread of
    // its own while this one keeps processing messages.
    std::thread raw([&] {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", name.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
            const char junk[] = "\xff\xff\xff\x7fjunk";
            EXPECT_EQ(write(fd, junk, sizeof(junk)), ssize_t(sizeof(junk)));
            char c;
            // 0 is the end of the stream and -1 an error, both of which mean cut off; a single
            // answered byte would give 1.
            EXPECT_LE(read(fd, &c, 1), 0) << "the instance answered garbage";
        } else {
            ADD_FAILURE() << "no instance listening at " << name;
        }
        close(fd);
        rawDone = true;
    });
    // An EXPECT, not an ASSERT: returning early would destroy a thread that was not joined, which
    // terminates the whole program.
    EXPECT_TRUE(process_messages_until([&] { return rawDone.load(); }, kWait));
    raw.join();

    std::atomic<int> result{-1};
    std::thread client([&] {
        result = hand_over_refs(name, {"/one", "/two words"});
        if (result != B_HANDED_OVER)
            app.PostMessage(B_QUIT_REQUESTED); // never hang the test
    });
    app.quitWhenReady = false;
    app.quitAtRefs = 2;
    app.Run();
    client.join();
    EXPECT_EQ(result, B_HANDED_OVER);
    EXPECT_EQ(app.refs, (std::vector<std::string>{"/one", "/two words"}));
}

TEST(SingleLaunch, TakesOverTheSocketOfAnInstanceThatDied)
{
    std::string signature = UniqueSignature("stale");
    std::string name = single_launch_name(signature.c_str());
    ASSERT_FALSE(name.empty());
    // What a crashed instance leaves: a socket file nobody listens on.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", name.c_str());
    // bind fails on a path that exists, so a leftover file has to go first.
    unlink(name.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    // Closing the descriptor leaves the socket's file in place, and that is the state the new
    // instance has to cope with.
    close(fd);
    ASSERT_EQ(access(name.c_str(), F_OK), 0);

    RecordingApp app(signature, {"prog"});
    app.quitWhenReady = false;
    app.quitAtRefs = 1;
    std::atomic<int> result{-1};
    std::thread client([&] {
        result = hand_over_refs(name, {"/after/crash"});
        if (result != B_HANDED_OVER)
            app.PostMessage(B_QUIT_REQUESTED); // never hang the test
    });
    app.Run();
    client.join();
    EXPECT_EQ(result, B_HANDED_OVER);
    EXPECT_EQ(app.refs, (std::vector<std::string>{"/after/crash"}));
}

// Shared by two tests. A failed ASSERT in here leaves only this function, so the caller still gets
// to put its environment back.
static void SecondStartHandsItsFilesOver()
{
    std::string signature = UniqueSignature("second");
    RecordingApp app(signature, {"prog"});
    app.quitWhenReady = false;
    app.quitAtRefs = 2;
    std::string dir = testenv::MakeTempDir("second");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    pid_t child = Spawn({"second-start", "--gtest_filter=SecondStart.Run"},
                        {"DRAVO_SECOND_START=" + signature,
                         "DRAVO_TEST_ROOT=" + testenv::Root() + "-second-start"});
    ASSERT_GT(child, 0);
    int status = -1;
    std::atomic<bool> exited{false};
    // status is a plain int written by this thread; it may be read only after the join below.
    std::thread waiter([&] {
        waitpid(child, &status, 0);
        exited = true;
    });
    // Ends when the files arrive (or at the latest when the child is gone).
    std::thread guard([&] {
        // Looks every 10 ms for the child's end, for ten seconds at most, then allows another half
        // second for files still on their way. The quit is posted in any case, so Run returns even
        // if nothing arrived; app stays alive until this thread is joined.
        bigtime_t end = system_time() + kWait;
        while (!exited && system_time() < end)
            snooze(10000);
        snooze(500000);
        app.PostMessage(B_QUIT_REQUESTED);
    });
    app.Run();
    waiter.join();
    guard.join();
    ASSERT_TRUE(WIFEXITED(status));
    // 0 means handed over; the child leaves with 3 when its constructor returned instead.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(app.refs, (std::vector<std::string>{dir + "/card file", "/tmp/other"}));
}

TEST(SingleLaunch, SecondStartHandsItsFilesToTheFirstAndExits)
{
    SecondStartHandsItsFilesOver();
}

// A runtime folder whose path is longer than a socket's name may be: the
// socket gets a short name of its own, still in a folder of the user's.
TEST(SingleLaunch, TheHandOverWorksFromARuntimeFolderOfALongPath)
{
    std::string runtime = testenv::MakeTempDir("runtime");
    // Each round adds a slash and up to 40 letters. From 30 characters the length goes 71, 112,
    // 153, 194 and then 201, and the resize below cuts it to exactly 200.
    while (runtime.size() < 200)
        runtime += "/" + std::string(std::min<size_t>(40, 200 - runtime.size()), 'r');
    runtime.resize(200);
    // Creates the parents from the top down, as mkdir makes one level only. For folders that exist
    // it just fails, so the result is ignored and access checks the outcome.
    for (size_t slash = runtime.find('/', 1); slash != std::string::npos;
         slash = runtime.find('/', slash + 1))
        mkdir(runtime.substr(0, slash).c_str(), 0700);
    mkdir(runtime.c_str(), 0700);
    ASSERT_EQ(access(runtime.c_str(), W_OK), 0);
    const char* saved = getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards saved only
    // tells whether the variable was set at all.
    const std::string before = saved != nullptr ? saved : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string name = single_launch_name("application/x-vnd.test-long");
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), sizeof(sockaddr_un::sun_path) - 1);
    struct stat st;
    std::string folder = name.substr(0, name.rfind('/'));
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, getuid());
    // The mask picks the rights of group and others: 0700 leaves 0, while 0750 would leave 050 and
    // fail.
    EXPECT_EQ(st.st_mode & 077, 0u);
    // Spawn passes the current environment on, so the child looks for the socket under the same
    // long runtime folder.
    SecondStartHandsItsFilesOver();
    if (saved != nullptr)
        setenv("XDG_RUNTIME_DIR", before.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

// The second start itself, run by the test above in a child process.
TEST(SecondStart, Run)
{
    // Set by the parent only; in an ordinary run of all tests this one skips itself.
    const char* signature = getenv("DRAVO_SECOND_START");
    if (signature == nullptr)
        GTEST_SKIP() << "only as the second start of SingleLaunch tests";
    std::vector<const char*> args = {"prog", "card file", "/tmp/other"};
    BApplication app(signature, int(args.size()), args.data());
    // Handing over ends the process with 0; getting here means it did not.
    ADD_FAILURE() << "the second start did not hand over";
    exit(3);
}
