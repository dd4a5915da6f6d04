/*
 * Checks wildcard matching, the table search, tagging, card edits and duplicate removal on lists
 * of cards. The matchers and the threaded list operations are held against slow, simple references
 * on random input with fixed seeds, so a failure comes back on the next run. Small lists with
 * written-out results pin the exact progress calls, notices and diagnostics. The operations share
 * state in the list head: treffer adds up until the caller clears it, progress is set while a run
 * is going on, and statusView points to a recorder that must outlive its use. The chain of nodes
 * is what counts; the index beside it may be stale, and some tests make it so.
 */
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "store/CaseFold.h"
#include "store/Duplicates.h"
#include "store/Fields.h"
#include "store/Search.h"
#include "store/Tagging.h"
#include "tests/store/StoreTestUtil.h"
#include "tests/support/ReferenceMatcher.h"

using namespace storetest;
using reference::Folded;
using reference::LoweredMatch;
using reference::WildMatch;

namespace {

// Duplicate removal as first written: pairwise, removing card by card.
void ReferenceChkDupl(ListHead* list, std::vector<StatusCall>& calls, unsigned long& deleted)
{
    // The opening call comes before any removal and carries an eleventh of the count as its
    // position: 5 cards give 5/11 and 5.
    calls.push_back(
        {'U', static_cast<float>(list->anzahl) / 11.0f, static_cast<float>(list->anzahl)});
    deleted = 0;
    uint32 n = 0;
    for (Knot* a = list->first; a != nullptr; a = a->next) {
        for (Knot* b = a->next; b != nullptr;) {
            // The successor is read before the removal, because b can't be used to go on once it
            // has left the list.
            Knot* next = b->next;
            if (strcmp(a->card->text, b->card->text) == 0) {
                ListRemove(list, b);
                deleted++;
            }
            b = next;
        }
        // Reported once per surviving card, after its copies went. For the texts x, y, x the calls
        // after the opening one are (1, 2) and (2, 2).
        calls.push_back({'U', static_cast<float>(++n), static_cast<float>(list->anzahl)});
    }
}

// Cards of a few words in fields, some bytes after the last field end, and
// copies of earlier cards: patterns hit often, dedupe finds much.
std::vector<std::string> RandomCards(std::mt19937& random, size_t count)
{
    // The umlaut words are split into two literals because B and b are hex digits: written in one
    // piece, they would be read as part of the escape before them.
    const char* const words[] = {"walnut",
                                 "Walnut",
                                 "WALNUT",
                                 "oak",
                                 "ab",
                                 "a",
                                 "b",
                                 "x",
                                 "",
                                 "\xc3\x9c"
                                 "BER",
                                 "\xc3\xbc"
                                 "ber"};
    const size_t kWords = sizeof(words) / sizeof(words[0]);
    std::vector<std::string> cards;
    cards.reserve(count);
    for (size_t i = 0; i < count; i++) {
        // About a quarter of the cards repeat an earlier one, which may itself be a copy, so some
        // texts occur many times. The test for an empty vector also keeps the modulo from dividing
        // by zero.
        if (!cards.empty() && random() % 4 == 0) {
            cards.push_back(cards[random() % cards.size()]);
            continue;
        }
        // Zero to six fields of two joined words each. As a word can be empty, so can a field, and
        // with no fields and no tail the whole card is the empty string.
        std::string card;
        for (int f = static_cast<int>(random() % 7); f > 0; f--)
            card += std::string(words[random() % kWords]) + words[random() % kWords] + "\x02";
        if (random() % 5 == 0)
            card += words[random() % kWords];
        cards.push_back(card);
    }
    return cards;
}

// The thread counts the threaded runs are compared at: one, two, many.
const char* const kThreadSettings[] = {"1", "2", "7"};

// A stale index: entry 2 stands for a node of another list, whose card has
// many fields and holds "walnut". Work along this index would see it.
struct StaleIndex
{
    // Ten field ends are more than any card of RandomCards() has, so a field count that strays to
    // this node shows at once.
    ListHead* other = MakeList({"walnut\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02"});
    // Only the index entry changes; the chain still holds the list's own third node. The list
    // needs at least three cards.
    explicit StaleIndex(ListHead* list) { list->index[2] = other->first; }
    // The node that entry 2 points to is freed here, so the index has to be rebuilt before
    // anything follows it again.
    ~StaleIndex() { ListDelAll(other); }
};

} // namespace

