// Result files: created per target, renamed and typed from TARGET$, opened
// through the opener or sent to the printer port, and every failure reported.

#include <csignal>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/storage/Node.h"
#include "platform/tracker/Opener.h"
#include "platform/tracker/PrinterPort.h"
#include "report/VyVarRam.h"
#include "tests/report/ReportCapture.h"

namespace {

std::vector<std::string> gOpened;
std::vector<std::string> gPrinted;
// The hooks return these values, so a test can make the opener or the printer fail. SetUp sets
// them back to B_OK.
status_t gOpenStatus = B_OK;
status_t gPrintStatus = B_OK;

status_t RecordOpen(const char* path)
{
    gOpened.push_back(path);
    return gOpenStatus;
}

status_t RecordPrint(const void* data, size_t size)
{
    gPrinted.push_back(std::string(static_cast<const char*>(data), size));
    return gPrintStatus;
}

// lstat looks at the name itself, so a link counts as existing even if its target is gone.
bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The type attribute: its text and its size (the NUL counted), or "" and -1.
std::pair<std::string, off_t> TypeOf(const std::string& path)
{
    BNode node(path.c_str());
    attr_info info;
    if (node.InitCheck() != B_OK || node.GetAttrInfo("BEOS:TYPE", &info) != B_OK)
        return {"", -1};
    // The buffer starts zeroed and the read leaves its last byte alone, so the text is terminated
    // whatever the attribute holds.
    char text[256] = {};
    node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, text, sizeof(text) - 1);
    return {text, info.size};
}

// Each test gets its own program folder with a _RESULTS folder inside, and hooks that record
// instead of opening or printing. A result goes through SetStreamTo, OUT and CloseStream, and the
// last of these renames, types, and opens or prints it.
class ResultStream : public testing::Test
{
  protected:
    void SetUp() override
    {
        SetDiagnosticsStream(nullptr);
        SetOpenerHook(RecordOpen);
        SetPrinterHook(RecordPrint);
        gOpened.clear();
        gPrinted.clear();
        gOpenStatus = B_OK;
        gPrintStatus = B_OK;
        program = testenv::MakeTempDir("prog") + "/";
        // The folder is made here because SetStreamTo does not create it; without it no result
        // file comes into being.
        results = program + "_RESULTS/";
        mkdir(results.c_str(), 0755);
        store.Init("SELECTOR.vvr", 10240);
        store.AddDefVars();
    }
    void TearDown() override
    {
        SetOpenerHook(nullptr);
        SetPrinterHook(nullptr);
        SetDiagnosticsStream(stdout);
    }

    std::string program;
    std::string results;
    VyVarRam store;
};

