/*
 * Checks that a list keeps its chain of entries, its index, its count and its modified flag in
 * step while cards are appended, replaced and removed, and covers list names, lower-casing and the
 * dump as well. Cards come in as text or as a Telefon made with new, which the list owns from then
 * on. The plain calls leave a list ready for use, while the WhileLoading ones only chain cards up,
 * so ListBuildIndexAfterLoading has to follow them.
 */
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

#include "store/ListOps.h"
#include "store/ListStorage.h"
#include "store/Search.h"
#include "tests/store/StoreTestUtil.h"

using namespace storetest;

TEST(ListOps, NewListIsEmptyUnnamedAndModified)
{
    ListHead* list = ListCreate();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->first, nullptr);
    EXPECT_EQ(list->last, nullptr);
    EXPECT_EQ(list->index, nullptr);
    EXPECT_EQ(list->anzahl, 0u);
    EXPECT_EQ(list->treffer, 0u);
    EXPECT_EQ(list->AnzCells, 0);
    EXPECT_EQ(list->casesense, 0);
    EXPECT_EQ(list->ismodify, 1);
    EXPECT_EQ(list->progress, 0);
    EXPECT_STREQ(list->DFName, "unnamed");
    EXPECT_EQ(list->statusView, nullptr);

    ASSERT_EQ(InitNewList(list, "NoName"), 1);
    EXPECT_EQ(Cards(list), std::vector<std::string>{"New List\x02"});
    EXPECT_EQ(list->AnzCells, 1);
    EXPECT_EQ(list->ismodify, 0);
    EXPECT_STREQ(list->DFName, "NoName");
    EXPECT_TRUE(Consistent(list));
    ListDelAll(list);
}