// The character after a star is taken literally, even if it is "?" or "*". So "a*?c" needs a real
// question mark and matches "a?c" but not "abc", and "a**b" matches "a*b" but not "ab". For the
// same reason "**" does not match the empty text, while "*" does.
TEST(Search, WildcardExamples)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"Walnut", "W*t", true},
        {"Walnut", "*", true},
        {"Walnut", "Wal*", true},
        {"Walnut", "W?lnut", true},
        {"Walnut", "Waln", false},
        {"Walnut", "w*", false},
        {"", "", true},
        {"", "*", true},
        {"", "?", false},
        {"", "a", false},
        {"", "**", false},
        {"a", "", false},
        {"abc", "a*?c", false},
        {"a?c", "a*?c", true},
        {"abcbd", "*b*d", true},
        {"abcbd", "a*bd", true},
        {"a*b", "a**b", true},
        {"ab", "a**b", false},
        {"Dark WALNUT", "*walnut*", false},
        {"x\x02walnut\x02", "*walnut*", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WildSrch(c.text, c.pattern, false), c.match)
            << "'" << c.text << "' '" << c.pattern << "'";
        // The third argument must make no difference to the result.
        EXPECT_EQ(WildSrch(c.text, c.pattern, true), c.match);
    }
    // Only the text is folded, never the pattern: a pattern with capitals finds nothing here, and
    // callers have to lower it first.
    EXPECT_TRUE(WildSrchLowered("Dark WALNUT", "*walnut*"));
    EXPECT_FALSE(WildSrchLowered("Dark walnut", "*WALNUT*"));
}

TEST(Search, WildcardAgreesWithTheRecursiveMatcher)
{
    std::mt19937 random(1234);
    const char alphabet[] = "ab?*";
    // Draws zero to `most` characters from the first `letters` of the alphabet. So few letters and
    // such short strings make both matches and near misses frequent.
    auto make = [&](size_t most, int letters) {
        std::string s(random() % (most + 1), ' ');
        for (char& c : s)
            c = alphabet[random() % letters];
        return s;
    };
    for (int i = 0; i < 200000; i++) {
        std::string text = make(8, 4);
        std::string pattern = make(7, 4);
        ASSERT_EQ(WildSrch(text.c_str(), pattern.c_str(), false),
                  WildMatch(text.c_str(), pattern.c_str()))
            << "'" << text << "' '" << pattern << "'";
        // Only "a" is raised, and the patterns hold no capitals. Folding must give back the
        // original text, so the plain matcher's answer for that text is the expected one.
        std::string upper = text;
        for (char& c : upper)
            c = c == 'a' ? 'A' : c;
        ASSERT_EQ(WildSrchLowered(upper.c_str(), pattern.c_str()),
                  WildMatch(text.c_str(), pattern.c_str()));
    }
}

// Stars around a literal take a substring search that reads 16 bytes at a
// time: long texts in both cases, literals that start with "*" or "?", and
// bytes that equal a letter once bit 5 is set ("@" and "`", "[" and "{").
TEST(Search, LiteralPatternsAgreeWithTheRecursiveMatcher)
{
    std::mt19937 random(4321);
    const char alphabet[] = "abAB@`[{?*\x02";
    auto make = [&](size_t least, size_t most) {
        std::string s(least + random() % (most - least + 1), ' ');
        // The modulo leaves out the terminating zero of the alphabet, which would cut the text
        // short when it is passed as a C string.
        for (char& c : s)
            c = alphabet[random() % (sizeof(alphabet) - 1)];
        return s;
    };
    for (int i = 0; i < 100000; i++) {
        std::string text = make(0, 70);
        // Every thousandth text gets a run of 80 letters between two copies of itself, in small
        // and capital letters by turns, so that long literals meet long texts in both cases.
        if (i % 1000 == 0)
            text += std::string(80, i % 2000 == 0 ? 'a' : 'A') + text;
        std::string literal = make(1, 4);
        // Starts at 1 because the first character follows a star and is literal whatever it is. A
        // "*" or "?" further on would be a wildcard again, and the pattern no longer a single
        // literal between stars.
        for (size_t k = 1; k < literal.size(); k++) {
            if (literal[k] == '*' || literal[k] == '?')
                literal[k] = 'a';
        }
        if (i % 1000 == 0)
            literal += std::string(70, 'a'); // a pattern too long to be kept between calls
        // The two shapes ask different things: the literal anywhere in the text, or the literal as
        // its very end.
        for (const std::string& pattern : {"*" + literal + "*", "*" + literal}) {
            ASSERT_EQ(WildSrch(text.c_str(), pattern.c_str(), false),
                      WildMatch(text.c_str(), pattern.c_str()))
                << "'" << text << "' '" << pattern << "'";
            ASSERT_EQ(WildSrchLowered(text.c_str(), pattern.c_str()), LoweredMatch(text, pattern))
                << "'" << text << "' '" << pattern << "'";
        }
    }
}

