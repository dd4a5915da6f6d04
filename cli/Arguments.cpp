/*
 * Sorts a command's words into listed options and positional words, in one pass from left to
 * right. The constructor makes one record per listed option, Parse fills the records and the word
 * list, and the query methods read them afterwards. Words and values stay pointers into argv, not
 * copies, so argv must outlive the object.
 */
#include "cli/Arguments.h"

#include <cstring>

CliArguments::CliArguments(const std::vector<CliOption>& options, CliRules rules) : fRules(rules)
{
    for (const CliOption& option : options)
        fOptions.push_back(Given{option, false, nullptr, {}});
}

CliArguments::Given* CliArguments::Find(const char* name)
{
    for (Given& given : fOptions) {
        if (strcmp(given.option.name, name) == 0)
            return &given;
    }
    return nullptr;
}

const CliArguments::Given* CliArguments::Find(const char* name) const
{
    return const_cast<CliArguments*>(this)->Find(name);
}

bool CliArguments::Fail(cli_problem problem, const char* word)
{
    fProblem = problem;
    fProblemWord = word;
    return false;
}

bool CliArguments::Parse(int argc, char** argv)
{
    bool options = true;
    // Starts at 0 because argv[0] is already the command's first own word, not a program name.
    for (int i = 0; i < argc; i++) {
        const char* arg = argv[i];
        if (options && fRules.dashDashEndsOptions && strcmp(arg, "--") == 0) {
            options = false;
            continue;
        }
        if (options && strncmp(arg, "--", 2) == 0) {
            Given* given = Find(arg);
            if (given == nullptr)
                return Fail(kCliUnknownOption, arg);
            if (given->option.kind != kCliFlag) {
                if (i + 1 >= argc)
                    return Fail(kCliMissingValue, arg);
                if (given->option.kind == kCliValueOnce && given->seen)
                    return Fail(kCliRepeatedOption, arg);
                // The next word is the value whatever it looks like: "--out --lower" gives --out
                // the value "--lower", and the loop never sees that word as an option.
                given->value = argv[++i];
                given->values.push_back(given->value);
            }
            given->seen = true;
            continue;
        }
        if (fWords.size() >= fRules.maxWords)
            return Fail(kCliTooManyWords, arg);
        fWords.push_back(arg);
    }
    return true;
}

bool CliArguments::Has(const char* name) const
{
    const Given* given = Find(name);
    return given != nullptr && given->seen;
}

const char* CliArguments::Value(const char* name, const char* fallback) const
{
    const Given* given = Find(name);
    // A flag that was given has no value, so it too answers with fallback.
    return given != nullptr && given->seen && given->value != nullptr ? given->value : fallback;
}

const char* CliArguments::Word(size_t index) const
{
    return index < fWords.size() ? fWords[index] : nullptr;
}

std::vector<const char*> CliArguments::Values(const char* name) const
{
    const Given* given = Find(name);
    return given != nullptr ? given->values : std::vector<const char*>();
}
