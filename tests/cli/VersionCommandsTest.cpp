// dravo-cli versions and restore, and the version a command keeps before it
// replaces a data file.

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/TestEnv.h"

namespace {

testenv::ProgramResult Cli(const std::vector<std::string>& words)
{
    return testenv::RunProgram(DRAVO_CLI_PATH, words);
}

// Takes one tab-separated column, counted from 0, out of a listing: for "1\tx\t3\n", column 2
// gives "3\n". The text has to end in a newline, and each line has to have the column.
std::string Lines(const std::string& text, int column)
{
    // The column-th field of every line, one a line.
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        size_t from = 0;
        for (int i = 0; i < column; i++)
            from = line.find('\t', from) + 1;
        // No tab follows the last field, so find gives npos and substr runs to the end of the
        // line.
        out += line.substr(from, line.find('\t', from) - from) + "\n";
        start = end + 1;
    }
    return out;
}

} // namespace

TEST(VersionCommands, DedupeKeepsAVersionThatRestorePutsBack)
{
    const std::string path = testenv::MakeTempDir("data") + "/Liste";
    // Three cards of one field each, a, a and b: 9 bytes. The literal is split because "\x01a"
    // would be read as the single byte 0x1A.
    const std::string original = "\x01"
                                 "a\x02\x01"
                                 "a\x02\x01"
                                 "b\x02";
    ASSERT_TRUE(testenv::WriteFile(path, original));
    EXPECT_EQ(Cli({"versions", path}).out, "");

    ASSERT_EQ(Cli({"dedupe", path}).status, 0);
    auto listed = Cli({"versions", path});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(Lines(listed.out, 0), "1\n");
    EXPECT_EQ(Lines(listed.out, 2), "3\n");                                  // cards
    EXPECT_EQ(Lines(listed.out, 3), std::to_string(original.size()) + "\n"); // bytes

    auto restored = Cli({"restore", path, "1"});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(testenv::ReadFile(path), original);
    // The deduped file it replaced is the newest version now.
    EXPECT_EQ(Lines(Cli({"versions", path}).out, 2), "2\n3\n");

    // Status 1 answers a number that names no version, 2 a number that is malformed or left out.
    EXPECT_EQ(Cli({"restore", path, "9"}).status, 1);
    EXPECT_EQ(Cli({"restore", path, "x"}).status, 2);
    EXPECT_EQ(Cli({"restore", path}).status, 2);
}

TEST(VersionCommands, AVersionThatCannotBeKeptStopsTheCommandUnlessNoVersion)
{
    const std::string path = testenv::MakeTempDir("data") + "/Voll";
    const std::string original = "\x01"
                                 "a\x02\x01"
                                 "a\x02";
    ASSERT_TRUE(testenv::WriteFile(path, original));
    const std::string root = testenv::ProgramDir() + ".versions";
    // An earlier test may have left a folder here, and WriteFile could not put a plain file in its
    // place.
    ASSERT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);
    ASSERT_TRUE(testenv::WriteFile(root, "in the way"));

    auto refused = Cli({"dedupe", path});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("could not be kept"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--no-version"), std::string::npos);
    // The refusal has to come before the data file is touched.
    EXPECT_EQ(testenv::ReadFile(path), original);

    EXPECT_EQ(Cli({"dedupe", path, "--no-version"}).status, 0);
    EXPECT_EQ(testenv::ReadFile(path), "\x01"
                                       "a\x02");
    // With the blocking file gone, commands run after this test can keep versions again.
    unlink(root.c_str());
}