// With case handling off, letters beyond ASCII fold as A-Z do: random texts
// and patterns of letters with other cases (two-byte, three-byte, the
// Kelvin sign that folds to a one-byte k, final sigma), pieces of them and
// bytes that are no UTF-8, long enough for the 16-byte literal test and the
// scan for a piece of the pattern that skips the folding.
TEST(Search, FoldedLettersAgreeWithTheReferenceMatcher)
{
    std::mt19937 random(777);
    // The order matters: "?" and "*" must stay last, since `count - 2` is used below to draw
    // pieces without wildcards.
    const char* const pieces[] = {"a",        "k",        "K",
                                  "\xc3\x9c", "\xc3\xbc", "\xce\xa3",
                                  "\xcf\x83", "\xcf\x82", "\xe2\x84\xaa",
                                  "\xc5\xbf", "s",        "\xc3",
                                  "\x9c",     "\xff",     "\xe1\xba\x9e",
                                  "\xc3\x9f", "\xc3\xa9", "\xc3\x89",
                                  "l",        "?",        "*"};
    const size_t count = sizeof(pieces) / sizeof(pieces[0]);
    auto make = [&](size_t most, size_t pieceCount) {
        std::string s;
        for (size_t n = random() % (most + 1); n > 0; n--)
            s += pieces[random() % pieceCount];
        return s;
    };
    for (int i = 0; i < 200000; i++) {
        // One text in a hundred may have up to 40 pieces, the others at most 8, which keeps most
        // runs short but still gets past 16 bytes often.
        const std::string text = make(i % 100 == 0 ? 40 : 8, count - 2);
        std::string pattern = make(5, count);
        // Even rounds test the literal shapes: i = 0 gives a star on both sides, i = 2 only the
        // one in front. Odd rounds keep the free pattern with wildcards anywhere.
        if (i % 2 == 0)
            pattern = "*" + make(3, count - 2) + (i % 4 == 0 ? "*" : "");
        ASSERT_EQ(WildSrchLowered(text.c_str(), pattern.c_str()), LoweredMatch(text, pattern))
            << "'" << text << "' '" << pattern << "'";
    }
    // The folded text is the matcher's: the reference agrees on its bytes.
    char out[64];
    // The text covers a fold that keeps its length, one that shrinks from three bytes to one (the
    // Kelvin sign), and a byte that is no UTF-8 and must pass through unchanged.
    FoldUtf8("\xc3\x9c"
             "BER \xce\xa3\xcf\x82 \xe2\x84\xaa \xff",
             out, true);
    EXPECT_EQ(std::string(out), Folded("\xc3\x9c"
                                       "BER \xce\xa3\xcf\x82 \xe2\x84\xaa \xff"));
    // The written-out bytes guard against a mistake that FoldUtf8() and the reference might have
    // in common.
    EXPECT_STREQ(out, "\xc3\xbc"
                      "ber \xcf\x83\xcf\x83 k \xff");
}

TEST(Search, PatternsWithManyStarsStayFast)
{
    // The text has no "b", so the match must fail, but each of the 40 "*a" pairs could be placed
    // at thousands of positions. A matcher that goes back to earlier stars would practically never
    // finish.
    std::string text(20000, 'a');
    std::string pattern;
    for (int i = 0; i < 40; i++)
        pattern += "*a";
    pattern += "*b";
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WildSrch(text.c_str(), pattern.c_str(), false));
    EXPECT_FALSE(WildSrchLowered(text.c_str(), pattern.c_str()));
    // Every second star is the literal of the one before it.
    std::string stars(100000, '*');
    // The 100000 stars read as 50000 pairs of a wildcard and a literal star. The text therefore
    // needs at least 50000 stars: 14 are too few, exactly 50000 are enough.
    EXPECT_FALSE(WildSrch(std::string(14, '*').c_str(), stars.c_str(), false));
    EXPECT_TRUE(WildSrch(std::string(50000, '*').c_str(), stars.c_str(), false));
    // One limit for all four calls together, far above what a matcher without such backtracking
    // needs.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(Search, TableSearchCountsHitsAndReportsProgress)
{
    ListHead* list = MakeList({"Dark WALNUT\x02", "walnut\x02Oslo\x02", "Birch\x02"});
    StatusRecorder status;
    list->statusView = &status;
    const char* pattern = "*walnut*";
    std::vector<std::string> hits;
    for (bool lower : {false, true}) {
        // The search only adds to treffer, so it has to be cleared before each pass to be
        // comparable with the hits of that pass.
        list->treffer = 0;
        hits.clear();
        for (uint32 i = 0; i < list->anzahl; i++) {
            if (char* text = ZeigeWildSrch(list, i, pattern, lower)) {
                EXPECT_EQ(text, list->index[i]->card->text); // the card, not a copy
                hits.emplace_back(text);
            }
        }
        EXPECT_EQ(list->treffer, hits.size());
    }
    // These are the hits of the second pass, with folding. The returned text still has its
    // capitals, so folding must work on something other than the card.
    EXPECT_EQ(hits, (std::vector<std::string>{"Dark WALNUT\x02", "walnut\x02Oslo\x02"}));
    EXPECT_STREQ(list->first->card->text, "Dark WALNUT\x02"); // the card stays as it was
    // Two passes over three cards give six calls, one for each card whether it matches or not. The
    // position counts from zero, so the third call is (2, 3).
    ASSERT_EQ(status.calls.size(), 6u);
    EXPECT_EQ(status.calls[2], (StatusCall{'U', 2, 3}));

    DiagCapture diag;
    // Entry 3 is one past the end: there is no text, but the progress call is still made with the
    // position asked for.
    EXPECT_EQ(ZeigeWildSrch(list, 3, pattern, false), nullptr);
    EXPECT_EQ(status.calls.back(), (StatusCall{'U', 3, 3}));
    EXPECT_EQ(ZeigeIndexNr(list, 3), nullptr);
    EXPECT_STREQ(ZeigeIndexNr(list, 2), "Birch\x02");
    EXPECT_EQ(diag.text(), "ZeigeWildSrch:out of index! 3|3\nZeigeIndexNr:out of index! 3|4\n");
    ListDelAll(list);
}

