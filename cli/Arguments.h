#pragma once
// The one argument parser of dravo-cli's commands. A command lists its
// options; a word that starts with "--" and is not listed is refused, the
// other words are its positional words, in order. Parsing stops at the
// first problem, which the command reports in its own words.

#include <cstddef>
#include <string>
#include <vector>

enum cli_option_kind {
    kCliFlag,      // --name
    kCliValue,     // --name VALUE; given twice, the last counts
    kCliValueOnce, // --name VALUE, at most once
    kCliValueList, // --name VALUE, as often as wanted; Values gives them all
};

struct CliOption
{
    const char* name; // with its dashes: "--out"
    cli_option_kind kind;
};

enum cli_problem {
    kCliOk,
    kCliUnknownOption,  // a "--" word that is no option of the command
    kCliMissingValue,   // an option's value is missing
    kCliRepeatedOption, // a kCliValueOnce option given twice
    kCliTooManyWords,   // more positional words than the command takes
};

struct CliRules
{
    size_t maxWords = SIZE_MAX;
    // "--" ends the options: every later word is positional.
    bool dashDashEndsOptions = false;
};

class CliArguments
{
  public:
    explicit CliArguments(const std::vector<CliOption>& options, CliRules rules = {});

    // False at the first problem (Problem and ProblemWord tell).
    bool Parse(int argc, char** argv);

    bool Has(const char* name) const;
    // The option's value, or fallback when it was not given.
    const char* Value(const char* name, const char* fallback = nullptr) const;
    // Every value of the option, in order.
    std::vector<const char*> Values(const char* name) const;
    const std::vector<const char*>& Words() const { return fWords; }
    size_t CountWords() const { return fWords.size(); }
    // The positional word at index, or null.
    const char* Word(size_t index) const;

    cli_problem Problem() const { return fProblem; }
    // The option or word the problem is about.
    const char* ProblemWord() const { return fProblemWord; }

  private:
    struct Given
    {
        CliOption option;
        bool seen = false;
        const char* value = nullptr;
        std::vector<const char*> values;
    };
    Given* Find(const char* name);
    const Given* Find(const char* name) const;
    bool Fail(cli_problem problem, const char* word);

    std::vector<Given> fOptions;
    CliRules fRules;
    std::vector<const char*> fWords;
    cli_problem fProblem = kCliOk;
    const char* fProblemWord = nullptr;
};
