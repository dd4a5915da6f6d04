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
