#include "store/Search.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/support/Diagnostics.h"
#include "store/ListStorage.h"
#include "store/NoticeReceiver.h"
#include "store/ParallelWork.h"
#include "store/ProgramFolder.h"
#include "store/SafeFile.h"

namespace {

inline char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "*d" stands for any run ending in the literal d, so the pattern is a row
// of stars, "?" and literals, and one remembered star is enough to try
// every split: the time is bounded by text length times pattern length and
// no stack is needed, whatever the pattern.
template <bool kLowerText> bool Match(const char* text, const char* pattern)
{
    const char* t = text;
    const char* p = pattern;
    const char* starP = nullptr; // the literal after the last star
    const char* starT = nullptr; // where that literal was last tried
    bool literal = false;        // p is the byte after a star
    for (;;) {
        if (!literal && *p == '*') {
            if (p[1] == '\0')
                return true;
            starP = p + 1;
            starT = t;
            p = starP;
            literal = true;
            continue;
        }
        if (*p == '\0') {
            if (*t == '\0')
                return true;
        } else if (*t == '\0') {
            // Shifting the star on would leave even less text.
            return false;
        } else {
            char c = kLowerText ? Lower(*t) : *t;
            if (literal ? c == *p : (*p == '?' || c == *p)) {
                p++;
                t++;
                literal = false;
                continue;
            }
        }
        if (starP == nullptr)
            return false;
        // Let the star take one more byte: on to the next place where its
        // literal stands.
        t = ++starT;
        if (kLowerText) {
            const char d = *starP;
            if (d >= 'A' && d <= 'Z')
                return false; // a lowered text holds no capital
            if (d >= 'a' && d <= 'z') {
                const char either[3] = {d, static_cast<char>(d - 'a' + 'A'), '\0'};
                t += strcspn(t, either);
            } else {
                t = strchr(t, d);
                if (t == nullptr)
                    return false;
            }
        } else {
            t = strchr(t, *starP);
            if (t == nullptr)
                return false;
        }
        if (*t == '\0')
            return false;
        starT = t;
        p = starP;
        literal = true;
    }
}

// Patterns whose stars only surround a literal ("*walnut*", "*walnut") are
// a plain substring or suffix test. The literal's first byte is literal
// even when it is "*" or "?", as it follows a star; the others must be
// neither.
struct LiteralPattern
{
    const char* literal = nullptr;
    size_t length = 0;
    bool anywhere = false; // "*L*"; otherwise "*L", a suffix
};

bool FindLiteral(const char* pattern, LiteralPattern* found)
{
    if (pattern[0] != '*' || pattern[1] == '\0')
        return false;
    const char* literal = pattern + 1;
    size_t length = 1;
    while (literal[length] != '\0' && literal[length] != '*' && literal[length] != '?')
        length++;
    if (literal[length] == '*' && literal[length + 1] == '\0')
        found->anywhere = true;
    else if (literal[length] != '\0')
        return false;
    else
        found->anywhere = false;
    found->literal = literal;
    found->length = length;
    return true;
}

// Byte c of a lowered text equals the pattern byte p: for a lower-case
// letter either case of it, for any other byte only itself (a capital in
// the pattern matches nothing, since a lowered text holds none).
template <bool kLowerText> inline bool SameByte(char c, char p)
{
    return kLowerText ? Lower(c) == p : c == p;
}

template <bool kLowerText> bool SameBytes(const char* text, const char* literal, size_t length)
{
    if (!kLowerText)
        return memcmp(text, literal, length) == 0;
    for (size_t i = 0; i < length; i++) {
        if (Lower(text[i]) != literal[i])
            return false;
    }
    return true;
}

// Where literal stands in text[0, size): the first and the last byte of the
// literal are compared at 16 places at once, and only where both agree are
// the bytes between them compared.
template <bool kLowerText>
bool HoldsLiteral(const char* text, size_t size, const char* literal, size_t length)
{
    if (length > size)
        return false;
    const size_t last = size - length; // the last place the literal can start
    size_t i = 0;
#if defined(__SSE2__)
    auto fold = [](char c) {
        return static_cast<char>(kLowerText && c >= 'a' && c <= 'z' ? 0x20 : 0);
    };
    const __m128i firstV = _mm_set1_epi8(literal[0]);
    const __m128i finalV = _mm_set1_epi8(literal[length - 1]);
    const __m128i firstFold = _mm_set1_epi8(fold(literal[0]));
    const __m128i finalFold = _mm_set1_epi8(fold(literal[length - 1]));
    // the 16 places from at on
    auto block = [&](size_t at) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + length - 1));
        // With bit 5 set, a byte equals a lower-case letter only when it
        // is that letter or its capital.
        a = _mm_cmpeq_epi8(_mm_or_si128(a, firstFold), firstV);
        b = _mm_cmpeq_epi8(_mm_or_si128(b, finalFold), finalV);
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(a, b)));
        for (; mask != 0; mask &= mask - 1) {
            if (SameBytes<kLowerText>(text + at + static_cast<size_t>(__builtin_ctz(mask)), literal,
                                      length))
                return true;
        }
        return false;
    };
    if (last >= 15) {
        for (; i + 15 <= last; i += 16) {
            if (block(i))
                return true;
        }
        // The places left are the end of one more block; places looked at
        // twice do no harm to a yes-or-no answer.
        return i <= last && block(last - 15);
    }