TEST(Search, FindsTheFirstCardHoldingAText)
{
    DiagCapture diag;
    ListHead* list = MakeList({"Oslo\x02", "Walnut\x02Oslo\x02", "Walnut\x02Lima\x02"});
    EXPECT_EQ(IndexFindSrch(list, "Walnut"), 1u);
    EXPECT_EQ(IndexFindSrch(list, "Lima"), 2u);
    // The search respects case, and 0 is also the number of the first card. A caller can tell "not
    // found" from "first card" only by the diagnostic.
    EXPECT_EQ(IndexFindSrch(list, "walnut"), 0u);
    EXPECT_EQ(diag.text(), "IndexFindSrch/Not found: 'walnut'\n");
    ListDelAll(list);
}

TEST(Search, TagRuns)
{
    NoticeRecorder notices;
    ListHead* list = MakeList({"Dark WALNUT\x02", "Birch\x02", "Oak\x02", "Walnut\x02"});
    // Given the list, the recorder also notes the list's progress flag at each step, which is
    // checked further down.
    StatusRecorder status(list);
    list->statusView = &status;

    ASSERT_EQ(DoWithTagger(list, kTagWildcard, "*WALNUT*"), 1);
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 0, 0, 0}));
    ASSERT_EQ(DoWithTagger(list, kTagWildcard, "O*"), 1);
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 0, 1, 0})); // the union
    EXPECT_EQ(TaggerAnzahl(list), 2u);
    // Tagging leaves the hit counter of the table search alone.
    EXPECT_EQ(list->treffer, 0u);

    // The value 1 turns case folding on, so the last card, "Walnut", is now found by a pattern in
    // capitals.
    list->casesense = 1; // the pattern is lowered as well
    ASSERT_EQ(DoWithTagger(list, kTagWildcard, "*WALNUT*"), 1);
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 0, 1, 1}));

    ASSERT_EQ(DoWithTagger(list, kTagUntagAll, ""), 1);
    EXPECT_EQ(TaggerAnzahl(list), 0u);
    ASSERT_EQ(DoWithTagger(list, kTagAll, ""), 1);
    EXPECT_EQ(TaggerAnzahl(list), 4u);

    // A whole run: the status is shown, each card is reported with its position from zero before
    // the next one, and the status is hidden.
    std::vector<StatusCall> run = {{'S', 0, 0}, {'U', 0, 4}, {'U', 1, 4},
                                   {'U', 2, 4}, {'U', 3, 4}, {'H', 0, 0}};
    // Five runs have been made up to here, three with a wildcard and two over all cards, with six
    // calls each.
    ASSERT_EQ(status.calls.size(), 5 * run.size());
    EXPECT_TRUE(std::equal(run.begin(), run.end(), status.calls.end() - 6));
    // Five runs of four steps: the flag was set at each of the 20 steps, and it is back at 0 after
    // the run.
    EXPECT_EQ(status.progressSeen, std::vector<int>(20, 1));
    EXPECT_EQ(list->progress, 0);

    status.calls.clear();
    EXPECT_EQ(DoWithTagger(list, kTagDelete, ""), 1);
    EXPECT_EQ(DoWithTagger(list, kTagThis, ""), 1);
    EXPECT_EQ(TaggerAnzahl(list), 4u);
    EXPECT_EQ(notices.texts(),
              (std::vector<std::string>{"Delete all Tagged\n\tnot jet implemented !",
                                        "not jet implemented !"}));
    EXPECT_EQ(status.calls.size(), 4u); // shown and hidden, no steps
    ListDelAll(list);

    notices.clear();
    DiagCapture diag;
    // On an empty list a tag run tells the user and returns 0, while TaggerAnzahl() and SetTag()
    // only write a diagnostic.
    ListHead* empty = ListCreate();
    EXPECT_EQ(DoWithTagger(empty, kTagAll, ""), 0);
    EXPECT_EQ(notices.texts(), std::vector<std::string>{"List is empty!\n"});
    EXPECT_EQ(TaggerAnzahl(empty), 0u);
    EXPECT_EQ(SetTag(empty, 1, 0, nullptr), 0);
    EXPECT_EQ(diag.text(), "TA:Empty!\nEmpty List!\n");
    ListDelAll(empty);
}

