#pragma once
// The wildcard matcher and the matching of a whole list in rounds on several
// threads, shared by the search, the tag commands and the duplicate removal
// (store's own sources only). Inline, as the loops over the cards call it
// for every card.

#include <chrono>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <string>

#include "platform/support/SupportDefs.h"
#include "store/CaseFold.h"
#include "store/ListOps.h"
#include "store/ParallelWork.h"

namespace search_private {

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

inline bool FindLiteral(const char* pattern, LiteralPattern* found)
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

// Whether some place i in [0, size - length] holds a piece of text that
// same(i) accepts, where the piece's first byte b must satisfy
// (b | firstMask) == first and its last byte likewise: those two bytes are
// compared at 16 places at once, and same is asked only where both agree.
template <class Same>
bool ScanPlaces(const char* text, size_t size, size_t length, char first, char firstMask,
                char final, char finalMask, Same same)
{
    if (length == 0 || length > size)
        return false;
    const size_t last = size - length; // the last place the piece can start
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i firstV = _mm_set1_epi8(first);
    const __m128i finalV = _mm_set1_epi8(final);
    const __m128i firstM = _mm_set1_epi8(firstMask);
    const __m128i finalM = _mm_set1_epi8(finalMask);
    // the 16 places from at on
    auto block = [&](size_t at) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + length - 1));
        a = _mm_cmpeq_epi8(_mm_or_si128(a, firstM), firstV);
        b = _mm_cmpeq_epi8(_mm_or_si128(b, finalM), finalV);
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(a, b)));
        for (; mask != 0; mask &= mask - 1) {
            if (same(at + static_cast<size_t>(__builtin_ctz(mask))))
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
        if (static_cast<char>(text[i] | firstMask) == first && same(i))
            return true;
    }
    return false;
}

// Where literal stands in text[0, size).
template <bool kLowerText>
bool HoldsLiteral(const char* text, size_t size, const char* literal, size_t length)
{
    // With bit 5 set, a byte equals a lower-case letter only when it is that
    // letter or its capital.
    auto fold = [](char c) {
        return static_cast<char>(kLowerText && c >= 'a' && c <= 'z' ? 0x20 : 0);
    };
    if (length == 0 || length > size)
        return false;
    return ScanPlaces(text, size, length, literal[0], fold(literal[0]), literal[length - 1],
                      fold(literal[length - 1]),
                      [&](size_t at) { return SameBytes<kLowerText>(text + at, literal, length); });
}

// A piece every text the pattern matches holds once folded, and what
// unfolded texts hold it: byte b of a text may stand for needle byte n when
// (b | mask) == n. Every form of each of its letters differs from the folded
// one only in those bits, so a card without it cannot match and need not be
// folded.
struct Needle
{
    static const size_t kMost = 32;
    char bytes[kMost] = {};
    char mask[kMost] = {};
    size_t length = 0;
};

inline bool HoldsNeedle(const char* text, size_t size, const Needle& needle)
{
    const size_t n = needle.length;
    return ScanPlaces(text, size, n, needle.bytes[0], needle.mask[0], needle.bytes[n - 1],
                      needle.mask[n - 1], [&](size_t at) {
                          for (size_t k = 0; k < n; k++)
                              if (static_cast<char>(text[at + k] | needle.mask[k]) !=
                                  needle.bytes[k])
                                  return false;
                          return true;
                      });
}

// The longest run of such letters in the folded pattern, outside its
// wildcards: letters with forms of other lengths (k and the Kelvin sign,
// s and the long s, ß) end a run, as do bytes that are no UTF-8 and
// capitals (which match nothing).
inline void FindNeedle(const char* folded, Needle* best)
{
    best->length = 0;
    Needle run;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(folded);
    auto finish = [&] {
        if (run.length > best->length)
            *best = run;
        run.length = 0;
    };
    while (*s != 0) {
        unsigned char mask[4];
        const size_t length =
            *s == '*' || *s == '?' ? 0 : FoldFormsMask(reinterpret_cast<const char*>(s), mask);
        if (length == 0) {
            finish();
            s++;
            continue;
        }
        if (run.length + length > Needle::kMost)
            finish();
        for (size_t k = 0; k < length; k++) {
            run.bytes[run.length + k] = static_cast<char>(s[k] | mask[k]);
            run.mask[run.length + k] = static_cast<char>(mask[k]);
        }
        run.length += length;
        s += length;
    }
    finish();
}

inline bool HoldsCapital(const LiteralPattern& pattern)
{
    for (size_t i = 0; i < pattern.length; i++) {
        if (pattern.literal[i] >= 'A' && pattern.literal[i] <= 'Z')
            return true;
    }
    return false;
}

// On a lowered text a capital in the literal matches nothing.
inline bool MatchLoweredLiteral(const char* text, const LiteralPattern& pattern, bool capital)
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
// is kept, folded (its letters beyond ASCII; A-Z stay, as the callers lower
// the pattern themselves).
struct PatternForm
{
    static const size_t kMost = 64;
    char pattern[kMost] = {}; // as given: "" at the start
    char folded[kMost * kFoldGrowth + 1] = {};
    bool literal = false;
    LiteralPattern form;  // within folded
    bool capital = false; // the literal holds A-Z
    Needle needle;
};

inline thread_local PatternForm tLastForm;
// The folded copy of a card that holds letters beyond ASCII.
inline thread_local std::string tFoldedText;

inline void SetPatternForm(PatternForm& form, const char* pattern, size_t length)
{
    memcpy(form.pattern, pattern, length + 1);
    FoldUtf8(pattern, form.folded, false);
    LiteralPattern literal;
    form.literal = FindLiteral(form.folded, &literal);
    if (form.literal) {
        form.form = literal;
        form.capital = HoldsCapital(literal);
    }
    FindNeedle(form.folded, &form.needle);
}

// The general matcher already jumps from one place of the star's literal to
// the next with strchr, as fast as a substring search on a case-sensitive
// text; the lowered search has no such jump and takes the literal test. A
// card with bytes beyond ASCII is folded first, unless the pattern's needle
// shows that it cannot match: folding costs more than the scan.
template <bool kLowerText> bool Matches(const char* text, const char* pattern)
{
    if (!kLowerText)
        return Match<false>(text, pattern);
    PatternForm& last = tLastForm;
    PatternForm* form = &last;
    PatternForm once; // a pattern too long to keep is folded for this card
    std::string longFolded;
    if (strcmp(last.pattern, pattern) != 0) {
        const size_t length = strlen(pattern);
        if (length < PatternForm::kMost) {
            SetPatternForm(last, pattern, length);
        } else {
            longFolded.resize(length * kFoldGrowth + 1);
            FoldUtf8(pattern, longFolded.data(), false);
            once.literal = FindLiteral(longFolded.c_str(), &once.form);
            once.capital = once.literal && HoldsCapital(once.form);
            form = &once;
        }
    }
    const char* folded = form == &last ? last.folded : longFolded.c_str();
    if (HoldsHighByte(text)) {
        const size_t length = strlen(text);
        if (form == &last && last.needle.length > 0 && !HoldsNeedle(text, length, last.needle))
            return false;
        std::string& buffer = tFoldedText;
        if (buffer.size() < length * kFoldGrowth + 1)
            buffer.resize(length * kFoldGrowth + 1);
        FoldUtf8(text, buffer.data(), true);
        text = buffer.data();
    }
    if (form->literal)
        return MatchLoweredLiteral(text, form->form, form->capital);
    return Match<true>(text, folded);
}

inline void Report(ListHead* list, float value, float max)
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

} // namespace search_private
