// Every list file dravo-cli writes, it can read back: one path limit holds
// for writing and reading, and a path or name beyond it is refused with its
// reason before anything is written.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/support/SupportDefs.h"
#include "tests/import/DbfFixture.h"
#include "tests/support/TestEnv.h"

namespace {

using CliRun = testenv::ProgramResult;

CliRun Cli(const std::vector<std::string>& args)
{
    return testenv::RunProgram(testenv::BuiltProgram("dravo-cli"), args);
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A path of exactly length bytes ending in leaf, its folders made.
std::string PathOfLength(const std::string& root, size_t length, const std::string& leaf)
{
    std::string folder = root;
    while (folder.size() + 1 + leaf.size() < length) {
        size_t room = length - folder.size() - 1 - leaf.size();
        // one folder name, leaving room for the "/" before the next one
        size_t n = room > 200 ? 200 : (room > 1 ? room - 1 : room);
        folder += "/" + std::string(n, 'd');
        mkdir(folder.c_str(), 0755);
    }
    return folder + "/" + leaf;
}

// The command that writes out from the inputs of the test.
struct Writer
{
    const char* name;
    std::vector<std::string> (*args)(const std::string& dir, const std::string& out);
};

const Writer kWriters[] = {
    {"dedupe --out",
     [](const std::string& dir, const std::string& out) {
         std::string in = dir + "/in";
         testenv::WriteFile(in, "\x01one\x02\x01two\x02\x01one\x02");
         return std::vector<std::string>{"dedupe", in, "--out", out};
     }},
    {"import-text",
     [](const std::string& dir, const std::string& out) {
         std::string in = dir + "/in.txt";
         testenv::WriteFile(in, "one;1\ntwo;2\n");
         return std::vector<std::string>{"import-text", in,  out,        "--card-end", "LF",
                                         "--field-end", ";", "--filter", "CR"};
     }},
    {"import-csv",
     [](const std::string& dir, const std::string& out) {
         std::string in = dir + "/in.csv";
         testenv::WriteFile(in, "name,number\none,1\ntwo,2\n");
         return std::vector<std::string>{"import-csv", in, out};
     }},
    {"import-dbase",
     [](const std::string& dir, const std::string& out) {
         std::string in = dir + "/in.dbf";
         testenv::WriteFile(in, dbf::ThreeRecords());
         return std::vector<std::string>{"import-dbase", in, out};
     }},
};

} // namespace

TEST(WrittenFiles, APathAtTheLimitIsWrittenAndReadBackOneBeyondItIsRefused)
{
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const std::string dir = testenv::MakeTempDir("w");
        // The longest path there is: B_PATH_NAME_LENGTH with its NUL.
        const std::string longest = PathOfLength(dir, B_PATH_NAME_LENGTH - 1, "list");
        ASSERT_EQ(longest.size(), size_t(B_PATH_NAME_LENGTH - 1));
        CliRun written = Cli(writer.args(dir, longest));
        EXPECT_EQ(written.status, 0) << written.err;
        CliRun info = Cli({"info", longest});
        EXPECT_EQ(info.status, 0) << info.err;
        EXPECT_NE(info.out.find("cards: "), std::string::npos);
        EXPECT_EQ(info.out.find("cards: 0\n"), std::string::npos);

        const std::string tooLong = PathOfLength(dir, B_PATH_NAME_LENGTH, "list");
        ASSERT_EQ(tooLong.size(), size_t(B_PATH_NAME_LENGTH));
        CliRun refused = Cli(writer.args(dir, tooLong));
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("the path is longer than 1023 bytes"), std::string::npos)
            << refused.err;
        EXPECT_FALSE(Exists(tooLong));
    }
}

TEST(WrittenFiles, ANameNoListCanHaveIsNotWritten)
{
    const std::string name(60, 'n'); // longer than a list name may be
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const std::string dir = testenv::MakeTempDir("n");
        const std::string out = dir + "/" + name;
        CliRun refused = Cli(writer.args(dir, out));
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("name"), std::string::npos) << refused.err;
        EXPECT_FALSE(Exists(out));
    }
}