TEST(Search, SetTagMarksOneCard)
{
    ListHead* list = MakeList({"a", "b"});
    // Entry 2 is one past the end. The call returns 1 all the same and tags nothing, so the result
    // is no proof that a card was marked.
    EXPECT_EQ(SetTag(list, 2, 1, nullptr), 1);
    EXPECT_EQ(Tags(list), (std::vector<int>{0, 0}));
    EXPECT_EQ(SetTag(list, 1, 1, nullptr), 1);
    EXPECT_EQ(Tags(list), (std::vector<int>{0, 1}));
    ListDelAll(list);
}

TEST(Search, SaveTagWritesTheTaggedCardsAsLines)
{
    std::string dir = UseProgramFolder();
    std::string path = dir + "_RESULTS/Akt_Tag_List";
    ListHead* list = MakeList({"Walnut\x02Oslo\x02", "Birch\x02", "Oak\x02Lima\x02"});
    // With no card tagged the file is still made, with nothing in it. Its existence is checked
    // separately by access().
    ASSERT_EQ(DoWithTagger(list, kTagSave, ""), 1);
    EXPECT_EQ(testenv::ReadFile(path), "");
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
    list->first->tag = 1;
    list->last->tag = 1;
    ASSERT_EQ(DoWithTagger(list, kTagSave, ""), 1);
    // The tagged cards come in list order, each closed by a newline, with the field ends kept. The
    // untagged card in the middle is left out.
    EXPECT_EQ(testenv::ReadFile(path), "Walnut\x02Oslo\x02\nOak\x02Lima\x02\n");

    // a folder in the way: the user is told, nothing else changes
    NoticeRecorder notices;
    // The file has to go first, as the folder takes its name. A folder can't be opened for writing
    // by any user, so the failure does not depend on permissions.
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    // The run returns 1 even though nothing was saved; the failure is told only by the notice.
    ASSERT_EQ(DoWithTagger(list, kTagSave, ""), 1);
    ASSERT_EQ(notices.texts().size(), 1u);
    // rfind() with position 0 is a prefix test: the reason after the last colon may differ between
    // systems.
    EXPECT_EQ(notices.texts()[0].rfind("Save Tag: '" + path + "' was not written: ", 0), 0u)
        << notices.texts()[0];
    // rmdir() works only on an empty folder, so this also shows that nothing was left inside.
    EXPECT_EQ(rmdir(path.c_str()), 0);
    ListDelAll(list);
}

TEST(Search, ModifyReplacesACardText)
{
    NoticeRecorder notices;
    DiagCapture diag;
    ListHead* list = MakeList({"a\x02", "b\x02"});
    list->ismodify = 0;
    list->first->tag = 1;
    // Setting the text a card already has is no change: the result is 0 and the list is not marked
    // as modified.
    EXPECT_EQ(ModifyIndexNr(list, 0, "a\x02"), 0);
    EXPECT_EQ(list->ismodify, 0);
    EXPECT_EQ(ModifyIndexNr(list, 0, "edited\x02"), 1);
    EXPECT_EQ(Cards(list), (std::vector<std::string>{"edited\x02", "b\x02"}));
    // The tag belongs to the node and stays when the text is replaced.
    EXPECT_EQ(list->first->tag, 1);
    EXPECT_EQ(list->ismodify, 1);
    EXPECT_EQ(ModifyIndexNr(list, 2, "x"), 0);
    EXPECT_EQ(diag.text(), "D'2' A:'2' \n");
    // While a run is going on, edits are turned away with a notice and the card keeps its text.
    // The flag is set by hand here and cleared again afterwards.
    list->progress = 1;
    EXPECT_EQ(ModifyIndexNr(list, 1, "busy\x02"), 0);
    EXPECT_EQ(notices.texts(), std::vector<std::string>{"List is in Progress...\n Please Wait.."});
    EXPECT_STREQ(list->last->card->text, "b\x02");
    list->progress = 0;
    ListDelAll(list);
}

TEST(Search, DuplicateRemovalKeepsTheFirstOfEqualCards)
{
    NoticeRecorder notices;
    ListHead* list = MakeList({"same\x02", "other\x02", "same\x02", "Same\x02", "same\x02"});
    list->index[0]->tag = 1;
    // The tag of a copy is lost with the copy: afterwards only the first card is tagged, by its
    // own tag.
    list->index[2]->tag = 1;
    StatusRecorder status;
    list->statusView = &status;
    ListChkDupl(list);
    // Equal means equal in every byte, so "Same" is no copy of "same" and stays.
    EXPECT_EQ(Cards(list), (std::vector<std::string>{"same\x02", "other\x02", "Same\x02"}));
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(Consistent(list));
    EXPECT_EQ(list->ismodify, 1);
    EXPECT_EQ(notices.texts(), std::vector<std::string>{"Delete Equal-Entry\n\t2 deleted"});
    // Both copies of "same" go while the first card is worked on, so the count is already 3 at
    // step 1 and stays there.
    EXPECT_EQ(status.calls, (std::vector<StatusCall>{
                                {'U', 5.0f / 11.0f, 5}, {'U', 1, 3}, {'U', 2, 3}, {'U', 3, 3}}));

    notices.clear();
    // The flag is cleared so that a second run, which finds nothing to delete, can show that it
    // does not set it.
    list->ismodify = 0;
    ListChkDupl(list);
    EXPECT_EQ(notices.texts(), std::vector<std::string>{"Delete Equal-Entry\n\t0 deleted"});
    EXPECT_EQ(list->ismodify, 0);
    ListDelAll(list);

    DiagCapture diag;
    ListHead* empty = ListCreate();
    ListChkDupl(empty);
    EXPECT_EQ(diag.text(), "LCD:Empty!\n");
    ListDelAll(empty);
}