TEST(ListOps, ListNamesMustBePlainFileNames)
{
    // 51 characters is the longest name that passes; the case with one more must be refused.
    const std::string longest(51, 'n');
    // Dots are refused only as whole names, so "..x" passes while "." and ".." do not; a slash is
    // refused wherever it stands.
    struct Case
    {
        std::string name;
        bool plain;
    } cases[] = {
        {"Adressen", true}, {longest, true},        {"a b.dv", true}, {"..x", true},
        {"", false},        {".", false},           {"..", false},    {"a/b", false},
        {"/abs", false},    {longest + "n", false}, {"../up", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainListName(c.name.c_str()), c.plain) << "'" << c.name << "'";
    // The length takes in the zero byte. Read as a C string the name would end after "ab" and look
    // plain.
    EXPECT_FALSE(IsPlainListName("ab\0cd", 5));
    EXPECT_FALSE(IsPlainListName(nullptr));

    NoticeRecorder notices;
    ListHead* list = ListCreate();
    EXPECT_EQ(InitNewList(list, "../escape"), 0);
    EXPECT_EQ(list->anzahl, 0u);
    EXPECT_STREQ(list->DFName, "unnamed");
    ASSERT_EQ(notices.texts().size(), 1u);
    EXPECT_NE(notices.texts()[0].find("../escape"), std::string::npos);
    ListDelAll(list);
}

TEST(ListOps, AppendKeepsOrderAndIndex)
{
    ListHead* list = ListCreate();
    list->ismodify = 0;
    // The empty text must become a card as well, giving four, and what follows the \x02 in the
    // last one must be kept.
    const std::vector<std::string> texts = {"zebra\x02", "apple\x02", "", "mango\x02rest"};
    for (const std::string& text : texts)
        ASSERT_EQ(ListInputC(list, text.c_str()), 1);
    EXPECT_EQ(Cards(list), texts);
    EXPECT_EQ(list->anzahl, texts.size());
    EXPECT_EQ(list->ismodify, 1);
    EXPECT_TRUE(Consistent(list));
    EXPECT_EQ(Tags(list), std::vector<int>(texts.size(), 0));

    // A card made elsewhere is owned by the list once appended.
    Telefon* card = new Telefon("outside\x02");
    ASSERT_EQ(ListAppend(list, card), 1);
    EXPECT_EQ(list->last->card, card);
    EXPECT_TRUE(Consistent(list));
    ListDelAll(list);
}

TEST(ListOps, WhileLoadingLeavesIndexAndModifiedAlone)
{
    ListHead* list = ListCreate();
    list->ismodify = 0;
    ASSERT_EQ(ListInputWhileLoading(list, "a\x02"), 1);
    ASSERT_EQ(ListAppendWhileLoading(list, new Telefon("b\x02")), 1);
    EXPECT_EQ(list->anzahl, 2u);
    EXPECT_EQ(list->index, nullptr);
    EXPECT_EQ(list->ismodify, 0);
    ASSERT_TRUE(ListBuildIndexAfterLoading(list));
    EXPECT_TRUE(Consistent(list));
    EXPECT_EQ(Cards(list), (std::vector<std::string>{"a\x02", "b\x02"}));
    ListDelAll(list);
}

// Every way a card comes into a list (its own copy, the import arena, made
// elsewhere with new) is let go right when the card is replaced, replaced
// again, removed or the list ends; the sanitizer build checks the frees.
TEST(ListOps, CardsOfEveryKindAreLetGo)
{
    ListHead* list = ListCreate();
    ListReserveWhileLoading(list, 2);
    ASSERT_EQ(ListInputWhileLoading(list, "arena\x02"), 1);
    ASSERT_EQ(ListAppendWhileLoading(list, new Telefon("made\x02")), 1);
    ASSERT_EQ(ListInputWhileLoading(list, "past the reserve\x02"), 1);
    ASSERT_TRUE(ListBuildIndexAfterLoading(list));
    ASSERT_EQ(ListInputC(list, "copy\x02"), 1);
    ASSERT_EQ(ListAppend(list, new Telefon("made too\x02")), 1);
    ListReserveWhileLoading(list, SIZE_MAX); // refused, nothing changes
    // Replaced twice, because the first call lets go of the card as it came in and the second of
    // one that a replacement made.
    for (uint32 i = 0; i < list->anzahl; i++) {
        ASSERT_EQ(ModifyIndexNr(list, i, "once\x02"), 1);
        ASSERT_EQ(ModifyIndexNr(list, i, ("twice " + std::to_string(i) + "\x02").c_str()), 1);
    }
    // Of the cards 0 to 4 number 1 goes, leaving 0, 2, 3 and 4. The card appended next is removed
    // unmodified, so one made with new is also freed as it came.
    ASSERT_EQ(ListRemoveIndex(list, 1), 1);
    ASSERT_EQ(ListAppend(list, new Telefon("kept as made\x02")), 1);
    ASSERT_EQ(ListRemove(list, list->last), 1);
    EXPECT_EQ(Cards(list), (std::vector<std::string>{"twice 0\x02", "twice 2\x02", "twice 3\x02",
                                                     "twice 4\x02"}));
    EXPECT_TRUE(Consistent(list));
    ListDelAll(list);
}

TEST(ListOps, RemovingRenumbersTheRest)
{
    struct Case
    {
        uint32 remove;
        std::vector<std::string> left;
    } cases[] = {
        {0, {"b", "c"}},
        {1, {"a", "c"}},
        {2, {"a", "b"}},
    };
    for (const Case& c : cases) {
        ListHead* list = MakeList({"a", "b", "c"});
        list->ismodify = 0;
        ASSERT_EQ(ListRemoveIndex(list, c.remove), 1);
        EXPECT_EQ(Cards(list), c.left) << c.remove;
        EXPECT_EQ(list->anzahl, 2u);
        EXPECT_EQ(list->ismodify, 1);
        EXPECT_TRUE(Consistent(list));
        EXPECT_STREQ(list->first->card->text, c.left.front().c_str());
        EXPECT_STREQ(list->last->card->text, c.left.back().c_str());
        ListDelAll(list);
    }
}

TEST(ListOps, RemovingTheOnlyCardEmptiesTheList)
{
    ListHead* list = MakeList({"only\x02"});
    ASSERT_EQ(ListRemove(list, list->first), 1);
    EXPECT_EQ(list->first, nullptr);
    EXPECT_EQ(list->last, nullptr);
    EXPECT_EQ(list->anzahl, 0u);
    // The index must not be left pointing at the removed card; an empty list has none, and
    // building one reports failure.
    EXPECT_EQ(list->index, nullptr);
    EXPECT_FALSE(ListBuildIndex(list));
    EXPECT_EQ(list->progress, 0);
    ListDelAll(list);
}

TEST(ListOps, BadRemovalsChangeNothing)
{
    DiagCapture diag;
    ListHead* list = MakeList({"a", "b"});
    list->ismodify = 1;
    EXPECT_EQ(ListRemove(list, nullptr), 0);
    EXPECT_EQ(list->ismodify, 0); // a failed removal clears it, as it always did
    // 2 is the first number past the end, and 0xffffffff the largest a uint32 holds: adding one to
    // it would wrap to 0.
    EXPECT_EQ(ListRemoveIndex(list, 2), 0);
    EXPECT_EQ(ListRemoveIndex(list, 0xffffffffu), 0);
    EXPECT_EQ(list->anzahl, 2u);
    EXPECT_TRUE(Consistent(list));
    EXPECT_NE(diag.text().find("ListRemoveIndex Err\n"), std::string::npos);
    ListDelAll(list);
}

TEST(ListOps, ToLowChangesOnlyAToZ)
{
    // @ and [ stand next to A and Z, and ` and { next to a and z, so a range off by one would
    // show. \xc3\x84 is one letter in UTF-8 and must keep both bytes.
    const std::string from = "AZaz@[`{\x02\x01 \xc3\x84 Walnut-9";
    Telefon card(from.c_str());
    card.ToLow();
    EXPECT_EQ(std::string(card.text), "azaz@[`{\x02\x01 \xc3\x84 walnut-9");
    // Called for what it might do to the text, not for its result: reading a field must leave the
    // card as it was.
    card.GetField(3);
    EXPECT_EQ(std::string(card.text), "azaz@[`{\x02\x01 \xc3\x84 walnut-9");
}

TEST(ListOps, ShowDumpsTagsAndTexts)
{
    DiagCapture diag;
    ListHead* list = ListCreate();
    ListShow(list);
    EXPECT_EQ(diag.text(), "LSw:Empty!\n");
    ListInputC(list, "a");
    ListInputC(list, "b");
    list->last->tag = 1;
    ListShow(list);
    // The capture piles up, so the line for the empty list still leads.
    EXPECT_EQ(diag.text(), "LSw:Empty!\n[0] a\n[1] b\n");
    ListDelAll(list);
}