TEST_F(ResultStream, BrowserResultIsRenamedAndTypedFromTarget)
{
    struct Case
    {
        const char* target; // null: not set
        const char* file;
        const char* type;
        off_t typeSize;
    };
    // The value of TARGET$ is appended to "output" as it stands, so "HTML" without a dot gives
    // outputHTML. Unset or as short as "ab", it falls back to .txt. An empty value is stored as
    // the placeholder "[*] " and lands in the name. The sizes include the NUL: "text/html" has 9
    // characters and gives 10.
    const Case cases[] = {
        {".html", "output.html", "text/html", 10},
        {nullptr, "output.txt", "text/plain", 11},
        {"ab", "output.txt", "text/plain", 11},
        {".txt", "output.txt", "text/plain", 11},
        {"HTML", "outputHTML", "application/octet-stream", 25},
        {"", "output[*] ", "application/octet-stream", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new store per case keeps the TARGET$ of one case out of the next.
        VyVarRam job;
        job.Init("SELECTOR.vvr", 10240);
        if (c.target != nullptr)
            job.AddVar("TARGET$", c.target);
        gOpened.clear();
        ASSERT_NE(job.SetStreamTo(1, program.c_str()), nullptr);
        // While it is being written the result is called plain "output"; the extension comes with
        // CloseStream.
        EXPECT_EQ(job.StreamPath(), results + "output");
        job.OUT("<b>");
        job.OUT("x</b>");
        EXPECT_TRUE(job.CloseStream(1, true)) << job.ResultErrorText();
        std::string path = results + c.file;
        EXPECT_EQ(job.StreamPath(), path);
        EXPECT_EQ(testenv::ReadFile(path), "<b>x</b>");
        EXPECT_FALSE(Exists(results + "output"));
        EXPECT_EQ(TypeOf(path), std::make_pair(std::string(c.type), c.typeSize));
        EXPECT_EQ(gOpened, std::vector<std::string>{path});
        // Several cases end in output.txt. Without the removal a file left by an earlier case
        // could satisfy the checks of the next.
        unlink(path.c_str());
    }
}

TEST_F(ResultStream, EditorAndPrinterTargets)
{
    // the editor's result is opened as it is, untyped
    ASSERT_NE(store.SetStreamTo(0, program.c_str()), nullptr);
    store.OUT("screen");
    EXPECT_TRUE(store.CloseStream(0, true));
    EXPECT_EQ(testenv::ReadFile(results + "edit"), "screen");
    // A size of -1 means that the file has no type attribute at all.
    EXPECT_EQ(TypeOf(results + "edit").second, -1);
    EXPECT_EQ(gOpened, std::vector<std::string>{results + "edit"});
    EXPECT_TRUE(gPrinted.empty());

    // the printer gets the bytes as written, shown or not; nothing is opened
    gOpened.clear();
    for (bool show : {true, false}) {
        VyVarRam job;
        job.Init("SELECTOR.vvr", 10240);
        job.SetStreamTo(2, program.c_str());
        // The literal is split because E is a hex digit and would otherwise become part of the
        // escape.
        job.OUT("line\n\x1b"
                "E");
        EXPECT_TRUE(job.CloseStream(2, show));
        EXPECT_EQ(testenv::ReadFile(results + "toprint"), "line\n\x1b"
                                                          "E");
    }
    EXPECT_EQ(gPrinted, (std::vector<std::string>{"line\n\x1b"
                                                  "E",
                                                  "line\n\x1b"
                                                  "E"}));
    EXPECT_TRUE(gOpened.empty());

    // an empty result sends nothing
    gPrinted.clear();
    VyVarRam empty;
    empty.Init("SELECTOR.vvr", 10240);
    empty.SetStreamTo(2, program.c_str());
    EXPECT_TRUE(empty.CloseStream(2, true));
    EXPECT_TRUE(gPrinted.empty());
}

TEST_F(ResultStream, NothingHappensWithoutAStreamOrWithoutAJob)
{
    // Without SetStreamTo the store has no result of its own, so closing must leave a file of that
    // name untouched.
    testenv::WriteFile(results + "edit", "old");
    EXPECT_TRUE(store.CloseStream(0, true));
    EXPECT_TRUE(store.CloseStream(1, true));
    EXPECT_EQ(testenv::ReadFile(results + "edit"), "old");
    EXPECT_FALSE(Exists(results + "output.txt"));
    EXPECT_TRUE(gOpened.empty());

    // no job ran: finished, but not opened
    store.SetStreamTo(1, program.c_str());
    // The file still gets its final name; the false argument holds back just the opening.
    EXPECT_TRUE(store.CloseStream(1, false));
    EXPECT_TRUE(Exists(results + "output.txt"));
    EXPECT_TRUE(gOpened.empty());
    // a second close does nothing more
    EXPECT_TRUE(store.CloseStream(1, true));
    EXPECT_TRUE(gOpened.empty());
}

TEST_F(ResultStream, NewStreamTruncatesAndFollowsNoLink)
{
    testenv::WriteFile(results + "edit", "a long old result");
    std::string victim = program + "victim";
    testenv::WriteFile(victim, "keep me");
    // The printer's name is a symbolic link and the browser's a hard link to the same victim file.
    // Writing through either one would change "keep me".
    ASSERT_EQ(symlink(victim.c_str(), (results + "toprint").c_str()), 0);
    ASSERT_EQ(link(victim.c_str(), (results + "output").c_str()), 0);

    store.SetStreamTo(0, program.c_str());
    store.OUT("first");
    store.SetStreamTo(2, program.c_str()); // closes the first
    store.OUT("printed");
    EXPECT_TRUE(store.CloseStream(2, true));
    // The first result is complete on disk although CloseStream was not called for it.
    EXPECT_EQ(testenv::ReadFile(results + "edit"), "first");
    EXPECT_EQ(testenv::ReadFile(victim), "keep me");
    struct stat info;
    // lstat does not follow links, so this proves that a regular file has taken the link's place.
    ASSERT_EQ(lstat((results + "toprint").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(gPrinted, std::vector<std::string>{"printed"});

    // a hard link at the name is replaced, not written through
    VyVarRam job;
    job.Init("SELECTOR.vvr", 10240);
    job.SetStreamTo(1, program.c_str());
    job.OUT("new");
    EXPECT_TRUE(job.CloseStream(1, false));
    EXPECT_EQ(testenv::ReadFile(victim), "keep me");
    EXPECT_EQ(testenv::ReadFile(results + "output.txt"), "new");
}

TEST_F(ResultStream, FailuresAreReported)
{
    DiagCapture diag;
    // no results folder: not created, nothing to finish
    VyVarRam lost;
    lost.Init("SELECTOR.vvr", 10240);
    std::string nowhere = program + "missing/";
    // The null return is the early sign of the failure. OUT may still be called and drops its
    // text, and CloseStream then reports the error.
    EXPECT_EQ(lost.SetStreamTo(0, nowhere.c_str()), nullptr);
    lost.OUT("dropped");
    EXPECT_FALSE(lost.CloseStream(0, true));
    EXPECT_EQ(lost.ResultErrors(), kResultNotCreated);
    EXPECT_NE(std::string(lost.ResultErrorText()).find("not created"), std::string::npos);
    EXPECT_NE(diag.Take().find("not created"), std::string::npos);
    EXPECT_TRUE(gOpened.empty());

    // an extension with a slash is refused; the file keeps its name, is
    // typed and opened
    VyVarRam slash;
    slash.Init("SELECTOR.vvr", 10240);
    // The slash would lead out of the results folder, so the rename is refused. The type is still
    // taken from the .html ending.
    slash.AddVar("TARGET$", "/../../x.html");
    slash.SetStreamTo(1, program.c_str());
    slash.OUT("s");
    EXPECT_FALSE(slash.CloseStream(1, true));
    EXPECT_EQ(slash.ResultErrors(), kResultNotRenamed);
    EXPECT_EQ(slash.StreamPath(), results + "output");
    EXPECT_EQ(testenv::ReadFile(results + "output"), "s");
    EXPECT_EQ(TypeOf(results + "output").first, "text/html");
    EXPECT_EQ(gOpened, std::vector<std::string>{results + "output"});

    // the new name is taken by a folder: not renamed, the old path stays
    mkdir((results + "output.txt").c_str(), 0755);
    testenv::WriteFile(results + "output.txt/inside", "x");
    VyVarRam blocked;
    blocked.Init("SELECTOR.vvr", 10240);
    blocked.SetStreamTo(1, program.c_str());
    // With false nothing is opened, so the rename is the single error left to report.
    EXPECT_FALSE(blocked.CloseStream(1, false));
    EXPECT_EQ(blocked.ResultErrors(), kResultNotRenamed);
    EXPECT_EQ(blocked.StreamPath(), results + "output");

    // the opener and the printer fail
    gOpenStatus = B_ERROR;
    gPrintStatus = B_ERROR;
    VyVarRam open;
    open.Init("SELECTOR.vvr", 10240);
    open.SetStreamTo(0, program.c_str());
    EXPECT_FALSE(open.CloseStream(0, true));
    EXPECT_EQ(open.ResultErrors(), kResultNotOpened);
    VyVarRam print;
    print.Init("SELECTOR.vvr", 10240);
    print.SetStreamTo(2, program.c_str());
    // Something has to be written, since an empty result is not sent and the printer hook would
    // not be called.
    print.OUT("p");
    EXPECT_FALSE(print.CloseStream(2, true));
    EXPECT_EQ(print.ResultErrors(), kResultNotPrinted);
    EXPECT_NE(diag.Take().find("not printed"), std::string::npos);
}

// Names in a folder, the dot entries left out.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// Writing past the file size limit raises SIGXFSZ, which ends the process by default. With the
// signal ignored the write fails with an error instead, and the store has to notice it.
TEST_F(ResultStream, AFailedWriteKeepsTheOldResult)
{
    DiagCapture diag;
    testenv::WriteFile(results + "edit", "old result");
    // A file size limit stands in for a full disk.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Lowering just the soft limit allows it to be raised again afterwards without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Four chunks of 32768 bytes make 131072, far above the limit of 4096, so the result cannot be
    // written in full.
    const std::string chunk(1 << 15, 'x');
    store.SetStreamTo(0, program.c_str());
    for (int i = 0; i < 4; i++)
        store.OUT(chunk.c_str());
    // The close has to happen under the limit, as buffered text may be written just then. Its
    // answer is kept, and the checks wait until limit and signal are restored, so that the test's
    // own output is not affected.
    bool closed = store.CloseStream(0, true);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);

    EXPECT_FALSE(closed);
    // This tests a single bit, because other errors may be set alongside it.
    EXPECT_TRUE(store.ResultErrors() & kResultWriteFailed);
    EXPECT_NE(std::string(store.ResultErrorText()).find("not written"), std::string::npos);
    EXPECT_EQ(testenv::ReadFile(results + "edit"), "old result");
    // The old file must be the one entry left: a partly written file under another name would show
    // up here.
    EXPECT_EQ(Entries(results), std::vector<std::string>{"edit"});
    // the old result is not this job's: not opened
    EXPECT_TRUE(gOpened.empty());
}

} // namespace