TEST(Search, DuplicateRemovalMatchesThePairwiseRun)
{
    NoticeRecorder notices;
    std::mt19937 random(99);
    for (int round = 0; round < 60; round++) {
        // The thread settings take turns, so each of the three is used in 20 of the 60 rounds.
        ThreadsSetting setting(kThreadSettings[round % 3]);
        std::vector<std::string> cards;
        int size = 1 + static_cast<int>(random() % 300);
        // Up to 300 cards share at most 40 texts, so most rounds have many copies; with a single
        // kind all cards but the first must go.
        int kinds = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < size; i++)
            cards.push_back("card " + std::to_string(random() % kinds) + "\x02");
        ListHead* list = MakeList(cards);
        ListHead* expected = MakeList(cards);
        // Both lists get the same random tags, which shows afterwards which node of several equal
        // ones survived.
        for (uint32 i = 0; i < list->anzahl; i++)
            list->index[i]->tag = expected->index[i]->tag = random() % 2;
        StatusRecorder status;
        list->statusView = &status;
        ListChkDupl(list);
        std::vector<StatusCall> calls;
        unsigned long deleted;
        ReferenceChkDupl(expected, calls, deleted);
        EXPECT_EQ(Cards(list), Cards(expected));
        EXPECT_EQ(Tags(list), Tags(expected));
        // Exact comparison of the floats is fine, because both sides carry whole numbers or the
        // same division by 11.
        EXPECT_EQ(status.calls, calls);
        EXPECT_EQ(notices.texts().back(),
                  "Delete Equal-Entry\n\t" + std::to_string(deleted) + " deleted");
        EXPECT_TRUE(Consistent(list));
        ListDelAll(list);
        ListDelAll(expected);
    }
}

// The search of the command line runs on threads: the same hits, treffer
// and progress calls as card-by-card calls, and the hits of the plain
// matcher.
TEST(Search, SearchOfAllCardsMatchesTheCardByCardRun)
{
    std::mt19937 random(2024);
    const std::vector<std::string> cards = RandomCards(random, 40000);
    ListHead* list = MakeLongList(cards);
    struct Run
    {
        // Hits are compared by entry and by pointer, so the threaded search must hand out the very
        // text of the card and not an equal copy.
        std::vector<std::pair<uint32, const char*>> hits;
        uint32 treffer;
        std::vector<StatusCall> calls;
    };
    auto hit = [](void* data, uint32 i, char* text) {
        auto* run = static_cast<Run*>(data);
        run->hits.emplace_back(i, text);
        // False at the thousandth hit ends the search. The card-by-card loop below breaks at the
        // same hit.
        return run->hits.size() != 1000; // the hit callback can stop the run
    };
    for (const char* threads : kThreadSettings) {
        ThreadsSetting setting(threads);
        for (const char* pattern : {"*walnut*", "*wal?ut*", "*alnut", "a*", "*b*a*", "*WALNUT*"}) {
            for (bool lower : {false, true}) {
                for (bool stop : {false, true}) {
                    StatusRecorder status;
                    list->statusView = &status;
                    Run expected;
                    list->treffer = 0;
                    for (uint32 i = 0; i < list->anzahl; i++) {
                        if (char* text = ZeigeWildSrch(list, i, pattern, lower)) {
                            expected.hits.emplace_back(i, text);
                            // The expected run is itself checked against the plain matcher, so
                            // both searches can't be wrong in the same way unnoticed.
                            EXPECT_EQ(WildMatch(lower ? Folded(text).c_str() : text, pattern),
                                      true);
                            // Leaving here means no progress call for later cards. Threads may
                            // have searched further by then, but neither treffer nor the calls may
                            // show it.
                            if (stop && expected.hits.size() == 1000)
                                break;
                        }
                    }
                    expected.treffer = list->treffer;
                    expected.calls = status.calls;

                    status.calls.clear();
                    Run got;
                    list->treffer = 0;
                    // The plus turns the first lambda into a function pointer, which gives the two
                    // branches, otherwise of different lambda types, a common type.
                    ZeigeWildSrchAll(list, pattern, lower, stop ? +hit : [](void* data, uint32 i,
                                                                            char* text) {
                        static_cast<Run*>(data)->hits.emplace_back(i, text);
                        return true;
                    }, &got);
                    EXPECT_EQ(got.hits, expected.hits) << threads << " " << pattern << lower;
                    EXPECT_EQ(list->treffer, expected.treffer);
                    EXPECT_EQ(status.calls, expected.calls) << threads << " " << pattern;
                    // The recorder ends with this pass, so the list must not keep pointing to it.
                    // The search further down then runs with no status view at all.
                    list->statusView = nullptr;
                }
            }
        }
        size_t plain = 0;
        for (const std::string& card : cards)
            plain += WildMatch(card.c_str(), "*walnut*");
        Run all;
        list->treffer = 0;
        ZeigeWildSrchAll(
            list, "*walnut*", false,
            [](void* data, uint32 i, char* text) {
                static_cast<Run*>(data)->hits.emplace_back(i, text);
                return true;
            },
            &all);
        EXPECT_EQ(all.hits.size(), plain);
        // Makes sure there are enough hits for the stop at 1000 to be reached with this pattern.
        EXPECT_GT(plain, 1000u);
    }
    ListDelAll(list);

    ListHead* empty = ListCreate();
    bool called = false;
    ZeigeWildSrchAll(
        empty, "*", false,
        [](void* data, uint32, char*) {
            *static_cast<bool*>(data) = true;
            return true;
        },
        &called);
    EXPECT_FALSE(called);
    ListDelAll(empty);
}

