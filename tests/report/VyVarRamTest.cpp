// The variable area: record layout, lookup, replacement and the limits.

#include <cstring>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/ProgramFolder.h"
#include "report/VyVarRam.h"
#include "store/Fields.h"
#include "store/ListOps.h"
#include "tests/report/ReportCapture.h"
#include "tests/support/TestEnv.h"

namespace {

// name=value of every record, in area order.
std::vector<std::string> Records(const VyVarRam& store)
{
    std::vector<std::string> out;
    int32 off = 0;
    while (off < store.Used()) {
        const unsigned char* r = reinterpret_cast<const unsigned char*>(store.Data()) + off;
        int n = r[1];
        int v = r[4 + n];
        out.push_back(std::string(reinterpret_cast<const char*>(r) + 3, n) + "=" +
                      std::string(reinterpret_cast<const char*>(r) + 6 + n, v));
        off += n + v + 8;
    }
    return out;
}

class Store : public testing::Test
{
  protected:
    void SetUp() override
    {
        SetDiagnosticsStream(nullptr);
        ASSERT_TRUE(store.Init("SELECTOR.vvr", 10240));
    }
    void TearDown() override { SetDiagnosticsStream(stdout); }
    VyVarRam store;
};

TEST_F(Store, RecordLayout)
{
    EXPECT_STREQ(store.Name(), "SELECTOR");
    EXPECT_EQ(store.Capacity(), 10240u);
    ASSERT_TRUE(store.AddVar("AB$", "xyz"));
    const char expected[] = "\x01\x03[AB$]\x03[xyz]";
    ASSERT_EQ(store.Used(), 3 + 3 + 8);
    EXPECT_EQ(memcmp(store.Data(), expected, sizeof(expected)), 0); // with the final 0x00
    EXPECT_EQ(store.GetNextVarPos(store.Data()), 13);
    EXPECT_EQ(store.RecCount(), 1);
}

TEST_F(Store, LookupAndReplacement)
{
    // empty value: the placeholder
    store.AddVar("A$", "");
    ASSERT_TRUE(store.FindeID("A$"));
    EXPECT_STREQ(store.CurValue(), "[*] ");
    // a re-assigned $ variable moves to the end
    store.AddVar("A$", "x");
    store.AddVar("B$", "y");
    store.AddVar("A$", "z");
    EXPECT_EQ(Records(store), (std::vector<std::string>{"B$=y", "A$=z"}));
    // names are cut to 8; without $ they are never replaced, the oldest wins
    store.AddVar("ABCDEFGHI$", "cut");
    EXPECT_FALSE(store.IsVaria("ABCDEFGH"));
    ASSERT_TRUE(store.FindeID("ABCDEFGH"));
    EXPECT_STREQ(store.CurValue(), "cut");
    store.AddVar("JOB_INIT", "a");
    store.AddVar("JOB_INIT", "b");
    ASSERT_TRUE(store.FindeID("JOB_INIT"));
    EXPECT_STREQ(store.CurValue(), "a");
    EXPECT_EQ(Records(store).size(), 5u);
    // values are cut to 240
    store.AddVar("L$", std::string(300, 'v').c_str());
    ASSERT_TRUE(store.FindeID("L$"));
    EXPECT_EQ(std::string(store.CurValue()), std::string(240, 'v'));
    // names compare exactly
    EXPECT_FALSE(store.IsVaria("a$"));
    EXPECT_FALSE(store.IsVaria("B"));
    EXPECT_TRUE(store.IsVaria("B$"));
    // an empty name sets nothing
    int32 used = store.Used();
    EXPECT_FALSE(store.AddVar("", "v"));
    EXPECT_EQ(store.Used(), used);
}

TEST_F(Store, MissKeepsTheCurrentValue)
{
    DiagCapture diag;
    EXPECT_FALSE(store.FindeID("X$"));
    EXPECT_EQ(diag.Take(), "NOT FOUND IN VARS:'X$'\n");
    store.AddVar("K$", "kept");
    store.FindeID("K$");
    EXPECT_FALSE(store.FindeID("Q$"));
    EXPECT_STREQ(store.CurValue(), "kept");
    EXPECT_EQ(store.LastPos(), 0u);
    EXPECT_FALSE(store.IsVaria("Q$"));
    EXPECT_EQ(diag.Take().find("IsVaria"), std::string::npos);
}

TEST(StoreLimits, FullAreaRefusesAndReassignmentLosesTheVariable)
{
    SetDiagnosticsStream(nullptr);
    VyVarRam store;
    ASSERT_TRUE(store.Init("small", 40));
    ASSERT_TRUE(store.AddVar("A$", "0123456789")); // 20 bytes
    ASSERT_EQ(store.Used(), 20);
    EXPECT_FALSE(store.AddVar("B$", "0123456789")); // 20 + 20 >= 40
    EXPECT_TRUE(store.AddVar("C$", "012345678"));   // 19 bytes
    EXPECT_EQ(store.Used(), 39);
    // A$ is erased, then its new record does not fit: A$ is gone
    EXPECT_FALSE(store.AddVar("A$", std::string(30, 'w').c_str()));
    EXPECT_FALSE(store.IsVaria("A$"));
    EXPECT_FALSE(store.FindeID("A$"));
    EXPECT_EQ(Records(store), (std::vector<std::string>{"C$=012345678"}));
    SetDiagnosticsStream(stdout);
}

TEST_F(Store, EraseClosesTheGap)
{
    store.AddVar("A$", "1");
    store.AddVar("BB$", "22");
    store.AddVar("C$", "3");
    int32 used = store.Used();
    ASSERT_TRUE(store.EraseVarFrom(store.Data()));
    EXPECT_EQ(store.Used(), used - 11);
    EXPECT_EQ(Records(store), (std::vector<std::string>{"BB$=22", "C$=3"}));
    EXPECT_EQ(store.Data()[0], 0x01);
    // only record boundaries can be erased
    used = store.Used();
    EXPECT_FALSE(store.EraseVarFrom(store.Data() + 1));
    EXPECT_FALSE(store.EraseVarFrom(store.Data() + store.Used()));
    EXPECT_EQ(store.Used(), used);
}

TEST_F(Store, PredefinedAndJobVariables)
{
    store.AddDefVars();
    EXPECT_EQ(Records(store),
              (std::vector<std::string>{"_v__=0.46", "CR$=\n\r", "ID1$=-Sample Author--",
                                        "ID2$=-Sample Street--"}));
    store.SetJobVars(nullptr);
    ASSERT_TRUE(store.FindeID("SYSTIME$"));
    EXPECT_TRUE(std::regex_match(store.CurValue(), std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}")));
    ASSERT_TRUE(store.FindeID("SYSDATE$"));
    EXPECT_TRUE(std::regex_match(store.CurValue(), std::regex("[0-9]{2}[.][0-9]{2}[.][0-9]{4}")));
}

TEST_F(Store, CardVariables)
{
    store.AddDefVars();
    ListHead* list = ListCreate();
    for (const char* card : {"a0\x02"
                             "a1\x02"
                             "a2\x02",
                             "b0\x02"
                             "b1\x02"
                             "b2\x02",
                             "c0\x02"
                             "c1\x02"
                             "c2\x02",
                             "d0\x02"
                             "d1\x02"
                             "d2\x02",
                             "e0\x02\x02"
                             "e2\x02"})
        ASSERT_EQ(ListInputC(list, card), 1);
    list->AnzCells = CountFelder(list);
    ASSERT_EQ(list->AnzCells, 3);
    store.SetIdVarsB(list, 4);
    auto value = [&](const char* name) {
        EXPECT_TRUE(store.FindeID(name)) << name;
        return std::string(store.CurValue());
    };
    EXPECT_EQ(value("REC_NR$"), "5");
    EXPECT_EQ(value("ID0$"), "e0");
    EXPECT_EQ(value("ID1$"), " ");
    EXPECT_EQ(value("ID2$"), "e2");
    // a card behind the end sets nothing
    int32 used = store.Used();
    store.SetIdVarsB(list, 5);
    EXPECT_EQ(store.Used(), used);
    ListDelAll(list);
}

TEST_F(Store, DumpIsTheWholeAreaAndFollowsNoLink)
{
    std::string folder = testenv::MakeTempDir("dump") + "/";
    store.SetDumpFolder(folder.c_str());
    store.AddVar("A$", "x");
    std::string victim = folder + "victim";
    ASSERT_TRUE(testenv::WriteFile(victim, "keep"));
    ASSERT_EQ(symlink(victim.c_str(), (folder + "SELECTOR.vvr").c_str()), 0);
    store.SaveVar();
    EXPECT_EQ(testenv::ReadFile(victim), "keep");
    std::string dump = testenv::ReadFile(folder + "SELECTOR.vvr");
    ASSERT_EQ(dump.size(), 10240u);
    EXPECT_EQ(memcmp(dump.data(), store.Data(), dump.size()), 0);
    struct stat info;
    ASSERT_EQ(lstat((folder + "SELECTOR.vvr").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(Store, DumpGoesToTheResultsFolderOrTheCacheNeverTheCurrentFolder)
{
    std::string here = testenv::MakeTempDir("cwd");
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof(before)), nullptr);
    ASSERT_EQ(chdir(here.c_str()), 0);
    std::string results = std::string(ProgramFolder()) + "_RESULTS";
    mkdir(results.c_str(), 0755);
    store.AddVar("A$", "x");
    store.SaveVar();
    struct stat info;
    EXPECT_NE(stat((here + "/SELECTOR.vvr").c_str(), &info), 0);
    EXPECT_EQ(testenv::ReadFile(results + "/SELECTOR.vvr").size(), 10240u);
    unlink((results + "/SELECTOR.vvr").c_str());

    // without a results folder: the user's cache folder
    std::string cache = testenv::MakeTempDir("cache");
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ASSERT_EQ(rename(results.c_str(), (results + ".away").c_str()), 0);
    store.SaveVar();
    rename((results + ".away").c_str(), results.c_str());
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(testenv::ReadFile(cache + "/dravo/SELECTOR.vvr").size(), 10240u);
    EXPECT_NE(stat((here + "/SELECTOR.vvr").c_str(), &info), 0);
    ASSERT_EQ(chdir(before), 0);
}

} // namespace
