// The commands' argument parser: options from the command's table, words in
// order, and the first problem with the word it is about.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "cli/Arguments.h"

namespace {

struct Case
{
    std::vector<std::string> argv;
    cli_problem problem;
    std::string problemWord; // for a problem
    std::vector<std::string> words;
    std::string out; // value of --out, "" when not given
    bool lower;
};

std::vector<std::string> WordsOf(const CliArguments& args)
{
    return std::vector<std::string>(args.Words().begin(), args.Words().end());
}

} // namespace

TEST(CliArguments, OptionsWordsAndProblems)
{
    const Case cases[] = {
        {{"a", "--lower", "b"}, kCliOk, "", {"a", "b"}, "", true},
        {{"--out", "x", "a"}, kCliOk, "", {"a"}, "x", false},
        // an option's value is the next word, whatever it looks like
        {{"--out", "--lower", "a"}, kCliOk, "", {"a"}, "--lower", false},
        // after "--" everything is a word
        {{"--", "--lower", "-x"}, kCliOk, "", {"--lower", "-x"}, "", false},
        {{"-x", "a"}, kCliOk, "", {"-x", "a"}, "", false},
        {{"a", "--bogus", "b"}, kCliUnknownOption, "--bogus", {}, "", false},
        {{"a", "--out"}, kCliMissingValue, "--out", {}, "", false},
        {{"--out", "x", "--out", "y"}, kCliRepeatedOption, "--out", {}, "", false},
        // the first problem counts: here the third word, not the option
        {{"a", "b", "c", "--bogus"}, kCliTooManyWords, "c", {}, "", false},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        std::vector<std::string> copy = c.argv;
        for (std::string& word : copy)
            argv.push_back(word.data());
        CliArguments args({{"--lower", kCliFlag}, {"--out", kCliValueOnce}}, CliRules{2, true});
        const bool parsed = args.Parse(int(argv.size()), argv.data());
        SCOPED_TRACE(c.argv.empty() ? "" : c.argv[0] + " ...");
        EXPECT_EQ(parsed, c.problem == kCliOk);
        EXPECT_EQ(args.Problem(), c.problem);
        if (c.problem != kCliOk) {
            EXPECT_EQ(std::string(args.ProblemWord()), c.problemWord);
            continue;
        }
        EXPECT_EQ(WordsOf(args), c.words);
        EXPECT_EQ(std::string(args.Value("--out", "")), c.out);
        EXPECT_EQ(args.Has("--lower"), c.lower);
    }
}

TEST(CliArguments, ARepeatedValueKeepsTheLastAndDashDashIsAnOptionUnlessAsked)
{
    std::string words[] = {"--tag", "a", "--tag", "b", "--"};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(),
                    words[4].data()};
    CliArguments repeated({{"--tag", kCliValue}});
    ASSERT_TRUE(repeated.Parse(4, argv));
    EXPECT_STREQ(repeated.Value("--tag"), "b");
    EXPECT_EQ(repeated.Word(0), nullptr);

    CliArguments dash({{"--tag", kCliValue}});
    EXPECT_FALSE(dash.Parse(5, argv));
    EXPECT_EQ(dash.Problem(), kCliUnknownOption);
    EXPECT_STREQ(dash.ProblemWord(), "--");
}
