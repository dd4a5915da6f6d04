// Removal of equal cards from a list, found by hashing on all threads.

#include "store/Duplicates.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/support/Diagnostics.h"
#include "store/ListStorage.h"
#include "store/NoticeReceiver.h"
#include "store/ParallelWork.h"
#include "store/private/SearchPrivate.h"

using namespace search_private;

namespace {

// A 64-bit hash of a card text, eight bytes at a time. Equal hashes are
// confirmed with strcmp, so the hash only has to spread the cards well.
uint64_t HashText(const char* text)
{
    const size_t length = strlen(text);
    const uint64_t kMul = 0xbf58476d1ce4e5b9ull;
    uint64_t hash = 0x9e3779b97f4a7c15ull ^ (length * kMul);
    auto mix = [&](uint64_t word) {
        hash = (hash ^ word) * kMul;
        hash ^= hash >> 31;
    };
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        memcpy(&word, text + i, 8);
        mix(word);
    }
    if (i < length) {
        uint64_t word = 0;
        if (length >= 8) {
            // the last eight bytes, some of them hashed before
            memcpy(&word, text + length - 8, 8);
        } else {
            for (size_t k = i; k < length; k++)
                word = word << 8 | static_cast<unsigned char>(text[k]);
        }
        mix(word);
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash;
}

// Equal cards by hashing: each card's later equals are chained to the first
// of them, so that one pass in list order removes them as the pairwise
// comparison would, with the same counts after each card. The hashes are
// made on all threads first; then, in list order, each card is placed in a
// table whose slot holds the card number plus one in its low half (0 for a
// free slot) and the hash's high half above it, the slot of a card some
// places ahead being fetched meanwhile. A card whose slot half agrees is
// taken for a copy at once, and all such pairs are compared afterwards, again
// on all threads; should any differ (hashes alike, texts not), the cards are
// placed again, each comparison made on the spot.
struct DuplicateTable
{
    uint32 count = 0;
    Knot* const* nodes = nullptr; // the index, or chain when it does not stand for the chain
    Knot** chain = nullptr;
    const char** texts = nullptr;
    uint32* later = nullptr; // next equal card after i, plus one; 0 for none
    // For the first of equal cards the last of them (i or more), for a later
    // copy the first one (less than i).
    uint32* tail = nullptr;
    uint64_t* slots = nullptr;
    uint64_t* hashes = nullptr;
    size_t capacity = 0;

    ~DuplicateTable()
    {
        free(chain);
        free(texts);
        free(later);
        free(tail);
        free(slots);
        free(hashes);
    }

    bool IsCopy(uint32 i) const { return tail[i] < i; }

    // The copies in the order the pairwise run removes them (those of the
    // first card with copies, then of the next...), each as its number with
    // kLast set on the last copy of a first card; in the memory of the
    // hashes, which are done with.
    size_t copies = 0;
    const uint64_t* RemovalOrder()
    {
        uint64_t* order = hashes;
        copies = 0;
        for (uint32 i = 0; i < count; i++) {
            if (IsCopy(i))
                continue;
            for (uint32 j = later[i]; j != 0; j = later[j - 1])
                order[copies++] = (j - 1) | (later[j - 1] == 0 ? uint64_t(1) << 32 : 0);
        }
        return order;
    }

    void Place(bool compare)
    {
        const size_t mask = capacity - 1;
        const uint32 kAhead = 16;
        for (uint32 i = 0; i < count; i++) {
            if (i + kAhead < count)
                __builtin_prefetch(&slots[hashes[i + kAhead] & mask]);
            const uint64_t hash = hashes[i];
            const uint64_t high = hash & 0xffffffff00000000ull;
            for (size_t s = hash & mask;; s = (s + 1) & mask) {
                const uint64_t entry = slots[s];
                if (entry == 0) {
                    slots[s] = high | (static_cast<uint64_t>(i) + 1);
                    tail[i] = i;
                    break;
                }
                if ((entry & 0xffffffff00000000ull) != high)
                    continue;
                const uint32 head = static_cast<uint32>(entry) - 1;
                if (compare && (hashes[head] != hash || strcmp(texts[head], texts[i]) != 0))
                    continue;
                later[tail[head]] = i + 1;
                tail[head] = i;
                tail[i] = head;
                break;
            }
        }
    }

    // Whether every copy taken by its hash equals its first card; the texts
    // of the first cards lie anywhere, and are fetched some copies ahead.
    bool Confirmed(WorkGroup& group)
    {
        std::atomic<bool> differ{false};
        auto confirm = [&](size_t begin, size_t end) {
            const size_t kAhead = 8;
            for (size_t i = begin; i < end; i++) {
                if (i + 2 * kAhead < end && IsCopy(static_cast<uint32>(i + 2 * kAhead)))
                    __builtin_prefetch(&texts[tail[i + 2 * kAhead]]);
                if (i + kAhead < end && IsCopy(static_cast<uint32>(i + kAhead)))
                    __builtin_prefetch(texts[tail[i + kAhead]]);
                if (IsCopy(static_cast<uint32>(i)) && strcmp(texts[tail[i]], texts[i]) != 0) {
                    differ.store(true, std::memory_order_relaxed);
                    return;
                }
            }
        };
        group.Run(0, count, 4 * kPiece, confirm);
        return !differ.load(std::memory_order_relaxed);
    }