// Tagging on threads tags what the plain matcher finds, adds to the tags
// there are, and reports every card in order, as a walk of the chain does;
// a stale index is not taken for the chain.
TEST(Search, TaggingOnThreadsMatchesThePlainMatcher)
{
    std::mt19937 random(77);
    const std::vector<std::string> cards = RandomCards(random, 40000);
    for (const char* threads : kThreadSettings) {
        ThreadsSetting setting(threads);
        for (bool stale : {false, true}) {
            for (uint8 casesense : {0, 1}) {
                ListHead* list = MakeLongList(cards);
                std::vector<int> before;
                // About one card in five is tagged beforehand, so a run that replaced the tags
                // instead of adding to them would be noticed.
                for (Knot* node = list->first; node != nullptr; node = node->next)
                    before.push_back(node->tag = random() % 5 == 0);
                list->casesense = casesense;
                StatusRecorder status(list);
                list->statusView = &status;
                StaleIndex* staleIndex = stale ? new StaleIndex(list) : nullptr;
                // No card holds this mixed spelling. Without folding the tags must therefore stay
                // as they were; with folding the lowered pattern finds every "walnut".
                ASSERT_EQ(DoWithTagger(list, kTagWildcard, "*WALnut*"), 1);
                std::vector<int> expected = before;
                for (size_t i = 0; i < cards.size(); i++) {
                    const std::string text = casesense ? Folded(cards[i]) : cards[i];
                    if (WildMatch(text.c_str(), casesense ? "*walnut*" : "*WALnut*"))
                        expected[i] = 1;
                }
                EXPECT_EQ(Tags(list), expected) << threads << " " << stale << casesense;
                if (stale) {
                    // The foreign card holds "walnut" and would be tagged if the run followed the
                    // index.
                    EXPECT_EQ(staleIndex->other->first->tag, 0);
                }
                ASSERT_EQ(status.calls.size(), cards.size() + 2);
                EXPECT_EQ(status.calls.front(), (StatusCall{'S', 0, 0}));
                EXPECT_EQ(status.calls.back(), (StatusCall{'H', 0, 0}));
                // The calls must come in list order whichever thread did the matching. Card
                // numbers up to 40000 are exact in a float.
                for (size_t i = 0; i < cards.size(); i++)
                    ASSERT_EQ(status.calls[i + 1], (StatusCall{'U', static_cast<float>(i),
                                                               static_cast<float>(cards.size())}));
                EXPECT_EQ(status.progressSeen, std::vector<int>(cards.size(), 1));
                EXPECT_EQ(list->progress, 0);
                // This frees the node that entry 2 may still point to, so the index is rebuilt
                // before the list is deleted.
                delete staleIndex;
                list->statusView = nullptr;
                ListBuildIndex(list);
                ListDelAll(list);
            }
        }
    }
}