#endif
    for (; i <= last; i++) {
        if (SameByte<kLowerText>(text[i], literal[0]) &&
            SameBytes<kLowerText>(text + i, literal, length))
            return true;
    }
    return false;
}

bool HoldsCapital(const LiteralPattern& pattern)
{
    for (size_t i = 0; i < pattern.length; i++) {
        if (pattern.literal[i] >= 'A' && pattern.literal[i] <= 'Z')
            return true;
    }
    return false;
}

// On a lowered text a capital in the literal matches nothing.
bool MatchLoweredLiteral(const char* text, const LiteralPattern& pattern, bool capital)
{
    if (capital)
        return false;
    const size_t size = strlen(text);
    if (pattern.anywhere)
        return HoldsLiteral<true>(text, size, pattern.literal, pattern.length);
    return size >= pattern.length &&
           SameBytes<true>(text + size - pattern.length, pattern.literal, pattern.length);
}

// A search asks the same pattern of every card: the form of the last one
// is kept.
struct PatternForm
{
    static const size_t kMost = 64;
    char pattern[kMost] = {}; // as it starts: "", taken by the general matcher
    bool literal = false;
    LiteralPattern form;
    bool capital = false; // the literal holds A-Z
};

thread_local PatternForm tLastForm;

// The general matcher already jumps from one place of the star's literal to
// the next with strchr, as fast as a substring search on a case-sensitive
// text; the lowered search has no such jump and takes the literal test.
template <bool kLowerText> bool Matches(const char* text, const char* pattern)
{
    if (!kLowerText)
        return Match<false>(text, pattern);
    PatternForm& last = tLastForm;
    if (strcmp(last.pattern, pattern) != 0) {
        LiteralPattern literal;
        const bool isLiteral = FindLiteral(pattern, &literal);
        const size_t length = strlen(pattern);
        if (length >= PatternForm::kMost) {
            if (isLiteral)
                return MatchLoweredLiteral(text, literal, HoldsCapital(literal));
            return Match<true>(text, pattern);
        }
        memcpy(last.pattern, pattern, length + 1);
        last.literal = isLiteral;
        if (isLiteral) {
            last.form = {last.pattern + (literal.literal - pattern), literal.length,
                         literal.anywhere};
            last.capital = HoldsCapital(literal);
        }
    }
    if (last.literal)
        return MatchLoweredLiteral(text, last.form, last.capital);
    return Match<true>(text, pattern);
}

void Report(ListHead* list, float value, float max)
{
    if (list->statusView != nullptr)
        list->statusView->UpdateStatusBar(value, max);
}

// Below this many cards for each thread a thread costs more than it saves.
const size_t kLeastCardsPerThread = 32768;
// Cards a thread takes at a time.
const size_t kPiece = 1024;
// The most cards matched between two replays.
const size_t kMostRound = size_t(1) << 18;

// Cards [0, anzahl) matched on the threads of group, round by round. After
// each round the calling thread alone gets replay(begin, end, found), where
// found[i - begin] is the node (kNodes) or the text of card i when it
// matches, null when not; the run ends when replay answers false. A round is
// sized to take a few milliseconds, so that the progress calls made in the
// replays keep coming as they did card by card. False when there was no
// memory for the results (nothing replayed).
template <bool kLowerText, bool kNodes, class Replay>
bool MatchInRounds(WorkGroup& group, ListHead* list, const char* pattern, Replay& replay)
{
    const size_t count = list->anzahl;
    Knot* const* index = list->index;
    const size_t most = count < kMostRound ? count : kMostRound;
    void** found = static_cast<void**>(malloc(sizeof(void*) * most));
    if (found == nullptr)
        return false;
    const size_t least = group.Threads() * kPiece;
    size_t round = least * 4 < most ? least * 4 : most;
    for (size_t begin = 0; begin < count;) {
        const size_t end = count - begin > round ? begin + round : count;
        auto match = [&](size_t from, size_t to) {
            for (size_t i = from; i < to; i++) {
                Knot* node = index[i];
                char* text = node->card->text;
                void* result = kNodes ? static_cast<void*>(node) : static_cast<void*>(text);
                found[i - begin] = Matches<kLowerText>(text, pattern) ? result : nullptr;
            }
        };
        const auto start = std::chrono::steady_clock::now();
        group.Run(begin, end, kPiece, match);
        const auto took = std::chrono::steady_clock::now() - start;
        if (!replay(begin, end, const_cast<void* const*>(found)))
            break;
        begin = end;
        if (took < std::chrono::milliseconds(4))
            round = round * 2 < most ? round * 2 : most;
        else if (took > std::chrono::milliseconds(16) && round / 2 >= least)
            round /= 2;
    }
    free(found);
    return true;
}

