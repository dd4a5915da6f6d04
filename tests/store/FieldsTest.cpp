/*
 * Checks how the fields of a card are counted and read. CountFelder finds the largest number of
 * field ends, bytes of value 2, in one card of a list; with that number in AnzCells,
 * GetFieldFromIndex returns a field by card and field number, and FieldCursor returns the fields
 * of one card in turn. Fixed tables cover blanks, numbers out of range and over-long fields, while
 * random cards compare the count with a plain one and the cursor with the single read.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

#include "store/Fields.h"
#include "tests/store/StoreTestUtil.h"

using namespace storetest;

namespace {

// AnzCells has to be set before a field is read: it is the bound from which a field number gives a
// no ID text instead of a blank.
ListHead* Counted(const std::vector<std::string>& cards)
{
    ListHead* list = MakeList(cards);
    list->AnzCells = CountFelder(list);
    return list;
}

} // namespace

TEST(Fields, FieldsByNumber)
{
    ListHead* list = Counted({"a\x02"
                              "b\x02",
                              "c\x02",
                              "a\x02\x02"
                              "b\x02",
                              "a\x02"
                              "b"});
    EXPECT_EQ(list->AnzCells, 3);
    // Text behind the last field end is no field: card 3 is a, 2, b, and its field 1 reads as a
    // blank, just like the empty field 1 of card 2.
    struct Case
    {
        uint32 card, id;
        const char* field;
    } cases[] = {
        {0, 0, "a"}, {0, 1, "b"},         {0, 2, " "},         {1, 0, "c"},
        {1, 1, " "}, {2, 1, " "},         {2, 2, "b"},         {3, 0, "a"},
        {3, 1, " "}, {0, 3, "<no ID3$>"}, {1, 7, "<no ID7$>"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetFieldFromIndex(list, c.card, c.id), c.field) << c.card << "/" << c.id;
    ListDelAll(list);

    ListHead* two = Counted({"a\x02"
                             "b\x02",
                             "c\x02"});
    EXPECT_EQ(two->AnzCells, 2);
    EXPECT_STREQ(GetFieldFromIndex(two, 1, 1), " ");
    EXPECT_STREQ(GetFieldFromIndex(two, 1, 2), "<no ID2$>");
    ListDelAll(two);
}

// The count reads many bytes at a time: separators at every place of a
// block and tails of every length against a plain count.
TEST(Fields, FieldCountIsTheMostSeparatorsOfAnyCard)
{
    std::mt19937 random(77);
    for (int round = 0; round < 300; round++) {
        std::vector<std::string> cards;
        long most = 0;
        for (int n = 1 + static_cast<int>(random() % 5); n > 0; n--) {
            std::string card(random() % 90, 'x');
            // The filler bytes 0x80 to 0x82 lie close to the separator in their bits: 0x82 is 2
            // with the top bit set, so a comparison that lost that bit would count too many.
            for (char& c : card)
                c = random() % 3 == 0 ? '\x02' : static_cast<char>(0x80 + random() % 3);
            most = std::max(most, static_cast<long>(std::count(card.begin(), card.end(), '\x02')));
            cards.push_back(card);
        }
        // Rounds 0, 100 and 200 add runs of 4100, 4101 and 4102 separators.
        if (round % 100 == 0) {
            // past 255 blocks of separators: the byte counters are summed in time
            cards.push_back(std::string(4100 + round / 100, '\x02') + "x");
            most = std::max(most, 4100L + round / 100);
        }
        ListHead* list = Counted(cards);
        ASSERT_EQ(list->AnzCells, most);
        ListDelAll(list);
    }
}

TEST(Fields, LongFieldsAreCutTo180Bytes)
{
    DiagCapture diag;
    std::string field(200, 'f');
    // Index 179 is the 180th byte, the last one kept, so a cut one byte too early would lose the
    // L.
    field[179] = 'L';
    ListHead* list = Counted({"x\x02" + field + "\x02"});
    std::string got = GetFieldFromIndex(list, 0, 1);
    EXPECT_EQ(got, field.substr(0, 180));
    EXPECT_EQ(diag.text(), "Fieldsize: '180' cutted to 180!\n##### '1' '" + got + "'\n");
    std::string exact(180, 'e');
    ListHead* fits = Counted({exact + "\x02"});
    EXPECT_EQ(GetFieldFromIndex(fits, 0, 0), exact);
    ListDelAll(list);
    ListDelAll(fits);
}

TEST(Fields, EmptyListHasNoFields)
{
    DiagCapture diag;
    ListHead* list = ListCreate();
    EXPECT_EQ(CountFelder(list), 0);
    EXPECT_EQ(diag.text(), "CF:Empty!\n");
    EXPECT_STREQ(GetFieldFromIndex(list, 0, 0), "<no ID0$>");
    // The field number is checked before the card number: card 5 does not exist either, yet the
    // answer is the no ID text and not a blank.
    EXPECT_STREQ(GetFieldFromIndex(list, 5, 12), "<no ID12$>");
    EXPECT_EQ(list->progress, 0);
    ListDelAll(list);
}

TEST(Fields, CardNumberOutOfRangeGivesABlank)
{
    DiagCapture diag;
    ListHead* list = Counted({"a\x02"});
    EXPECT_STREQ(GetFieldFromIndex(list, 1, 0), " ");
    EXPECT_NE(diag.text().find("out of index"), std::string::npos);
    ListDelAll(list);
}

TEST(Fields, TheCursorReadsWhatTheOneFieldReadGives)
{
    // Random cards of empty, short and over-long fields, with and without an
    // end after the last; one field number past AnzCells and one card past
    // the list too.
    std::mt19937 random(11);
    std::vector<std::string> cards;
    for (int c = 0; c < 300; c++) {
        std::string card;
        int fields = int(random() % 8);
        for (int f = 0; f < fields; f++) {
            int kind = int(random() % 6);
            // One kind in six is empty and one has 170 to 199 bytes, on both sides of the limit of
            // 180; the others have up to 11.
            size_t length = kind == 0 ? 0 : kind == 5 ? 170 + random() % 30 : random() % 12;
            for (size_t i = 0; i < length; i++)
                card += char('a' + random() % 26);
            if (f + 1 < fields || random() % 3 != 0)
                card += '\x02';
        }
        cards.push_back(card);
    }
    ListHead* list = Counted(cards);
    DiagCapture diag;
    for (uint32 card = 0; card <= list->anzahl; card++) {
        FieldCursor cursor(list, card);
        for (uint32 id = 0; id <= uint32(list->AnzCells); id++) {
            char out[kMaxFieldLength + 1];
            // Next takes no field number. Each call moves on by one field, so the numbers have to
            // be asked for in order from 0.
            size_t length = cursor.Next(out);
            std::string expected = GetFieldFromIndex(list, card, id);
            ASSERT_EQ(std::string(out, length), expected) << "card " << card << " id " << id;
            ASSERT_EQ(out[length], '\0');
        }
    }
    ListDelAll(list);
}
