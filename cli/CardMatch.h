#pragma once
// The cards a command picks as search picks them: a wildcard PATTERN on the
// whole card or, with --field NAME, on one field; --where NAME=PATTERN on
// fields (all must hold); --lower matches lowered cards against a lowered
// pattern, as the table page's case switch does; --invert; --tagged keeps
// only tagged cards.

#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "store/FieldSearch.h"

class LoadedList;
struct ListHead;

// The options SetCardMatch reads.
std::vector<CliOption> CardMatchOptions();

struct CardMatch
{
    // With no pattern on the whole card, empty and wholeCard false.
    std::string cardPattern;
    bool wholeCard = false;
    std::vector<FieldCondition> conditions;
    bool lower = false;
    bool invert = false;
    bool tagged = false;

    // Nothing but a pattern on the whole card: the table page's search.
    bool Plain() const { return conditions.empty() && !invert && !tagged; }
};

// Takes the options (and pattern, null when none is given) for the list; 0,
// or the exit status of a bad one (told on standard error).
int SetCardMatch(const char* command, const CliArguments& args, LoadedList& list,
                 const char* pattern, CardMatch* match);

// hits gets one entry per card in the list's order, 1 for each card picked;
// answers how many.
uint32 MatchList(ListHead* list, const CardMatch& match, std::vector<uint8>* hits);
