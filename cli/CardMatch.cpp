/*
 * Turns the matching options into a CardMatch and applies it to a list. SetCardMatch resolves
 * field names to ids through the list's captions, so a CardMatch belongs to lists with those
 * fields; MatchList then marks the picked cards. The --lower switch is read first, since every
 * pattern is lowered as it is stored.
 */
#include "cli/CardMatch.h"

#include <cstring>

#include "cli/ListFiles.h"
#include "store/FieldNames.h"
#include "store/ListOps.h"

namespace {

// Splits NAME=PATTERN at its first "=".
bool ParseWhere(const char* text, std::string* name, std::string* pattern)
{
    const char* equals = strchr(text, '=');
    // An empty name is refused, an empty pattern is not: "=oak" fails, "Wood=" passes, and
    // "Wood=a=b" gives the pattern "a=b".
    if (equals == nullptr || equals == text)
        return false;
    name->assign(text, size_t(equals - text));
    pattern->assign(equals + 1);
    return true;
}

// As the table page does: with the case button set, the pattern is lowered
// here and the cards by the search.
std::string Lowered(const char* pattern, bool lower)
{
    std::string text = pattern;
    for (char& c : text) {
        // Only the ASCII capitals change, 'Q' (81) to 'q' (113); other bytes stay as they are.
        if (lower && c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return text;
}

} // namespace

std::vector<CliOption> CardMatchOptions()
{
    return {{"--lower", kCliFlag},
            {"--field", kCliValueOnce},
            {"--where", kCliValueList},
            {"--invert", kCliFlag},
            {"--tagged", kCliFlag}};
}

int SetCardMatch(const char* command, const CliArguments& args, LoadedList& list,
                 const char* pattern, CardMatch* match)
{
    match->lower = args.Has("--lower");
    match->invert = args.Has("--invert");
    match->tagged = args.Has("--tagged");
    std::string problem;
    if (const char* field = args.Value("--field")) {
        // Without a PATTERN there is nothing to match the named field against, so this is a usage
        // error, not an empty condition.
        if (pattern == nullptr)
            return CommandFails(command, 2, "--field needs a PATTERN");
        int32 id = FindFieldByName(list.Captions(), field, &problem);
        if (id < 0)
            return CommandFails(command, 2, "%s", problem.c_str());
        match->conditions.push_back({id, Lowered(pattern, match->lower)});
    }
    for (const char* where : args.Values("--where")) {
        std::string name, text;
        if (!ParseWhere(where, &name, &text))
            return CommandFails(command, 2, "--where needs NAME=PATTERN, not '%s'", where);
        int32 id = FindFieldByName(list.Captions(), name.c_str(), &problem);
        if (id < 0)
            return CommandFails(command, 2, "%s", problem.c_str());
        match->conditions.push_back({id, Lowered(text.c_str(), match->lower)});
    }
    // The whole card is matched by the pattern when no field is named for it.
    match->wholeCard = pattern != nullptr && !args.Has("--field");
    if (match->wholeCard)
        match->cardPattern = Lowered(pattern, match->lower);
    return 0;
}

uint32 MatchList(ListHead* list, const CardMatch& match, std::vector<uint8>* hits)
{
    uint32 count = 0;
    // With no pattern, no condition and no inversion, every card is picked without a search.
    if (match.wholeCard || !match.conditions.empty() || match.invert)
        count = MatchCards(list, match.wholeCard ? match.cardPattern.c_str() : nullptr,
                           match.conditions, match.lower, match.invert, hits);
    else {
        hits->assign(list->anzahl, 1);
        count = list->anzahl;
    }
    // Tags are looked at after the inversion, so --invert --tagged picks the tagged cards that do
    // not match. Doing it earlier would turn the tag test round as well.
    if (match.tagged) {
        size_t i = 0;
        for (Knot* node = list->first; node != nullptr; node = node->next, i++) {
            if ((*hits)[i] && node->tag == 0) {
                (*hits)[i] = 0;
                // Only a card still picked lowers the count, which keeps it equal to the number of
                // ones in hits.
                count--;
            }
        }
    }
    return count;
}
