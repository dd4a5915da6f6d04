// The program folder and the type tests on files.

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "store/ProgramFolder.h"
#include "tests/support/TestEnv.h"

namespace {

// GetPath2APP() fills path2app again on each call, so the test can change the source between
// calls. path2app outlives the test, hence the last two lines that set the variable again and call
// once more.
TEST(ProgramFolder, FromTheEnvironmentOrTheExecutable)
{
    GetPath2APP();
    EXPECT_EQ(std::string(path2app), testenv::ProgramDir());

    std::string saved = testenv::Env("DRAVO_PROGRAM_DIR");
    unsetenv("DRAVO_PROGRAM_DIR");
    GetPath2APP();
    std::string folder = testenv::SelfPath();
    ASSERT_FALSE(folder.empty());
    // Erasing from one past the last slash keeps the slash: "/a/b/test" becomes "/a/b/".
    folder.erase(folder.rfind('/') + 1);
    EXPECT_EQ(std::string(path2app), folder);

    // The value is given without a final slash, and path2app must come out with one, since names
    // are appended to it directly.
    setenv("DRAVO_PROGRAM_DIR", "/some/folder", 1);
    GetPath2APP();
    EXPECT_STREQ(path2app, "/some/folder/");
    setenv("DRAVO_PROGRAM_DIR", saved.c_str(), 1);
    GetPath2APP();
}

std::string TypedFile(const char* type)
{
    // The number keeps counting over all calls, so no two files of this program share a name.
    static int counter = 0;
    std::string path = testenv::MakeTempDir("typed") + "/file " + std::to_string(counter++);
    // No card mark first: a file without a type stays without one (the
    // first start's package knows a data file by its content).
    testenv::WriteFile(path, "Name\x02Town\x02");
    if (type != nullptr) {
        BNode node(path.c_str());
        EXPECT_EQ(BNodeInfo(&node).SetType(type), B_OK);
    }
    return path;
}

// A plain prefix test would not pass: "image/" takes image/png but not image/x-rgb, and
// "image/x-r" does not take image/x-raw-canon. A file without a type is refused even for the empty
// pattern.
TEST(ProgramFolder, IsNodeTypeOk)
{
    struct
    {
        const char* type;
        const char* pattern;
        bool ok;
    } cases[] = {
        {"text/x-dv_data", "text/x-dv_data", true},
        {"text/x-dv_data", "image/", false},
        {"image/png", "image/", true},
        {"image/x-rgb", "image/", false},
        {"image/x-raw-canon", "image/x-r", false},
        {"text/x-dv_report", "text/x-dv_data", false},
        {nullptr, "text/x-dv_data", false},
        {nullptr, "", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.type ? c.type : "(none)") + " ~ " + c.pattern);
        EXPECT_EQ(IsNodeTypeOk(TypedFile(c.type).c_str(), c.pattern), c.ok);
    }
    EXPECT_FALSE(IsNodeTypeOk((testenv::Root() + "/missing").c_str(), "text/"));
}

// The result is true only when the file's type was really changed, so the second call with the
// same type in the loop below must return false.
TEST(ProgramFolder, SetThisType)
{
    char type[B_MIME_TYPE_LENGTH];
    // Already of the type: nothing changes.
    std::string typed = TypedFile("text/x-dv_data");
    EXPECT_FALSE(SetThisType(typed.c_str(), "text/x-dv_data", "DV-Data"));

    struct
    {
        const char* before;
        const char* type;
    } changes[] = {
        {nullptr, "text/x-dv_data"},
        {"text/plain", "text/x-dv_data"},
        {"text/x-dv_data", "text/x-dv_report"},
    };
    for (auto& c : changes) {
        SCOPED_TRACE(c.type);
        std::string path = TypedFile(c.before);
        EXPECT_TRUE(SetThisType(path.c_str(), c.type, ""));
        // The node is opened after the change, so the type is read back from the file.
        BNode node(path.c_str());
        ASSERT_EQ(BNodeInfo(&node).GetType(type), B_OK);
        EXPECT_STREQ(type, c.type);
        EXPECT_FALSE(SetThisType(path.c_str(), c.type, ""));
    }

    // No file, nothing made; a type that cannot be written is no change.
    std::string missing = testenv::Root() + "/missing";
    EXPECT_FALSE(SetThisType(missing.c_str(), "text/x-dv_data", ""));
    EXPECT_FALSE(testenv::IsFolder(missing));
    struct stat st;
    // IsFolder() alone would also be false for a plain file made by mistake; stat() rules out
    // both.
    EXPECT_NE(stat(missing.c_str(), &st), 0);
    EXPECT_FALSE(SetThisType(TypedFile(nullptr).c_str(), "not a type", ""));
}

} // namespace
