#include "store/FieldSearch.h"

#include <cstring>

#include "store/FieldNames.h"
#include "store/FileToRam.h"
#include "store/Search.h"

bool FieldsMatch(const char* text, const std::vector<FieldCondition>& conditions, bool lower)
{
    // The matcher reads a terminated text: the field is copied out (a card
    // of a file is at most kMaxCardScan bytes; a longer one goes the slow way).
    char buffer[kMaxCardScan + 1];
    for (const FieldCondition& condition : conditions) {
        const char* start;
        size_t length;
        CardField(text, condition.field, &start, &length);
        bool match;
        if (length < sizeof(buffer)) {
            memcpy(buffer, start, length);
            buffer[length] = '\0';
            match = lower ? WildSrchLowered(buffer, condition.pattern.c_str())
                          : WildSrch(buffer, condition.pattern.c_str(), false);
        } else {
            std::string field(start, length);
            match = lower ? WildSrchLowered(field.c_str(), condition.pattern.c_str())
                          : WildSrch(field.c_str(), condition.pattern.c_str(), false);
        }
        if (!match)
            return false;
    }
    return true;
}
