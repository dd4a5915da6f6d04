// The tag commands on a list: tag one card, tag by wildcard, tag or untag
// all, save the tagged cards, count them.

#include "store/Tagging.h"

#include <cstdio>
#include <cstring>

#include "platform/support/Diagnostics.h"
#include "store/NoticeReceiver.h"
#include "store/ParallelWork.h"
#include "store/ProgramFolder.h"
#include "store/SafeFile.h"
#include "store/private/SearchPrivate.h"

using namespace search_private;

// Sets one tag, and only for mode 1; it never clears a tag, and the last argument is ignored. The
// result says whether the list had cards, not whether a tag was set: an index out of range or a
// null index array is logged and still gives 1.
int SetTag(ListHead* list, int32 mode, uint32 i, const char*)
{
    if (list->anzahl == 0) {
        DiagPrintf("Empty List!\n");
        return 0;
    }
    if (mode == 1) {
        if (i < list->anzahl && list->index != nullptr) {
            // Tags are saved with the list: a new one is a change to save.
            if (list->index[i]->tag != 1)
                list->ismodify = 1;
            list->index[i]->tag = 1;
        } else
            DiagPrintf("SetTag:out of index! %ld|%ld\n", static_cast<long>(list->anzahl),
                       static_cast<long>(i));
    }
    return 1;
}

static void SaveTagged(ListHead* list)
{
    char path[B_PATH_NAME_LENGTH + 64];
    // A cut-off path would name some other file, so nothing is opened then.
    int n = snprintf(path, sizeof(path), "%s%s", ProgramFolder(), "_RESULTS/Akt_Tag_List");
    if (n < 0 || static_cast<size_t>(n) >= sizeof(path))
        return;
    SafeFileWriter writer;
    bool ok = writer.Open(path);
    // The first write that fails ends the loop, and Commit is then skipped. Each tagged card
    // becomes one line, in chain order; with none tagged, an empty file is committed.
    for (Knot* node = list->first; ok && node != nullptr; node = node->next) {
        if (node->tag == 0)
            continue;
        const char* text = node->card->text;
        ok = writer.Write(text, strlen(text)) && writer.Put('\n');
    }
    if (ok)
        ok = writer.Commit();
    if (!ok) {
        // A full disk or a folder in the way must not pass for a saved list.
        char text[sizeof(path) + 320];
        snprintf(text, sizeof(text), "Save Tag: '%s' was not written: %s", path, writer.Error());
        DiagPrintf("%s\n", text);
        UserNotice(text);
    }
}

int DoWithTagger(ListHead* list, int32 mode, const char* pattern)
{
    Telefon lowered(pattern != nullptr ? pattern : "");
    // A nonzero casesense lowers the pattern, once for the whole run, and selects the true forms
    // of the matchers below.
    bool lower = list->casesense != 0;
    if (lower)
        lowered.ToLow();
    if (list->anzahl == 0) {
        UserNotice("List is empty!\n");
        return 0;
    }
    StatusReceiver* status = list->statusView;
    if (status != nullptr)
        status->ShowStatusBar();
    // From here on each case must break rather than return, so that the status bar is hidden and
    // progress cleared at the end.
    list->progress = 1;
    const float count = static_cast<float>(list->anzahl);
    uint32 n = 0;
    bool tagged = false;
    bool changed = false;
    switch (mode) {
    case kTagDelete:
        UserNotice("Delete all Tagged\n\tnot jet implemented !");
        break;
    case kTagWildcard:
        if (const uint32 threads = WorkThreads(list->anzahl, kLeastCardsPerThread); threads > 1) {
            WorkGroup group(threads);
            // Card i has its entry at found[i - begin], null for a card to leave as it is. The
            // lambda writes changed and calls the status view with no lock, so two threads must
            // not run it at once.
            auto replay = [&](size_t begin, size_t end, void* const* found) {
                const size_t kAhead = 16;
                for (size_t i = begin; i < end; i++) {
                    // The bound keeps the look-ahead inside found: with begin 100 and end 200,
                    // card 183 still fetches entry 99, card 184 fetches nothing.
                    if (i + kAhead < end && found[i + kAhead - begin] != nullptr)
                        __builtin_prefetch(found[i + kAhead - begin], 1);
                    if (found[i - begin] != nullptr) {
                        Knot* node = static_cast<Knot*>(found[i - begin]);
                        changed = changed || node->tag != 1;
                        node->tag = 1;
                    }
                    if (status != nullptr)
                        status->UpdateStatusBar(static_cast<float>(i), count);
                }
                return true;
            };
            tagged = IndexListsChain(group, list) &&
                     MatchInRounds<true>(group, list, lowered.text, lower, replay);
        }
        // Without a complete parallel run the loop below goes over the whole chain again. Cards
        // already tagged keep their tag, and changed can only go from false to true, so nothing
        // noted so far is lost.
        if (tagged)
            break;
        [[fallthrough]];
    case kTagUntagAll:
    case kTagAll:
        for (Knot* node = list->first; node != nullptr; node = node->next, n++) {
            const uint8 before = node->tag;
            // A wildcard run only adds tags: a card that does not match keeps the one it had.
            if (mode == kTagUntagAll)
                node->tag = 0;
            else if (mode == kTagAll)
                node->tag = 1;
            else if (lower ? Matches<true>(node->card->text, lowered.text)
                           : Matches<false>(node->card->text, lowered.text))
                node->tag = 1;
            // Tagging all cards of a list where each tag is 1 already leaves changed false, and so
            // the modified mark alone.
            changed = changed || node->tag != before;
            if (status != nullptr)
                status->UpdateStatusBar(static_cast<float>(n), count);
        }
        break;
    case kTagSave:
        SaveTagged(list);
        break;
    case kTagThis:
        UserNotice("not jet implemented !");
        break;
    default:
        break;
    }
    // Tags are saved with the list: a run that changed one is a change to save.
    if (changed)
        list->ismodify = 1;
    if (status != nullptr)
        status->HideStatusBar();
    list->progress = 0;
    return 1;
}

uint32 TaggerAnzahl(ListHead* list)
{
    if (list->anzahl == 0) {
        DiagPrintf("TA:Empty!\n");
        return 0;
    }
    uint32 count = 0;
    // The comparison adds 0 or 1, so a tag of any nonzero value counts as one card.
    for (Knot* node = list->first; node != nullptr; node = node->next)
        count += node->tag != 0;
    return count;
}
