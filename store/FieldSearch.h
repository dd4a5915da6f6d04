#pragma once
// Cards matched field by field: the wildcard search on one field of a card.

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

// Field field of a card must match pattern as the search matches a whole
// card (WildSrch).
struct FieldCondition
{
    int32 field;
    std::string pattern;
};

// True when every condition holds for the card text; a missing field is
// matched as empty. lower: the fields are lowered A-Z first, the patterns
// taken as they are (the caller lowers them, as the search does).
bool FieldsMatch(const char* text, const std::vector<FieldCondition>& conditions, bool lower);

struct ListHead;

// Every card of list matched: cardPattern (when not null) on the whole card
// as the search matches it, and the conditions on its fields. hits gets one
// entry per card in the list's order, 1 where the match is not invert;
// answers how many. A long list is matched on several threads.
uint32 MatchCards(ListHead* list, const char* cardPattern,
                  const std::vector<FieldCondition>& conditions, bool lower, bool invert,
                  std::vector<uint8>* hits);
