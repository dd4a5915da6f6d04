/*
 * Runs dravo-cli's info, cards, search, field and dedupe on data files written byte by byte, and
 * compares the exit status, both output streams and the files left on disk. Cards builds the
 * bytes, DataFile puts them in a temporary folder, and Cli or CliWithin runs the program, the
 * latter under a memory limit. Results are expected on standard output and warnings, traces and
 * errors on standard error, so a failed command leaves the former empty. Status 1 means a failure
 * or a search without a hit, 2 a usage error.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/TestEnv.h"

namespace {

using Result = testenv::ProgramResult;

// Runs dravo-cli with the words, no shell in between.
Result Cli(const std::vector<std::string>& words)
{
    return testenv::RunProgram(DRAVO_CLI_PATH, words);
}

// Two cards of two fields, the content that many tests count on. The literal is split because the
// B of Birch would be read as part of \x01.
const std::string kExample = "\x01Walnut\x02Oslo\x02\x01"
                             "Birch\x02Lima\x02";

std::string DataFile(const std::string& bytes, const char* name = "List")
{
    // The folder is made anew for each call, so lists with the same default name stay apart.
    std::string path = testenv::MakeTempDir("data") + "/" + name;
    EXPECT_TRUE(testenv::WriteFile(path, bytes));
    return path;
}

// Puts \x01 in front of each card and adds nothing else: the \x02 after each field must be in the
// text passed in.
std::string Cards(const std::vector<std::string>& cards)
{
    std::string bytes;
    for (const std::string& card : cards)
        bytes += "\x01" + card;
    return bytes;
}

} // namespace

TEST(StoreCommands, InfoAndCards)
{
    std::string path = DataFile(kExample);
    Result info = Cli({"info", path});
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out, "cards: 2\nfields: 2\n");
    EXPECT_EQ(info.err, "");

    Result cards = Cli({"cards", path});
    EXPECT_EQ(cards.status, 0);
    // The \x01 is replaced by a line per card, while the \x02 after each field is printed as it
    // is.
    EXPECT_EQ(cards.out, "Walnut\x02Oslo\x02\nBirch\x02Lima\x02\n");

    // An empty file is a valid list without cards, not an error.
    Result empty = Cli({"info", DataFile("")});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "cards: 0\nfields: 0\n");
}

// A type and layout kept beside the file for other content are not used,
// and info says so.
TEST(StoreCommands, InfoWarnsOfATypeAndLayoutThatBelongToAnotherVersion)
{
    // Set in the test process and not passed to Cli, which has no parameter for it, so it has to
    // stay until the last run of this test.
    setenv("DRAVO_NO_XATTR", "1", 1);
    std::string path = DataFile(kExample);
    ASSERT_TRUE(testenv::WriteFile(path + ".csv", "Tree,Town\r\nAsh,Rome\r\n"));
    ASSERT_EQ(Cli({"import-csv", path + ".csv", path + "2"}).status, 0);
    // The control: while the file is still the one the import wrote, there is no warning.
    EXPECT_EQ(Cli({"info", path + "2"}).err, "");
    ASSERT_TRUE(testenv::WriteFile(path + "2", kExample)); // another program rewrote it
    Result info = Cli({"info", path + "2"});
    // Environment variables belong to the whole process, so it is taken away before later tests
    // run.
    unsetenv("DRAVO_NO_XATTR");
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out, "cards: 2\nfields: 2\n");
    // The whole text is compared, so no second message may appear. The counts above still come
    // from the new content.
    EXPECT_EQ(info.err, "dravo-cli: warning: the type and layout beside '" + path +
                            "2' belong to another version of it: not used\n");
}

// --verbose tells what a user wants to know, --debug the engine's traces;
// both only on standard error.
TEST(StoreCommands, DiagnosticsOnlyWithDebugAndOnlyOnStandardError)
{
    std::string path = DataFile(kExample);
    // The option stands before the command here and after the file below; both places are
    // accepted.
    Result debug = Cli({"--debug", "info", path});
    EXPECT_EQ(debug.status, 0);
    EXPECT_EQ(debug.out, "cards: 2\nfields: 2\n");
    EXPECT_NE(debug.err.find("StaticImpDefs: '1' '2' '0'"), std::string::npos);
    EXPECT_NE(debug.err.find("<F2R-Destr:'" + path + "'>"), std::string::npos);

    Result verbose = Cli({"info", path, "--verbose"});
    EXPECT_EQ(verbose.status, 0);
    EXPECT_EQ(verbose.out, "cards: 2\nfields: 2\n");
    // The text stops before the elapsed time, which differs from run to run.
    EXPECT_NE(verbose.err.find("read 2 cards of 2 fields from '" + path + "' in "),
              std::string::npos)
        << verbose.err;
    EXPECT_NE(verbose.err.find("info done in "), std::string::npos);
    // --verbose must not bring in the traces that --debug prints.
    EXPECT_EQ(verbose.err.find("StaticImpDefs"), std::string::npos);
}

TEST(StoreCommands, SearchLikeTheTablePage)
{
    std::string path = DataFile(Cards({"Dark WALNUT\x02", "walnut\x02Oslo\x02", "Birch\x02"}));
    // As grep: a search that finds nothing exits 1, its count still printed.
    struct Case
    {
        std::vector<std::string> words;
        std::string out;
        int status = 0;
    } cases[] = {
        {{"search", path, "*walnut*"}, "walnut\x02Oslo\x02\n"},
        {{"search", path, "*walnut*", "--lower"}, "Dark WALNUT\x02\nwalnut\x02Oslo\x02\n"},
        {{"search", path, "*WALNUT*", "--lower"}, "Dark WALNUT\x02\nwalnut\x02Oslo\x02\n"},
        {{"search", "--count", path, "*walnut*"}, "1\n"},
        {{"search", path, "*walnut*", "--count", "--lower"}, "2\n"},
        {{"search", path, "B*"}, "Birch\x02\n"},
        {{"search", path, "Oak*", "--count"}, "0\n", 1},
        {{"search", path, "--", "--lower"}, "", 1},
    };
    for (const Case& c : cases) {
        Result result = Cli(c.words);
        EXPECT_EQ(result.status, c.status) << c.words[2];
        EXPECT_EQ(result.out, c.out) << c.words[2];
        EXPECT_EQ(result.err, "");
    }
}

// With --lower the letters beyond ASCII fold too: "*über*" finds "Über".
TEST(StoreCommands, SearchLowerFoldsUtf8Letters)
{
    // Four cards: Über Land, über, UEBER and a lone Ü. The first two match when folded; UE is not
    // treated as Ü, and the last has no "ber". The literals are split because the b would be read
    // as a hex digit.
    std::string path = DataFile(Cards({"\xc3\x9c"
                                       "ber Land\x02",
                                       "\xc3\xbc"
                                       "ber\x02",
                                       "UEBER\x02",
                                       "\xc3\x9c"
                                       "\x02"}));
    Result lower = Cli({"search", path,
                        "*\xc3\xbc"
                        "ber*",
                        "--lower", "--count"});
    EXPECT_EQ(lower.out, "2\n");
    // The pattern is folded as well, so capitals find the same two cards. The exact search below
    // finds just the second one.
    Result upper = Cli({"search", path,
                        "*\xc3\x9c"
                        "BER*",
                        "--lower", "--count"});
    EXPECT_EQ(upper.out, "2\n");
    Result exact = Cli({"search", path,
                        "*\xc3\xbc"
                        "ber*",
                        "--count"});
    EXPECT_EQ(exact.out, "1\n");
}

TEST(StoreCommands, FieldByCardAndNumber)
{
    std::string path = DataFile(Cards({"Walnut\x02Oslo\x02", "Birch\x02\x02Lima\x02"}));
    struct Case
    {
        const char* card;
        const char* id;
        const char* out;
    } cases[] = {
        {"0", "0", "Walnut\n"}, {"0", "1", "Oslo\n"}, {"0", "2", " \n"},
        {"1", "1", " \n"},      {"1", "2", "Lima\n"}, {"1", "3", "<no ID3$>\n"},
    };
    for (const Case& c : cases) {
        Result result = Cli({"field", path, c.card, c.id});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out) << c.card << "/" << c.id;
    }
    // Two cards are numbered 0 and 1, so 2 is the first number outside, and that is an error.
    Result outside = Cli({"field", path, "2", "0"});
    EXPECT_EQ(outside.status, 1);
    EXPECT_EQ(outside.out, "");
    EXPECT_NE(outside.err.find("card 2"), std::string::npos);
}

TEST(StoreCommands, DedupeSavesTheListWithoutItsDuplicates)
{
    // The first of equal cards stays in its place and the later ones go, here the third and fifth.
    // Capital A differs from a, so it is kept.
    const std::string bytes = Cards({"a\x02", "b\x02", "a\x02", "A\x02", "a\x02"});
    std::string path = DataFile(bytes);
    std::string out = testenv::MakeTempDir("out") + "/Deduped";
    Result other = Cli({"dedupe", path, "--out", out});
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(other.out, "2 deleted\n");
    EXPECT_EQ(other.err, "");
    EXPECT_EQ(testenv::ReadFile(out), Cards({"a\x02", "b\x02", "A\x02"}));
    // With --out the source must stay as it was; without it, as in the next run, the list is saved
    // over itself.
    EXPECT_EQ(testenv::ReadFile(path), bytes);

    Result same = Cli({"dedupe", path});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "2 deleted\n");
    EXPECT_EQ(testenv::ReadFile(path), Cards({"a\x02", "b\x02", "A\x02"}));

    // A second pass over its own result finds nothing more to delete.
    Result again = Cli({"dedupe", path});
    EXPECT_EQ(again.out, "0 deleted\n");

    // Nowhere to save: the command fails and the file stays.
    Result nowhere = Cli({"dedupe", path, "--out", path + "-missing/x"});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_EQ(nowhere.out, "");
    EXPECT_NE(nowhere.err.find("cannot save"), std::string::npos);
    Result empty = Cli({"dedupe", DataFile("\x01")});
    EXPECT_EQ(empty.status, 1);
}

TEST(StoreCommands, DedupeOfALongCardIsRefusedUnlessTheSplitIsAccepted)
{
    // a 10 MB card of a repeated text: its pieces are equal
    std::string text;
    // 1000000 times 10 characters, far beyond the 5119 bytes mentioned by the warning below.
    for (int i = 0; i < 1000000; i++)
        text += "abcdefghij";
    const std::string bytes = Cards({"short\x02", text + "\x02", "a\x02"});
    std::string path = DataFile(bytes);
    Result refused = Cli({"dedupe", path});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    // Cards are counted from 1 in this message; the long one is the second.
    EXPECT_NE(refused.err.find("card 2 of"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--split-long"), std::string::npos);
    EXPECT_EQ(testenv::ReadFile(path), bytes);
    // Reading the same list is allowed: info warns and still exits 0. Saving it takes the explicit
    // option.
    Result info = Cli({"info", path});
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.err.find("longer than 5119 bytes"), std::string::npos);

    Result split = Cli({"dedupe", path, "--split-long"});
    EXPECT_EQ(split.status, 0);
    EXPECT_NE(split.out.find(" deleted"), std::string::npos);
    // The number deleted is left open, but removing cards has to make the file shorter.
    EXPECT_LT(testenv::ReadFile(path).size(), bytes.size());
}

TEST(StoreCommands, FailuresAndUsageErrors)
{
    std::string folder = testenv::MakeTempDir("missing");
    for (const char* command : {"info", "cards", "dedupe"}) {
        Result missing = Cli({command, folder + "/nothing"});
        EXPECT_EQ(missing.status, 1) << command;
        EXPECT_EQ(missing.out, "");
        EXPECT_NE(missing.err.find(folder + "/nothing"), std::string::npos);
    }
    Result search = Cli({"search", folder + "/nothing", "*"});
    EXPECT_EQ(search.status, 1);

    std::string path = DataFile(kExample);
    // Wrong word counts, an unknown option, card or field numbers that are no number, negative or
    // too big for 32 bits, and an option without its value. Each must print the usage line of its
    // own command.
    const std::vector<std::vector<std::string>> usage = {
        {"info"},
        {"info", path, path},
        {"cards"},
        {"search", path},
        {"search", path, "*", "--upper"},
        {"field", path, "0"},
        {"field", path, "x", "0"},
        {"field", path, "-1", "0"},
        {"field", path, "0", "99999999999"},
        {"dedupe", path, "--out"},
    };
    for (const auto& words : usage) {
        Result result = Cli(words);
        EXPECT_EQ(result.status, 2) << words.size();
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("usage: dravo-cli " + words[0]), std::string::npos);
    }
}

// Runs dravo-cli in at most megabytes of address space.
Result CliWithin(rlim_t megabytes, const std::vector<std::string>& words)
{
    std::string folder = testenv::MakeTempDir("limited");
    std::string out = folder + "/out", err = folder + "/err";
    pid_t pid = fork();
    if (pid == 0) {
        // Shifting by 20 turns megabytes into bytes. Soft and hard limit are equal, so an ordinary
        // process cannot raise its own again.
        rlimit limit = {megabytes << 20, megabytes << 20};
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The limit is set in the child and survives execv, so the program runs under it while the
        // test process keeps its room.
        if (setrlimit(RLIMIT_AS, &limit) != 0 || o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0)
            _exit(127);
        std::vector<char*> argv = {const_cast<char*>(DRAVO_CLI_PATH)};
        for (const std::string& word : words)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Result result;
    // A program killed by a signal gives -1, which no case expects: running out of memory must end
    // in an orderly exit.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = testenv::ReadFile(out);
    result.err = testenv::ReadFile(err);
    return result;
}

// A list that does not fit in memory is refused whole: a list read in part
// would be counted, searched and saved as if it were the file. A dedupe
// without room for its search saves nothing.
TEST(StoreCommands, WithoutMemoryNothingPassesForTheFile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#else
    // 4000000 cards of two bytes each. With no \x02 in them the field count is 0, and as all are
    // equal a dedupe keeps one and deletes 3999999.
    std::string bytes;
    for (int i = 0; i < 4000000; i++)
        bytes += "\x01x";
    std::string path = DataFile(bytes);
    std::string saved = path + "-deduped";
    struct Case
    {
        rlim_t megabytes;
        std::vector<std::string> words;
        int status;
        const char* out; // or the message
    } cases[] = {
        // too little room for the cards, twice, then enough for all of them
        {150, {"info", path}, 1, "cannot read"},
        {250, {"info", path}, 1, "cannot read"},
        {1000, {"info", path}, 0, "cards: 4000000\nfields: 0\n"},
        // room for the cards but not for the search of duplicates
        {400, {"dedupe", path, "--out", saved}, 1, "not enough memory"},
        {1000, {"dedupe", path, "--out", saved}, 0, "3999999 deleted\n"},
    };
    for (const Case& c : cases) {
        // Removed before each run, so that a file saved by one case cannot be taken for the output
        // of another.
        unlink(saved.c_str());
        Result r = CliWithin(c.megabytes, c.words);
        EXPECT_EQ(r.status, c.status) << c.megabytes << " " << c.words[0] << ": " << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.out, c.out);
        } else {
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find(c.out), std::string::npos) << r.err;
            // A missing file and an empty one both pass: what counts is that no partial list was
            // saved.
            EXPECT_FALSE(testenv::ReadFile(saved).size()) << c.megabytes;
        }
    }
    // After all runs, failed or not, the source list is byte for byte the same.
    EXPECT_EQ(testenv::ReadFile(path), bytes);
#endif
}
