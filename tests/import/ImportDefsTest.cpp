/*
 * Checks the conversions between delimiter bytes and the texts a user types or sees, and the
 * presets behind the import types. StrToUint8 turns a text into a byte and leans on hex2int for
 * hex forms, while SetParasToControl goes the other way, so one test sends the 256 byte values
 * through both. The preset table is compared entry by entry, together with the texts its bytes
 * produce. The calls take plain values, so the tests need no window, file or set-up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "import/ImportDefs.h"

TEST(StrToUint8, NamesHexFormsAndSingleBytes)
{
    const struct
    {
        const char* text;
        int value;
    } cases[] = {
        {"", 13},
        {",", 44},
        {"a", 65},
        {"lf", 10},
        {"LF", 10},
        {"tab", 9},
        {"TAB", 9},
        {"RS", 8},
        {"cr", 13},
        {"FF", 12},
        {"vt", 11},
        {"nyl", 0},
        {"NULL", 0},
        {"bell", 7},
        {"x3B", 59},
        {"X0A", 10},
        {"#0A", 10},
        {"x0A", 10},
        {"xa1", 161},
        {"xFF", 255},
        {"x3E", 62},
        {"ABC", 171},
        {"0A", 13},
        {"ZZ", 13},
        {"x01", 1},
        {"\"", 34},
        {" ", 32},
        {"x00", 0},
        // only the first five characters count: "TABLEAU" is read as "TABLE"
        {"TABLEAU", hex2int("TABLE")},
    };
    // There is no error result: "0A" and "ZZ" give 13, just as the empty text does. "0A" shows
    // that two hex digits need a prefix here, although hex2int alone reads them as 10.
    for (const auto& c : cases)
        EXPECT_EQ(StrToUint8(c.text), c.value) << "text '" << c.text << "'";
}

TEST(StrToUint8, UpperCasesBeforeReading)
{
    // a single letter is taken after the upper-case conversion
    EXPECT_EQ(StrToUint8("q"), 'Q');
    // hex digits count only in upper case, which the conversion provides
    EXPECT_EQ(StrToUint8("xab"), 0xAB);
    // Called directly, hex2int gets no upper-casing, and "a" and "b" count as 0.
    EXPECT_EQ(hex2int("xab"), 0);
}

TEST(Hex2Int, DigitsAndPrefixes)
{
    EXPECT_EQ(hex2int("x0A"), 10);
    EXPECT_EQ(hex2int("X0A"), 10);
    EXPECT_EQ(hex2int("#0A"), 10);
    EXPECT_EQ(hex2int("0A"), 10);
    EXPECT_EQ(hex2int("x3E"), 62);
    // Two digits are read after an optional prefix: A and B give 10 * 16 + 11 = 171, and the C is
    // left out.
    EXPECT_EQ(hex2int("ABC"), 171);
    // A character that is no hex digit counts as 0, so this is 0 * 16 + 7.
    EXPECT_EQ(hex2int("G7"), 7);
    // a text that ends early reads no further than its end
    EXPECT_EQ(hex2int("x"), 0);
    // The only digit takes the high place and the missing one counts as 0: 10 * 16 + 0 = 160.
    EXPECT_EQ(hex2int("xA"), 160);
    EXPECT_EQ(hex2int(""), 0);
}

// The last argument picks the source. With true the byte is shown and the text may be null; with
// false the text is used, cut to four characters.
TEST(SetParasToControl, ShowsBytesAndCutsTexts)
{
    EXPECT_STREQ(SetParasToControl(nullptr, 59, true), ";");
    EXPECT_STREQ(SetParasToControl(nullptr, 255, true), "xFF");
    EXPECT_STREQ(SetParasToControl(nullptr, 10, true), "x0A");
    // 0x7F lies just past "~", the last character shown as itself; a space is the first.
    EXPECT_STREQ(SetParasToControl(nullptr, 0x7F, true), "x7F");
    EXPECT_STREQ(SetParasToControl(nullptr, ' ', true), " ");
    EXPECT_STREQ(SetParasToControl(nullptr, '~', true), "~");
    EXPECT_STREQ(SetParasToControl("x0A23", 0, false), "x0A2");
    EXPECT_STREQ(SetParasToControl("LF", 0, false), "LF");
    // every shown byte reads back as itself, but lower-case letters, which
    // the reading turns into capitals
    for (int value = 0; value < 256; value++) {
        std::string shown = SetParasToControl(nullptr, uint8(value), true);
        // For example 113 is shown as "q" and reads back as 81, "Q".
        int expected = (value >= 'a' && value <= 'z') ? value - 'a' + 'A' : value;
        EXPECT_EQ(StrToUint8(shown.c_str()), expected) << "byte " << value;
    }
}

TEST(ImportPresets, TheFiveTypes)
{
    const struct
    {
        int number;
        const char* menu;
        const char* shown;
        int cardEnd, fieldEnd, filter;
        bool enabled;
        const char* texts[3];
    } expected[] = {
        {1, "Dravo +F", "Dravo+F   !", 1, 2, 255, true, {"x01", "x02", "xFF"}},
        {2, "Delimited", "Delimited !", 10, 44, 34, true, {"x0A", ",", "\""}},
        {3, "d-Base", "DBase II  !", 10, 59, 81, false, {"x0A", ";", "Q"}},
        {4, "Text (0a)", "Text (0A) !", 10, 59, 82, true, {"x0A", ";", "R"}},
        {5, "Manual", "Manual Set!", 10, 124, 65, true, {"x0A", "|", "A"}},
    };
    ASSERT_EQ(kImportPresetCount, 5);
    for (const auto& e : expected) {
        const ImportPreset* preset = FindImportPreset(e.number);
        // The lines below read through the pointer, so the test has to stop here on null.
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(preset->number, e.number);
        EXPECT_STREQ(preset->menuEntry, e.menu);
        EXPECT_STREQ(preset->shownText, e.shown);
        EXPECT_EQ(preset->cardEnd, e.cardEnd);
        EXPECT_EQ(preset->fieldEnd, e.fieldEnd);
        EXPECT_EQ(preset->filter, e.filter);
        EXPECT_EQ(preset->fieldsEnabled, e.enabled);
        // the field texts the page sets come from the bytes
        EXPECT_STREQ(SetParasToControl(nullptr, preset->cardEnd, true), e.texts[0]);
        EXPECT_STREQ(SetParasToControl(nullptr, preset->fieldEnd, true), e.texts[1]);
        EXPECT_STREQ(SetParasToControl(nullptr, preset->filter, true), e.texts[2]);
    }
    EXPECT_EQ(FindImportPreset(0), nullptr);
    // The page's pop-up has types 6 and 7 too, but they have no preset, so a caller must expect
    // null for them.
    EXPECT_EQ(FindImportPreset(6), nullptr);
}

TEST(DelimiterInfoText, ShowsTextsAndBytes)
{
    const char* texts[3] = {"x0A", "tab", "R"};
    // The info text only prints what it is given. The bytes are worked out here, so "tab" appears
    // beside 9.
    const uint8 values[3] = {StrToUint8(texts[0]), StrToUint8(texts[1]), StrToUint8(texts[2])};
    char text[200];
    DelimiterInfoText(texts, values, text, sizeof(text));
    EXPECT_STREQ(text, " [CardEnd: <x0A>=10 ]  [FieldEnd: <tab>=9 ]  [Filtern : <R>=82 ]");
}