    bool Build(ListHead* list)
    {
        count = list->anzahl;
        capacity = 16;
        while (capacity < static_cast<size_t>(count) * 2)
            capacity *= 2;
        texts = static_cast<const char**>(malloc(sizeof(char*) * count));
        later = static_cast<uint32*>(malloc(sizeof(uint32) * count));
        tail = static_cast<uint32*>(malloc(sizeof(uint32) * count));
        slots = static_cast<uint64_t*>(malloc(sizeof(uint64_t) * capacity));
        hashes = static_cast<uint64_t*>(malloc(sizeof(uint64_t) * count));
        if (texts == nullptr || later == nullptr || tail == nullptr || slots == nullptr ||
            hashes == nullptr)
            return false;
        WorkGroup group(WorkThreads(count, kLeastCardsPerThread));
        // The table's memory is first touched on all threads.
        const size_t slotsPerCard = capacity / (count > 0 ? count : 1) + 1;
        auto clear = [&](size_t begin, size_t end) {
            memset(later + begin, 0, sizeof(uint32) * (end - begin));
            memset(tail + begin, 0, sizeof(uint32) * (end - begin));
            const size_t from = begin * slotsPerCard < capacity ? begin * slotsPerCard : capacity;
            const size_t to =
                end == count || end * slotsPerCard > capacity ? capacity : end * slotsPerCard;
            memset(slots + from, 0, sizeof(uint64_t) * (to - from));
        };
        group.Run(0, count, 16 * kPiece, clear);
        // The index is checked against the chain on the way.
        nodes = list->index;
        bool checked = nodes != nullptr;
        std::atomic<bool> broken{!checked};
        auto hash = [&](size_t begin, size_t end) {
            if (checked && !IndexListsChain(list, begin, end)) {
                broken.store(true, std::memory_order_relaxed);
                return;
            }
            for (size_t i = begin; i < end; i++) {
                texts[i] = nodes[i]->card->text;
                hashes[i] = HashText(texts[i]);
            }
        };
        if (checked)
            group.Run(0, count, 4 * kPiece, hash);
        if (broken.load(std::memory_order_relaxed)) {
            chain = static_cast<Knot**>(malloc(sizeof(Knot*) * count));
            if (chain == nullptr)
                return false;
            uint32 n = 0;
            for (Knot* node = list->first; node != nullptr && n < count; node = node->next)
                chain[n++] = node;
            count = n;
            nodes = chain;
            checked = false;
            group.Run(0, count, 4 * kPiece, hash);
        }
        Place(false);
        if (!Confirmed(group)) {
            memset(slots, 0, sizeof(uint64_t) * capacity);
            memset(later, 0, sizeof(uint32) * count);
            Place(true);
        }
        return true;
    }
};

} // namespace

bool ListChkDupl(ListHead* list, DetachedCards* kept)
{
    if (list->anzahl == 0) {
        DiagPrintf("LCD:Empty!\n");
        return true;
    }
    Report(list, static_cast<float>(list->anzahl) / 11.0f, static_cast<float>(list->anzahl));
    DuplicateTable table;
    if (!table.Build(list)) {
        DiagPrintf("LCD: no memory for %lu cards\n", static_cast<unsigned long>(list->anzahl));
        UserNotice("Delete Equal-Entry\n\tnot enough memory, nothing deleted", B_NOTICE_OUTCOME);
        return false;
    }
    const uint64_t* order = table.RemovalOrder();
    if (kept != nullptr) {
        // The room for what is kept is taken before anything goes.
        try {
            kept->nodes.reserve(table.copies);
            kept->positions.reserve(table.copies);
        } catch (const std::bad_alloc&) {
            UserNotice("Delete Equal-Entry\n\tnot enough memory, nothing deleted",
                       B_NOTICE_OUTCOME);
            return false;
        }
        for (uint32 i = 0; i < table.count; i++) {
            if (table.IsCopy(i)) {
                kept->nodes.push_back(table.nodes[i]);
                kept->positions.push_back(i);
            }
        }
    }
    unsigned long deleted = 0;
    uint32 pass = 0;
    // The copies in the order they go, the last of each first card marked,
    // so that the nodes of those some places ahead can be fetched meanwhile.
    const uint64_t kLast = uint64_t(1) << 32;
    Knot* const* nodes = table.nodes;
    auto node = [&](size_t k) { return nodes[static_cast<uint32>(order[k])]; };
    const size_t copies = table.copies;
    size_t k = 0;
    for (uint32 i = 0; i < table.count; i++) {
        if (table.IsCopy(i))
            continue;
        if (table.later[i] != 0) {
            for (bool last = false; !last; k++) {
                const size_t kAhead = 8;
                if (k + 3 * kAhead < copies)
                    __builtin_prefetch(&nodes[static_cast<uint32>(order[k + 3 * kAhead])]);
                if (k + 2 * kAhead < copies)
                    __builtin_prefetch(node(k + 2 * kAhead));
                if (k + kAhead < copies) {
                    const Knot* soon = node(k + kAhead);
                    __builtin_prefetch(soon->card);
                    __builtin_prefetch(soon->prev);
                    __builtin_prefetch(soon->next);
                }
                last = (order[k] & kLast) != 0;
                if (kept != nullptr)
                    ListDetach(list, node(k));
                else
                    ListUnlink(list, node(k));
                list->ismodify = 1;
                deleted++;
            }
        }
        pass++;
        Report(list, static_cast<float>(pass), static_cast<float>(list->anzahl));
    }
    if (deleted != 0)
        ListBuildIndex(list);
    char text[80];
    snprintf(text, sizeof(text), "Delete Equal-Entry\n\t%lu deleted", deleted);
    UserNotice(text, B_NOTICE_OUTCOME);
    return true;
}