TEST(Search, FieldCountOnThreadsMatchesTheChain)
{
    std::mt19937 random(5);
    std::vector<std::string> cards = RandomCards(random, 40000);
    // Random cards have at most six field ends, so nine is the most in the list and sits on this
    // card alone. A part of the list left out by a thread would show.
    cards[31234] = std::string(9, '\x02'); // the most, far from the start
    for (const char* threads : kThreadSettings) {
        ThreadsSetting setting(threads);
        ListHead* list = MakeLongList(cards);
        EXPECT_EQ(CountFelder(list), 9) << threads;
        // The outlier is taken out only while the second list is built and then put back, because
        // the next thread setting uses the same cards.
        cards[31234] = "a\x02";
        ListHead* fewer = MakeLongList(cards);
        cards[31234] = std::string(9, '\x02');
        int32 most = 0;
        for (const std::string& card : Cards(fewer))
            most =
                std::max<int32>(most, static_cast<int32>(std::count(card.begin(), card.end(), 2)));
        EXPECT_EQ(CountFelder(fewer), most);
        {
            StaleIndex stale(fewer); // its card has ten field ends
            // Following the stale entry would give 10.
            EXPECT_EQ(CountFelder(fewer), most) << threads;
        }
        EXPECT_EQ(fewer->progress, 0);
        ListBuildIndex(fewer);
        ListDelAll(fewer);
        ListDelAll(list);
    }
}

// Removal of copies in long lists on threads against keeping the first of
// equal texts: the survivors with their tags, the progress calls (each first
// card, the count after its copies went) and the count in the notice.
TEST(Search, DuplicateRemovalOnThreadsKeepsTheFirstOfEqualCards)
{
    NoticeRecorder notices;
    std::mt19937 random(31);
    const std::vector<std::string> cards = RandomCards(random, 60000);
    // The number of times each text occurs tells below how many cards leave along with its first
    // one.
    std::unordered_map<std::string, size_t> copies;
    for (const std::string& card : cards)
        copies[card]++;
    for (const char* threads : kThreadSettings) {
        ThreadsSetting setting(threads);
        ListHead* list = MakeLongList(cards);
        std::vector<int> tags;
        for (Knot* node = list->first; node != nullptr; node = node->next)
            tags.push_back(node->tag = random() % 2);
        StatusRecorder status;
        list->statusView = &status;
        ASSERT_TRUE(ListChkDupl(list));

        std::vector<std::string> survivors;
        std::vector<int> survivorTags;
        std::vector<StatusCall> calls = {
            {'U', static_cast<float>(cards.size()) / 11.0f, static_cast<float>(cards.size())}};
        std::unordered_set<std::string> seen;
        size_t left = cards.size();
        for (size_t i = 0; i < cards.size(); i++) {
            // A text seen before is a copy and makes neither a survivor nor a progress call.
            if (!seen.insert(cards[i]).second)
                continue;
            survivors.push_back(cards[i]);
            survivorTags.push_back(tags[i]);
            // All later copies are taken off at the first card: for x, y, x the count falls from 3
            // to 2 at x and stays 2 at y.
            left -= copies[cards[i]] - 1;
            calls.push_back({'U', static_cast<float>(survivors.size()), static_cast<float>(left)});
        }
        EXPECT_EQ(Cards(list), survivors) << threads;
        EXPECT_EQ(Tags(list), survivorTags);
        EXPECT_EQ(status.calls, calls);
        EXPECT_TRUE(Consistent(list));
        EXPECT_EQ(notices.texts().back(), "Delete Equal-Entry\n\t" +
                                              std::to_string(cards.size() - survivors.size()) +
                                              " deleted");
        list->statusView = nullptr;
        ListDelAll(list);
    }
}

// Cards whose hashes agree where the table looks first are taken for copies
// only once their texts are compared: these two texts share the high half
// of their hash and its lowest bits, so they meet in the table of a short
// list. And with a stale index the chain is what is searched.
TEST(Search, DuplicateRemovalComparesTextsAndWalksTheChain)
{
    NoticeRecorder notices;
    for (const char* threads : kThreadSettings) {
        ThreadsSetting setting(threads);
        // The two long texts alternate with their own copies, so each lookup may meet the other
        // text first. Taking equal hash bits for equal texts would lose a card, and missing a copy
        // would leave one too many.
        ListHead* list = MakeList(
            {"card 193672\x02", "x", "card 261542\x02", "card 193672\x02", "card 261542\x02", "x"});
        ASSERT_TRUE(ListChkDupl(list));
        EXPECT_EQ(Cards(list),
                  (std::vector<std::string>{"card 193672\x02", "x", "card 261542\x02"}))
            << threads;
        EXPECT_TRUE(Consistent(list));
        ListDelAll(list);

        list = MakeList({"a", "b", "c", "a", "walnut\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02"});
        {
            // Entry 2 now hides "c" and shows the text of the last card. Along the index "c" would
            // be missed and the last card taken for a copy; along the chain only the second "a"
            // goes.
            StaleIndex stale(list); // stands for a copy of the last card
            ASSERT_TRUE(ListChkDupl(list));
        }
        EXPECT_EQ(Cards(list),
                  (std::vector<std::string>{"a", "b", "c",
                                            "walnut\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02"}));
        // The removal must also have replaced the stale index, as the foreign node is freed by
        // now.
        EXPECT_TRUE(Consistent(list));
        EXPECT_EQ(notices.texts().back(), "Delete Equal-Entry\n\t1 deleted");
        ListDelAll(list);
    }
}
