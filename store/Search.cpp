// Wildcard search over a list, and the cards by their number in the index:
// read, found, replaced. The matcher itself is in private/SearchPrivate.h.

#include "store/Search.h"

#include <cstring>

#include "platform/support/Diagnostics.h"
#include "store/ListStorage.h"
#include "store/NoticeReceiver.h"
#include "store/ParallelWork.h"
#include "store/private/SearchPrivate.h"

using namespace search_private;

bool WildSrch(const char* text, const char* pattern, bool)
{
    return Matches<false>(text, pattern);
}

// Lowering touches the text alone, so a pattern letter A-Z has nothing to match: "ab*" matches
// "ABC", "AB*" does not.
bool WildSrchLowered(const char* text, const char* pattern)
{
    return Matches<true>(text, pattern);
}

// Progress is reported before the range check, so a call with i out of range still reports. The
// result is the card's own text in its original case, even with lower set, and each hit adds one
// to treffer.
char* ZeigeWildSrch(ListHead* list, uint32 i, const char* pattern, bool lower)
{
    Report(list, static_cast<float>(i), static_cast<float>(list->anzahl));
    if (i >= list->anzahl || list->index == nullptr) {
        DiagPrintf("ZeigeWildSrch:out of index! %ld|%ld\n", static_cast<long>(list->anzahl),
                   static_cast<long>(i));
        return nullptr;
    }
    char* text = list->index[i]->card->text;
    // The lowered copy is never made: the matcher lowers each byte it reads.
    bool hit = lower ? Matches<true>(text, pattern) : Matches<false>(text, pattern);
    if (!hit)
        return nullptr;
    list->treffer++;
    return text;
}

void ZeigeWildSrchAll(ListHead* list, const char* pattern, bool lower, WildSrchHit hit, void* data)
{
    const uint32 count = list->anzahl;
    const uint32 threads = list->index != nullptr ? WorkThreads(count, kLeastCardsPerThread) : 1;
    if (threads > 1) {
        WorkGroup group(threads);
        // found is numbered from begin: in a round starting at 1000, card 1003 is found[3], null
        // for no match. False passes on the wish of hit to stop, after that card was reported and
        // counted.
        auto replay = [&](size_t begin, size_t end, void* const* found) {
            for (size_t i = begin; i < end; i++) {
                Report(list, static_cast<float>(i), static_cast<float>(list->anzahl));
                char* text = static_cast<char*>(found[i - begin]);
                if (text == nullptr)
                    continue;
                list->treffer++;
                if (!hit(data, static_cast<uint32>(i), text))
                    return false;
            }
            return true;
        };
        // A false answer leads to the plain loop, which begins at card 0 again, so it must not
        // come after a replay: progress and treffer would count twice.
        if (MatchInRounds<false>(group, list, pattern, lower, replay))
            return;
    }
    for (uint32 i = 0; i < count; i++) {
        char* text = ZeigeWildSrch(list, i, pattern, lower);
        if (text != nullptr && !hit(data, i, text))
            return;
    }
}

char* ZeigeIndexNr(ListHead* list, uint32 i)
{
    if (i >= list->anzahl || list->index == nullptr) {
        // This message counts from 1: i = 5 in a list of 5 cards prints 5|6.
        DiagPrintf("ZeigeIndexNr:out of index! %ld|%ld\n", static_cast<long>(list->anzahl),
                   static_cast<long>(i) + 1);
        return nullptr;
    }
    return list->index[i]->card->text;
}

// Looks for a plain substring ("*" and "?" are literal) and walks the chain, so no index is
// needed. 0 means the first card or no match.
uint32 IndexFindSrch(ListHead* list, const char* text)
{
    uint32 i = 0;
    for (Knot* node = list->first; node != nullptr; node = node->next, i++) {
        if (strstr(node->card->text, text) != nullptr)
            return i;
    }
    DiagPrintf("IndexFindSrch/Not found: '%s'\n", text);
    return 0;
}

int ModifyIndexNr(ListHead* list, uint32 i, const char* text)
{
    if (i >= list->anzahl || list->index == nullptr) {
        DiagPrintf("D'%d' A:'%d' \n", static_cast<int>(i), static_cast<int>(list->anzahl));
        return 0;
    }
    if (list->progress == 1) {
        UserNotice("List is in Progress...\n Please Wait..");
        return 0;
    }
    Knot* node = list->index[i];
    // Equal text leaves before the replacement, so ismodify stays as it was and a result of 1
    // means the card really changed.
    if (strcmp(node->card->text, text) == 0)
        return 0;
    if (!ListReplaceCard(list, node, text)) {
        DiagPrintf("ModifyIndexNr: no memory for card %d\n", static_cast<int>(i));
        return 0;
    }
    list->ismodify = 1;
    return 1;
}
