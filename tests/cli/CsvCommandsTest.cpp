// dravo-cli import-csv and export-csv, run as a user runs them.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "tests/support/TestEnv.h"

namespace {

// InitCheck comes first so that a path that cannot be opened answers false, the same as an
// attribute that is not there.
bool HasAttribute(const std::string& path, const char* name)
{
    BNode node(path.c_str());
    attr_info info;
    return node.InitCheck() == B_OK && node.GetAttrInfo(name, &info) == B_OK;
}

// A type that cannot be read answers the empty string, so a comparison with a real type fails
// instead of looking at an unset buffer.
std::string TypeOf(const std::string& path)
{
    BNode node(path.c_str());
    BNodeInfo info(&node);
    char type[256] = "";
    return info.GetType(type) == B_OK ? type : "";
}

testenv::ProgramResult Cli(const std::vector<std::string>& args)
{
    return testenv::RunProgram(testenv::BuiltProgram("dravo-cli"), args);
}

} // namespace

TEST(CsvCommands, ImportAndExport)
{
    std::string dir = testenv::MakeTempDir("csvcli");
    std::string in = dir + "/legacy.csv";
    ASSERT_TRUE(testenv::WriteFile(in, "Ort;Notiz\r\nZ\xfcrich;\"a;b\"\r\n" +
                                           std::string(6000, 'y') + ";z\r\n"));
    std::string data = dir + "/orte";
    auto run = Cli({"import-csv", in, data, "--delimiter", ";", "--encoding", "CP1252"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "cards: 2 fields: 2\n");
    EXPECT_NE(run.err.find("1 records cut to 5119 bytes, the first at line 3"), std::string::npos)
        << run.err;
    // The 14 bytes are \x01, 7 for Zürich in UTF-8, \x02, 3 for a;b, \x02 and the \x01 of the next
    // card. The literal is split because the a would otherwise be taken as a hex digit of \x02.
    EXPECT_EQ(testenv::ReadFile(data).substr(0, 14), "\x01Z\xc3\xbcrich\x02"
                                                     "a;b\x02\x01");

    // back out, and in again: the same data file
    std::string csv = dir + "/out.csv";
    run = Cli({"export-csv", data, "--out", csv});
    EXPECT_EQ(run.status, 0) << run.err;
    // 11 header bytes, 13 for the Zürich line and 8 of the y's make 32. With the comma as
    // delimiter, a;b comes out without quotes.
    EXPECT_EQ(testenv::ReadFile(csv).substr(0, 32),
              "Ort,Notiz\r\nZ\xc3\xbcrich,a;b\r\n" + std::string(8, 'y'));
    EXPECT_EQ(Cli({"export-csv", data}).out, testenv::ReadFile(csv));
    // to /dev/stdout: into the pipe, the link left as the system's
    run = Cli({"export-csv", data, "--out", "/dev/stdout"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, testenv::ReadFile(csv));
    char link[64] = {};
    EXPECT_GT(readlink("/dev/stdout", link, sizeof(link) - 1), 0);
    // written over a data file, the CSV is text and keeps no cell layout
    std::string over = dir + "/over";
    ASSERT_EQ(Cli({"import-csv", in, over, "--delimiter", ";", "--encoding", "CP1252"}).status, 0);
    // Proves that the attribute was there before the export, so that its absence afterwards means
    // something.
    ASSERT_TRUE(HasAttribute(over, "dv_cell/ID0"));
    run = Cli({"export-csv", data, "--out", over});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testenv::ReadFile(over), testenv::ReadFile(csv));
    EXPECT_EQ(TypeOf(over), "text/csv");
    EXPECT_FALSE(HasAttribute(over, "dv_cell/ID0"));
    run = Cli({"import-csv", csv, dir + "/again"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testenv::ReadFile(dir + "/again"), testenv::ReadFile(data));

    // the first line as a card
    run = Cli({"import-csv", csv, dir + "/all", "--no-header"});
    // The header line now counts as well: 1 + 2 records.
    EXPECT_EQ(run.out, "cards: 3 fields: 2\n");

    // A malformed command line exits 2; an encoding or file that turns out bad exits 1, as the
    // checks after the loop show.
    const std::vector<std::vector<std::string>> refused = {
        {"import-csv", in},
        {"import-csv", in, data, "--delimiter", "ab"},
        {"import-csv", in, data, "--bogus"},
        {"export-csv"},
        {"export-csv", data, "--out"},
    };
    for (const auto& args : refused)
        EXPECT_EQ(Cli(args).status, 2) << args.size();
    run = Cli({"import-csv", in, dir + "/x", "--encoding", "no-such"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("unknown encoding 'no-such'"), std::string::npos);
    EXPECT_EQ(Cli({"import-csv", dir + "/missing.csv", dir + "/y"}).status, 1);
    EXPECT_EQ(Cli({"export-csv", dir + "/missing"}).status, 1);
}