template <bool kNodes, class Replay>
bool MatchInRounds(WorkGroup& group, ListHead* list, const char* pattern, bool lower,
                   Replay& replay)
{
    return lower ? MatchInRounds<true, kNodes>(group, list, pattern, replay)
                 : MatchInRounds<false, kNodes>(group, list, pattern, replay);
}

} // namespace

bool WildSrch(const char* text, const char* pattern, bool)
{
    return Matches<false>(text, pattern);
}

bool WildSrchLowered(const char* text, const char* pattern)
{
    return Matches<true>(text, pattern);
}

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
        DiagPrintf("ZeigeIndexNr:out of index! %ld|%ld\n", static_cast<long>(list->anzahl),
                   static_cast<long>(i) + 1);
        return nullptr;
    }
    return list->index[i]->card->text;
}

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

int SetTag(ListHead* list, int32 mode, uint32 i, const char*)
{
    if (list->anzahl == 0) {
        DiagPrintf("Empty List!\n");
        return 0;
    }
    if (mode == 1) {
        if (i < list->anzahl && list->index != nullptr)
            list->index[i]->tag = 1;
        else
            DiagPrintf("SetTag:out of index! %ld|%ld\n", static_cast<long>(list->anzahl),
                       static_cast<long>(i));
    }
    return 1;
}

static void SaveTagged(ListHead* list)
{
    char path[B_PATH_NAME_LENGTH + 64];
    int n = snprintf(path, sizeof(path), "%s%s", ProgramFolder(), "_RESULTS/Akt_Tag_List");
    if (n < 0 || static_cast<size_t>(n) >= sizeof(path))
        return;
    SafeFileWriter writer;
    bool ok = writer.Open(path);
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
    list->progress = 1;
    const float count = static_cast<float>(list->anzahl);
    uint32 n = 0;
    bool tagged = false;
    switch (mode) {
    case kTagDelete:
        UserNotice("Delete all Tagged\n\tnot jet implemented !");
        break;
    case kTagWildcard:
        if (const uint32 threads = WorkThreads(list->anzahl, kLeastCardsPerThread); threads > 1) {
            WorkGroup group(threads);
            auto replay = [&](size_t begin, size_t end, void* const* found) {
                const size_t kAhead = 16;
                for (size_t i = begin; i < end; i++) {
                    if (i + kAhead < end && found[i + kAhead - begin] != nullptr)
                        __builtin_prefetch(found[i + kAhead - begin], 1);
                    if (found[i - begin] != nullptr)
                        static_cast<Knot*>(found[i - begin])->tag = 1;
                    if (status != nullptr)
                        status->UpdateStatusBar(static_cast<float>(i), count);
                }
                return true;
            };
            tagged = IndexListsChain(group, list) &&
                     MatchInRounds<true>(group, list, lowered.text, lower, replay);
        }
        if (tagged)
            break;
        [[fallthrough]];
    case kTagUntagAll:
    case kTagAll:
        for (Knot* node = list->first; node != nullptr; node = node->next, n++) {
            if (mode == kTagUntagAll)
                node->tag = 0;
            else if (mode == kTagAll)
                node->tag = 1;
            else if (lower ? Matches<true>(node->card->text, lowered.text)
                           : Matches<false>(node->card->text, lowered.text))
                node->tag = 1;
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
    for (Knot* node = list->first; node != nullptr; node = node->next)
        count += node->tag != 0;
    return count;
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
    if (strcmp(node->card->text, text) == 0)
        return 0;
    if (!ListReplaceCard(list, node, text)) {
        DiagPrintf("ModifyIndexNr: no memory for card %d\n", static_cast<int>(i));
        return 0;
    }
    list->ismodify = 1;
    return 1;
}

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

bool ListChkDupl(ListHead* list)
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
    unsigned long deleted = 0;
    uint32 pass = 0;
    // The copies in the order they go, the last of each first card marked,
    // so that the nodes of those some places ahead can be fetched meanwhile.
    const uint64_t* order = table.RemovalOrder();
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
