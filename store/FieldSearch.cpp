/*
 * Matches the cards of a list against an optional whole-card pattern and patterns on single
 * fields. MatchCards either shares the cards among threads through the index or walks the chain;
 * both ways test a card with CardMatches and store the result at its list position.
 */
#include "store/FieldSearch.h"

#include <atomic>
#include <cstring>

#include "store/FieldNames.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/ParallelWork.h"
#include "store/Search.h"

bool FieldsMatch(const char* text, const std::vector<FieldCondition>& conditions, bool lower)
{
    // The matcher reads a terminated text: the field is copied out (a card
    // of a file is at most kMaxCardScan bytes; a longer one goes the slow way).
    char buffer[kMaxCardScan + 1];
    // All conditions must hold, so the first miss ends the test and an empty list of conditions
    // matches every card.
    for (const FieldCondition& condition : conditions) {
        const char* start;
        size_t length;
        CardField(text, condition.field, &start, &length);
        bool match;
        // Strictly less, so that the terminator still fits.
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

namespace {

bool CardMatches(const char* text, const char* cardPattern,
                 const std::vector<FieldCondition>& conditions, bool lower)
{
    // The whole-card pattern is tried first; a miss there saves copying the fields.
    if (cardPattern != nullptr &&
        !(lower ? WildSrchLowered(text, cardPattern) : WildSrch(text, cardPattern, false)))
        return false;
    return FieldsMatch(text, conditions, lower);
}

} // namespace

uint32 MatchCards(ListHead* list, const char* cardPattern,
                  const std::vector<FieldCondition>& conditions, bool lower, bool invert,
                  std::vector<uint8>* hits)
{
    // Sized before the threads start, since they write to entries by position and must not resize
    // it. Each entry is a whole byte, so neighbours can be written at the same time.
    hits->assign(list->anzahl, 0);
    const uint32 threads = list->index != nullptr ? WorkThreads(list->anzahl, 32768) : 1;
    if (threads > 1) {
        WorkGroup group(threads);
        // When the index does not match the chain, nothing has been written yet and the serial
        // walk below does the work.
        if (IndexListsChain(group, list)) {
            std::atomic<uint32> found{0};
            auto match = [&](size_t begin, size_t end) {
                uint32 here = 0;
                for (size_t i = begin; i < end; i++) {
                    const bool hit = CardMatches(list->index[i]->card->text, cardPattern,
                                                 conditions, lower) != invert;
                    (*hits)[i] = hit;
                    here += hit;
                }
                // Added once per range, not per card, to keep threads off the shared counter; the
                // total is read after Run.
                found.fetch_add(here, std::memory_order_relaxed);
            };
            group.Run(0, list->anzahl, 4096, match);
            return found.load();
        }
    }
    uint32 found = 0;
    size_t i = 0;
    // The size check keeps a chain longer than anzahl from writing past hits; after a shorter one
    // the remaining entries stay 0, even with invert.
    for (Knot* node = list->first; node != nullptr && i < hits->size(); node = node->next, i++) {
        const bool hit = CardMatches(node->card->text, cardPattern, conditions, lower) != invert;
        (*hits)[i] = hit;
        found += hit;
    }
    return found;
}
