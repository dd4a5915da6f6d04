/*
 * Checks the dBase reader from header bytes to finished cards, on tables built by the dbf helpers
 * or patched by hand. An xBase object takes its header values when it is constructed, CheckDBF
 * then decides whether header, fields and file size agree, and Daten4DV turns a range of records
 * into cards on a list. SetNodeSettings stores the field names as cell captions of a data file.
 * Problem, Warning and CutRecords tell what went wrong or was lost. Later tests compare the fast
 * and threaded reading with a simple model and with a single thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "import/CellFields.h"
#include "import/xBase.h"
#include "platform/storage/Node.h"
#include "platform/support/StringUtil.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include "tests/import/DbfFixture.h"
#include "tests/store/StoreTestUtil.h"
#include "tests/support/NoticeRecorder.h"
#include "tests/support/TestEnv.h"

namespace {

// The folder is new for each test, so a table never meets a memo file left by another one with the
// same stem.
class XBaseTest : public testing::Test
{
  protected:
    void SetUp() override { fDir = testenv::MakeTempDir("dbf"); }

    // EXPECT_TRUE is used since ASSERT_TRUE cannot stand in a function that returns a value.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = fDir + "/" + name;
        EXPECT_TRUE(testenv::WriteFile(path, bytes));
        return path;
    }

    // Returns copies in list order, which lets a test compare both the content and the sequence of
    // cards in one step.
    std::vector<std::string> Cards(ListHead* list)
    {
        std::vector<std::string> cards;
        for (Knot* k = list->first; k != nullptr; k = k->next)
            cards.push_back(k->card->text);
        return cards;
    }

    testenv::NoticeRecorder fNotices;
    std::string fDir;
};

} // namespace

TEST_F(XBaseTest, ValidAtTheSizesItsHeaderGives)
{
    const std::string table = dbf::ThreeRecords();
    // The header is 32 bytes, two descriptors of 32 and a terminator, 97 in all. Three records of
    // 1 + 10 + 8 = 19 bytes and the end mark 0x1A make 97 + 57 + 1 = 155.
    ASSERT_EQ(table.size(), 155u);
    for (size_t size = 150; size <= 160; size++) {
        std::string bytes = table.substr(0, std::min(size, table.size()));
        // Sizes above 155 are filled with more 0x1A; below that the resize changes nothing, as the
        // string was cut already.
        bytes.resize(size, '\x1A');
        xBase reader(Write("t.dbf", bytes).c_str());
        EXPECT_EQ(reader.HeaderLength(), 97);
        EXPECT_EQ(reader.RecordLength(), 19);
        // 154 is a table without its end mark and 156 one with a byte to spare. At 153 the last
        // record is incomplete, and from 157 on the surplus is too large.
        EXPECT_EQ(reader.CheckDBF(), size >= 154 && size <= 156) << size;
    }
}

TEST_F(XBaseTest, InfoTextAndStructure)
{
    xBase reader(Write("t.dbf", dbf::ThreeRecords()).c_str());
    ASSERT_TRUE(reader.CheckDBF());
    EXPECT_STREQ(reader.InfoText(), "Version: 3 |Saetze: 3 |Felder: 2 ");
    EXPECT_EQ(reader.Version(), 3);
    EXPECT_EQ(reader.zaehleSaetze(), 3u);
    ASSERT_EQ(reader.FieldCount(), 2);
    EXPECT_EQ(reader.FieldLengths()[0], 10);
    EXPECT_EQ(reader.FieldLengths()[1], 8);
    EXPECT_STREQ(reader.FieldName(0), "NAME");
    EXPECT_STREQ(reader.FieldName(1), "TOWN");
    EXPECT_STREQ(reader.Problem(), "");

    // the version shows its low three bits
    std::string bytes = dbf::ThreeRecords();
    // 0x83 sets the memo bit above version 3; 0x83 & 7 is 3, so the text stays the same and the
    // table remains valid.
    bytes[0] = char(0x83);
    xBase memo(Write("m.dbf", bytes).c_str());
    // Called before CheckDBF on purpose: the text needs only what the constructor has read.
    EXPECT_STREQ(memo.InfoText(), "Version: 3 |Saetze: 3 |Felder: 2 ");
    EXPECT_TRUE(memo.CheckDBF());
}

TEST_F(XBaseTest, RecordsBecomeCardsWithPaddingAndDeletionFlag)
{
    xBase reader(Write("t.dbf", dbf::ThreeRecords()).c_str());
    ASSERT_TRUE(reader.CheckDBF());
    ListHead* list = ListCreate();
    // The range counts from 1 and includes both ends. The result is 1 for success and 0 for
    // failure.
    ASSERT_EQ(reader.Daten4DV(list, 1, reader.zaehleSaetze()), 1);
    EXPECT_EQ(Cards(list), (std::vector<std::string>{" Walnut    \x02Oslo    \x02",
                                                     "*Birch     \x02Lima    \x02",
                                                     " Cedar     \x02"
                                                     "Accra   \x02"}));
    ASSERT_NE(list->index, nullptr);
    // The index counts from 0, unlike the record range, so entry 2 is the third and last card.
    EXPECT_EQ(list->index[2], list->last);

    // a part of the table, and a range beyond its end
    ListHead* part = ListCreate();
    // An upper bound past the end is reduced to the last record, so 2 to 99 gives records 2 and 3
    // only.
    reader.Daten4DV(part, 2, 99);
    EXPECT_EQ(Cards(part).size(), 2u);
    EXPECT_EQ(Cards(part)[0][0], '*');
    ListDelAll(part);
    ListDelAll(list);

    // Without a list there is nowhere to put the cards; this has to end as a failure rather than a
    // crash.
    EXPECT_EQ(reader.Daten4DV(nullptr, 1, 3), 0);
}

TEST_F(XBaseTest, ATableReadOnlyInPartIsAFailure)
{
    // the file shrinks after it was checked: the last records cannot be read
    std::string path = Write("t.dbf", dbf::ThreeRecords());
    xBase reader(path.c_str());
    ASSERT_TRUE(reader.CheckDBF());
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // 155 - 20 leaves 135 bytes, which is the header of 97 and exactly two records. The reader
    // still believes in three, because it checked the file before.
    ASSERT_EQ(truncate(path.c_str(), st.st_size - 20), 0);
    ListHead* list = ListCreate();
    EXPECT_EQ(reader.Daten4DV(list, 1, reader.zaehleSaetze()), 0);
    // Cards read before the failure stay on the list, so a caller must look at the return value
    // and not at the count.
    EXPECT_EQ(list->anzahl, 2u);
    EXPECT_NE(std::string(reader.Problem()).find("record 3 cannot be read"), std::string::npos)
        << reader.Problem();
    ListDelAll(list);
}

TEST_F(XBaseTest, LongFieldsAndBytesACardCannotHold)
{
    std::vector<dbf::Field> f = {{"MEMO", 200}, {"BIN", 4}};
    std::string longText(200, 'x');
    // A distinct last byte shows that the field arrives in full and is not one byte short.
    longText[199] = 'y';
    // bytes that are and are not blanked, within a run read many at a time
    longText[5] = '\x01';
    longText[20] = '\x02';
    longText[33] = '\0';
    longText[34] = '\x03';
    // 0x03 and 0xFF stand right beside the blanked NUL and have to survive. They are the lowest
    // byte that is kept and the highest there is, which would catch a signed comparison.
    longText[35] = '\xff';
    std::string stored = longText;
    stored[5] = stored[20] = stored[33] = ' ';
    // The length is given because the next byte added is a NUL, which a card text cannot carry: it
    // would end the string there.
    std::string binary("a\x01\x02", 3);
    binary += '\0';
    xBase reader(Write("t.dbf", dbf::Table(f, {dbf::Record(' ', f, {longText, binary})})).c_str());
    ASSERT_TRUE(reader.CheckDBF());
    ListHead* list = ListCreate();
    reader.Daten4DV(list, 1, 1);
    ASSERT_EQ(list->anzahl, 1u);
    // all 200 bytes; NUL, card mark and separator inside a field become blanks
    EXPECT_EQ(std::string(list->first->card->text), " " + stored + "\x02" + "a   \x02");
    ListDelAll(list);
}

TEST_F(XBaseTest, RecordLongerThanACardIsCutThere)
{
    // Uncut, a card would need 1 + 25 x 256 = 6401 bytes, well above the 5119 a card can hold.
    std::vector<dbf::Field> f;
    std::vector<std::string> values;
    for (int i = 0; i < 25; i++) {
        f.push_back({"F" + std::to_string(i), 255});
        values.push_back(std::string(255, char('A' + i % 26)));
    }
    xBase reader(
        Write("t.dbf", dbf::Table(f, {dbf::Record(' ', f, values), dbf::Record(' ', f, {"short"})}))
            .c_str());
    ASSERT_TRUE(reader.CheckDBF());
    ListHead* list = ListCreate();
    reader.Daten4DV(list, 1, 2);
    ASSERT_EQ(list->anzahl, 2u);
    std::string first = list->first->card->text;
    // 19 whole fields end at 1 + 19 x 256 = 4865. That leaves 254 bytes: 253 of the twentieth
    // field and its separator, so even a cut card ends with 0x02.
    EXPECT_EQ(first.size(), 5119u);
    EXPECT_EQ(first.back(), '\x02');
    // 20 whole fields fit (1 + 20 x 256 = 5121 does not: 19 whole, then a cut one)
    EXPECT_EQ(std::count(first.begin(), first.end(), '\x02'), 20);
    EXPECT_EQ(std::string(list->last->card->text).substr(0, 7), " short ");
    // The second record counts as cut too. Its visible text is short, but its fields are padded
    // with blanks to 255 bytes each.
    EXPECT_EQ(reader.CutRecords(), 2u);
    ListDelAll(list);
}

TEST_F(XBaseTest, EmptyTable)
{
    xBase reader(Write("t.dbf", dbf::Table(dbf::TwoFields(), {})).c_str());
    EXPECT_TRUE(reader.CheckDBF());
    EXPECT_STREQ(reader.InfoText(), "Version: 3 |Saetze: 0 |Felder: 2 ");
    ListHead* list = ListCreate();
    // The range 1 to 0 is empty, which is success with no cards and not an error.
    EXPECT_EQ(reader.Daten4DV(list, 1, 0), 1);
    EXPECT_EQ(list->anzahl, 0u);
    ListDelAll(list);
}

// Each malformed table is refused with its reason; reading it anyway takes
// no record beyond what the file holds (the sanitizer build checks the bytes).
TEST_F(XBaseTest, MalformedTablesAreRefused)
{
    const std::string good = dbf::ThreeRecords();
    // Patches two bytes in a copy of the sound table. Offset 8 holds the header length and offset
    // 10 the record length.
    auto with16 = [&](size_t at, unsigned v) {
        std::string s = good;
        dbf::Put16(s, at, v);
        return s;
    };
    // The same for four bytes; offset 4 holds the record count.
    auto with32 = [&](size_t at, uint32_t v) {
        std::string s = good;
        dbf::Put32(s, at, v);
        return s;
    };
    // A descriptor keeps its field length at byte 16, so the two lengths lie at 32 + 16 = 48 and
    // 64 + 16 = 80. With 255 in both, a record would need 1 + 255 + 255 = 511 bytes.
    std::string hugeFields = good;
    hugeFields[48] = char(255);
    hugeFields[80] = char(255);
    std::string nameless = good;
    memset(&nameless[32], 'N', 11); // a name without its terminator is still bounded

    const struct
    {
        const char* what;
        std::string bytes;
        const char* problem;
        // The number of cards that come out when the failed check is ignored. It is the smaller of
        // the claimed count and the whole records in the file, and 0 when the header itself makes
        // no sense.
        size_t cardsAnyway;
    } cases[] = {
        {"empty file", "", "shorter than a dBase header", 0},
        {"short file", good.substr(0, 20), "shorter than a dBase header", 0},
        {"header length 0", with16(8, 0), "header length 0 is below 33", 0},
        {"header length 32", with16(8, 32), "header length 32 is below 33", 0},
        {"header beyond the file", with16(8, 4000), "lies beyond the file of 155 bytes", 0},
        {"header length 65535", with16(8, 65535), "lies beyond the file", 0},
        {"no room for a descriptor", with16(8, 60), "no room for a field descriptor", 0},
        {"record length 0", with16(10, 0), "record length is 0", 0},
        {"record length short of the fields", with16(10, 18),
         "record length 18 is smaller than 1 + the field lengths (19)", 0},
        {"field lengths beyond the record", hugeFields,
         "record length 19 is smaller than 1 + the field lengths (511)", 0},
        {"more records than the file holds", with32(4, 1000),
         "the header claims 1000 records, the file holds 3", 3},
        {"record count near 2^32", with32(4, 0xFFFFFFFFu),
         "the header claims 4294967295 records, the file holds 3", 3},
        {"truncated last record", good.substr(0, 153),
         "the last of 3 records is truncated (18 of 19 bytes)", 2},
        {"bytes after the table", good + std::string(40, 'z'), "does not fit", 3},
        {"fewer records than the file holds", with32(4, 1), "does not fit", 1},
        {"descriptor name without its end", nameless, "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xBase reader(Write("bad.dbf", c.bytes).c_str());
        bool valid = reader.CheckDBF();
        // An empty problem text marks the one case that is valid. The strstr below then matches
        // whatever the reader says, since an empty string is found in any text.
        EXPECT_EQ(valid, c.problem[0] == '\0');
        EXPECT_NE(strstr(reader.Problem(), c.problem), nullptr) << reader.Problem();
        // Called only to run it on damaged headers; the text itself does not matter here.
        reader.InfoText();
        ListHead* list = ListCreate();
        // Reading goes on after a refused check, so the bounds must hold inside Daten4DV itself
        // and cannot rely on the caller having stopped.
        reader.Daten4DV(list, 1, reader.zaehleSaetze());
        EXPECT_EQ(list->anzahl, c.cardsAnyway);
        ListDelAll(list);
        if (c.problem[0] == '\0') {
            // All eleven bytes of the name are used. Reading on to the next NUL would run into the
            // type byte that follows.
            EXPECT_STREQ(reader.FieldName(0), "NNNNNNNNNNN");
        }
    }
}

TEST_F(XBaseTest, FilesThatCannotBeOpened)
{
    // a FIFO would block a plain open until someone writes to it
    const std::string fifo = fDir + "/fifo.dbf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (std::string path : {fDir + "/missing.dbf", fDir, fifo}) {
        // For the FIFO the test is already that the constructor returns at all, as nobody ever
        // opens the other end for writing.
        xBase reader(path.c_str());
        EXPECT_FALSE(reader.CheckDBF());
        EXPECT_NE(strstr(reader.Problem(), "cannot open"), nullptr);
        // A reader without a file answers with zeros instead of undefined values, so it can be
        // asked without checking first.
        EXPECT_STREQ(reader.InfoText(), "Version: 0 |Saetze: 0 |Felder: 0 ");
        ListHead* list = ListCreate();
        EXPECT_EQ(reader.Daten4DV(list, 1, 10), 0);
        ListDelAll(list);
    }
}

TEST_F(XBaseTest, LayoutCarriesTheFieldNames)
{
    xBase reader(Write("t.dbf", dbf::ThreeRecords()).c_str());
    std::string data = Write("people", "\x01x\x02");
    ASSERT_TRUE(reader.SetNodeSettingsAt(data.c_str()));
    EXPECT_TRUE(fNotices.texts().empty());

    BNode node(data.c_str());
    const char* names[] = {"NAME", "TOWN"};
    for (int i = 0; i < 2; i++) {
        char attr[32];
        snprintf(attr, sizeof(attr), "dv_cell/ID%d", i);
        attr_info info;
        ASSERT_EQ(node.GetAttrInfo(attr, &info), B_OK);
        EXPECT_EQ(info.type, uint32(B_STRING_TYPE));
        EXPECT_EQ(info.size, 48);
        // Larger than the expected 48 bytes, so an attribute that is too long would show in the
        // returned length.
        uint8 raw[64];
        ASSERT_EQ(node.ReadAttr(attr, B_STRING_TYPE, 0, raw, sizeof(raw)), 48);
        // The 32 caption bytes are the name, a NUL, blanks up to byte 30 and a final NUL. "NAME"
        // is thus followed by one NUL, 26 blanks and another NUL. The 16 bytes after them are four
        // floats for the rectangle.
        std::string expect(names[i]);
        expect += '\0';
        expect.resize(31, ' ');
        expect += '\0';
        EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), 32), expect);
        fields cell;
        ASSERT_TRUE(ReadCellLayout(node, i, &cell));
        EXPECT_STREQ(cell.id, names[i]);
        EXPECT_EQ(cell.rect.left, 10);
        // Each cell lies 30 below the one before and is 22 high: cell 0 runs from 10 to 32, cell 1
        // from 40 to 62.
        EXPECT_EQ(cell.rect.top, 10 + 30 * i);
        EXPECT_EQ(cell.rect.right, 400);
        EXPECT_EQ(cell.rect.bottom, 32 + 30 * i);
    }
    attr_info info;
    // Two fields give cells 0 and 1 and nothing after them.
    EXPECT_NE(node.GetAttrInfo("dv_cell/ID2", &info), B_OK);
}

TEST_F(XBaseTest, DefaultCaptionKeepsTheEditorsLayout)
{
    xBase reader(Write("t.dbf", dbf::ThreeRecords()).c_str());
    std::string data = Write("people", "\x01x\x02");
    BNode node(data.c_str());
    fields old;
    BoundedCopy(old.id, "ID0:", sizeof(old.id));
    old.rect.Set(1, 2, 3, 4);
    ASSERT_TRUE(WriteCellLayout(node, 0, old));

    // False means that no layout was written. With the editor's caption in cell 0 the field names
    // are given up, and the notice says so.
    EXPECT_FALSE(reader.SetNodeSettingsAt(data.c_str()));
    EXPECT_EQ(fNotices.texts(),
              (std::vector<std::string>{"DBase->using old-presence settings..."}));
    fields now;
    ASSERT_TRUE(ReadCellLayout(node, 0, &now));
    EXPECT_STREQ(now.id, "ID0:");
    EXPECT_EQ(now.rect.bottom, 4);
    attr_info info;
    // The layout is kept as a whole: no cell is added for the second field, which would mix two
    // layouts.
    EXPECT_NE(node.GetAttrInfo("dv_cell/ID1", &info), B_OK);
}

TEST_F(XBaseTest, MissingDataFileLosesTheFieldNames)
{
    xBase reader(Write("t.dbf", dbf::ThreeRecords()).c_str());
    BoundedCopy(path2app, (fDir + "/").c_str(), sizeof(path2app));
    // There is no data file to carry the attributes, so the names have nowhere to go. The call
    // must say so instead of creating the file.
    EXPECT_FALSE(reader.SetNodeSettings("nowhere"));
    EXPECT_EQ(fNotices.texts(),
              (std::vector<std::string>{"\tlosing Fieldnames \n\tof this DBF-File !"}));

    // by name in the data folder
    mkdir((fDir + "/_DATA").c_str(), 0755);
    Write("_DATA/people", "\x01x\x02");
    // The bare name is completed to path2app, "_DATA/" and the name, which is why the global was
    // set with a trailing slash.
    EXPECT_TRUE(reader.SetNodeSettings("people"));
    BNode node((fDir + "/_DATA/people").c_str());
    fields cell;
    ASSERT_TRUE(ReadCellLayout(node, 1, &cell));
    EXPECT_STREQ(cell.id, "TOWN");
}

TEST(CellFields, RecordBytesRoundTrip)
{
    fields record;
    // A new record starts with a right edge left of its left edge, an empty rectangle, so an unset
    // cell differs from one at 0, 0.
    EXPECT_EQ(record.rect.left, 0);
    EXPECT_EQ(record.rect.right, -1);
    BoundedCopy(record.id, "Street", sizeof(record.id));
    record.rect.Set(10.5f, -3, 400, 32.25f);
    uint8 bytes[kFieldsSize];
    FieldsToBytes(record, bytes);
    // little-endian floats after the caption
    const uint8 left[4] = {0x00, 0x00, 0x28, 0x41}; // 10.5
    // The rectangle starts at byte 32 behind the caption. 10.5 is 0x41280000 as a float, stored
    // lowest byte first. The fixed order keeps the attribute readable on machines with another
    // byte order.
    EXPECT_EQ(memcmp(bytes + 32, left, 4), 0);
    fields back;
    FieldsFromBytes(bytes, sizeof(bytes), &back);
    EXPECT_STREQ(back.id, "Street");
    // Exact comparison is fine, as 10.5, -3, 400 and 32.25 all have an exact float form.
    EXPECT_EQ(back.rect.left, 10.5f);
    EXPECT_EQ(back.rect.top, -3);
    EXPECT_EQ(back.rect.right, 400);
    EXPECT_EQ(back.rect.bottom, 32.25f);

    // a short or unterminated record stays within its caption
    uint8 junk[20];
    memset(junk, 'q', sizeof(junk));
    fields partial;
    FieldsFromBytes(junk, sizeof(junk), &partial);
    // Only 20 bytes were given, all of them letters. The length shows that a NUL follows them
    // inside the caption, and the rectangle keeps its default because no bytes for it arrived.
    EXPECT_EQ(strlen(partial.id), 20u);
    EXPECT_EQ(partial.rect.right, -1);
}

namespace {

// Lowest byte first: Le(15, 4) is 0F 00 00 00. At most 8 bytes may be asked for, since a shift by
// 64 or more is undefined. Negative numbers are cast to the field's width by the caller.
std::string Le(uint64_t value, int bytes)
{
    std::string s(size_t(bytes), '\0');
    for (int i = 0; i < bytes; i++)
        s[size_t(i)] = char((value >> (8 * i)) & 0xFF);
    return s;
}

// The same bytes in reverse, so Be(9, 4) is 00 00 00 09.
std::string Be(uint64_t value, int bytes)
{
    std::string s = Le(value, bytes);
    return std::string(s.rbegin(), s.rend());
}

// Copies the bytes, because reading a double through an integer pointer would break the aliasing
// rules.
uint64_t Bits(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace

// Tables whose descriptors do not fill the header (Visual FoxPro's back-link)
// or are 48 bytes long (dBase 7) get their real fields, and binary numbers
// and times read as text.
TEST_F(XBaseTest, TablesOtherProgramsWrite)
{
    using dbf::Layout;
    using dbf::TypedField;
    const std::vector<TypedField> fox = {
        {"NAME", 'C', 10}, {"N", 'I', 4},   {"PRICE", 'Y', 8}, {"WHEN", 'T', 8},
        {"RATE", 'B', 8},  {"DAY", 'D', 8}, {"OK", 'L', 1},    {"_NullFlags", '0', 1, 0x05}};
    // 'Y' has four implied decimals, so 12345678 reads 1234.5678. 'T' is a day number and
    // milliseconds: 2451545 is 1 January 2000, and 3723000 ms are 1 h 2 min 3 s. All numbers are
    // stored lowest byte first.
    const std::string foxRecord = std::string(" Walnut    ") + Le(uint32_t(-42), 4) +
                                  Le(uint64_t(12345678), 8) + Le(2451545, 4) + Le(3723000, 4) +
                                  Le(Bits(-1.5), 8) + "20240229" + "T" + std::string(1, '\0');
    const std::vector<TypedField> level7 = {
        {"CUSTOMER_NAME_IS_LONG", 'C', 6}, {"ID", 'I', 4}, {"SEQ", '+', 4}, {"PRICE", 'O', 8}};
    // dBase 7 stores numbers highest byte first with the sign bit flipped, so that they sort as
    // bytes. 0x80000005 is therefore 5 and 0x7FFFFFFF is -1; the double 2.5 has its top bit
    // inverted in the same way.
    const std::string level7Record = std::string(" Birch ") + Be(0x80000005u, 4) +
                                     Be(0x7FFFFFFFu, 4) + Be(Bits(2.5) ^ (1ull << 63), 8);
    const struct
    {
        const char* what;
        std::string table;
        std::vector<std::string> names;
        std::string card;
    } cases[] = {
        {"Visual FoxPro",
         dbf::TypedTable(fox, {foxRecord}, 0x30, 0, Layout::kFoxPro),
         {"NAME", "N", "PRICE", "WHEN", "RATE", "DAY", "OK", "_NullFlags"},
         " Walnut    \x02-42\x02"
         "1234.5678\x02"
         "20000101 01:02:03\x02-1.5\x02"
         "20240229\x02T\x02"},
        {"dBase 7",
         dbf::TypedTable(level7, {level7Record}, 0x04, 0, Layout::kDBase7),
         {"CUSTOMER_NAME_IS_LONG", "ID", "SEQ", "PRICE"},
         " Birch \x02"
         "5\x02-1\x02"
         "2.5\x02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = Write("t.dbf", c.table);
        xBase reader(path.c_str());
        ASSERT_TRUE(reader.CheckDBF()) << reader.Problem();
        // FieldCount includes _NullFlags, so it is 8 for the first table, while the info text and
        // the card show 7 fields. Code that pairs fields with card columns has to allow for this.
        ASSERT_EQ(reader.FieldCount(), int32(c.names.size()));
        for (size_t i = 0; i < c.names.size(); i++)
            EXPECT_STREQ(reader.FieldName(int32(i)), c.names[i].c_str());
        // the null flags are the table's own, no field of the card
        EXPECT_EQ(std::string(reader.InfoText()),
                  "Version: " + std::to_string(c.table[0] & 7) + " |Saetze: 1 |Felder: " +
                      std::to_string(std::count(c.card.begin(), c.card.end(), '\x02')) + " ");
        ListHead* list = ListCreate();
        ASSERT_EQ(reader.Daten4DV(list, 1, reader.zaehleSaetze()), 1);
        EXPECT_EQ(Cards(list), std::vector<std::string>{c.card});
        ListDelAll(list);
    }
}

TEST_F(XBaseTest, TextFromTheCodePageOfTheLanguageDriver)
{
    const std::vector<dbf::TypedField> f = {{"TOWN", 'C', 8}};
    const struct
    {
        unsigned char driver;
        const char* stored;
        const char* card;
    } cases[] = {
        {0x03, "Z\xfcrich  ", " Z\xc3\xbcrich  \x02"}, // Windows 1252
        {0x57, "Z\xfcrich  ", " Z\xc3\xbcrich  \x02"}, // ANSI
        {0x02, "Z\x81rich  ", " Z\xc3\xbcrich  \x02"}, // code page 850
        {0x26, "\x8c\xae\xe1\xaa\xa2\xa0  ",           // code page 866
         " \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0  \x02"},
        {0x00, "Z\xfcrich  ", " Z\xfcrich  \x02"}, // no driver: the bytes stay
        {0xEE, "Z\xfcrich  ", " Z\xfcrich  \x02"}, // unknown driver
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.driver));
        // The driver byte is the only thing that tells how the text is encoded; the same stored
        // bytes give different cards under 0x57 and 0xEE.
        std::string table = dbf::TypedTable(f, {std::string(" ") + c.stored}, 0x03, c.driver);
        xBase reader(Write("t.dbf", table).c_str());
        ASSERT_TRUE(reader.CheckDBF());
        ListHead* list = ListCreate();
        ASSERT_EQ(reader.Daten4DV(list, 1, 1), 1);
        // Conversion can lengthen a field: "Zürich" with its two blanks is 8 bytes in the table
        // and 9 in the card. The padding blanks stay.
        EXPECT_EQ(Cards(list), std::vector<std::string>{c.card});
        ListDelAll(list);
    }
}

TEST_F(XBaseTest, MemoFieldsTakeTheirTextFromTheMemoFile)
{
    // dBase III: blocks of 512 bytes, text up to 0x1A
    const std::vector<dbf::TypedField> f = {{"NAME", 'C', 4}, {"NOTE", 'M', 10}};
    // Block 0 is the header, so block 1 starts at 512 and block 2 at 1024.
    std::string dbt(512, '\0');
    dbt += std::string("caf\xe9 au lait\r\nsecond line\x1a\x1a");
    dbt.resize(1024, '\0');
    dbt += std::string("with \x01 and \x02\x1a\x1a");
    // The numbers stand for a normal memo, one holding bytes a card cannot keep, no memo at all,
    // and a block beyond the end of the file. In the last case the card shows the number itself,
    // with its padding.
    const std::vector<std::string> records = {" Ann          1", " Bob          2",
                                              " Cid           ", " Dan         99"};
    std::string table = dbf::TypedTable(f, records, 0x83, 0x03);
    const std::vector<std::string> withMemo = {" Ann \x02"
                                               "caf\xc3\xa9 au lait\r\nsecond line\x02",
                                               " Bob \x02with   and  \x02", " Cid \x02\x02",
                                               " Dan \x02        99\x02"};

    std::string path = Write("notes.dbf", table);
    {
        xBase reader(path.c_str());
        ASSERT_TRUE(reader.CheckDBF());
        // A missing memo file does not make the table invalid; CheckDBF has just passed.
        EXPECT_FALSE(reader.HasMemoFile());
        ListHead* list = ListCreate();
        ASSERT_EQ(reader.Daten4DV(list, 1, 4), 1);
        // without the memo file the memo fields are empty, never block numbers
        EXPECT_EQ(Cards(list)[0], " Ann \x02\x02");
        EXPECT_NE(strstr(reader.Warning(), "'notes.dbt' or 'notes.fpt' is missing"), nullptr)
            << reader.Warning();
        ListDelAll(list);
    }
    // the extension in another case than the table's
    Write("notes.DbT", dbt);
    {
        xBase reader(path.c_str());
        ASSERT_TRUE(reader.CheckDBF());
        EXPECT_TRUE(reader.HasMemoFile());
        EXPECT_STREQ(reader.Warning(), "");
        ListHead* list = ListCreate();
        ASSERT_EQ(reader.Daten4DV(list, 1, 4), 1);
        // Both halves of the test read the same table, so the difference in the cards comes from
        // the memo file alone.
        EXPECT_EQ(Cards(list), withMemo);
        ListDelAll(list);
    }

    // dBase IV: the block size in the header, blocks with their length
    std::string dbt4(512, '\0');
    // The block size is stored lowest byte first: 0 and 1 mean 256. Block 1 therefore starts at
    // 256, not at 512.
    dbt4[20] = 0;
    dbt4[21] = 1; // 256
    dbt4.resize(256, '\0');
    // The length of 15 counts the 8 bytes of the block's own head, leaving 7 for "level 4". "junk"
    // follows directly and would appear if the head were not subtracted.
    dbt4 += std::string("\xff\xff\x08\x00", 4) + Le(8 + 7, 4) + "level 4" + "junk";
    std::string level4 = Write("four.dbf", dbf::TypedTable(f, {" Ida          1"}, 0x8B));
    Write("four.dbt", dbt4);
    {
        xBase reader(level4.c_str());
        ASSERT_TRUE(reader.CheckDBF());
        ListHead* list = ListCreate();
        ASSERT_EQ(reader.Daten4DV(list, 1, 1), 1);
        EXPECT_EQ(Cards(list), std::vector<std::string>{" Ida \x02level 4\x02"});
        ListDelAll(list);
    }

    // Visual FoxPro: a binary block number, .fpt blocks with type and length
    const std::vector<dbf::TypedField> fox = {{"NAME", 'C', 4}, {"NOTE", 'M', 4}};
    std::string fpt(512, '\0');
    // Here the block size has its highest byte first, so 0 and 64 mean 64. Block 8 then starts at
    // 8 x 64 = 512, right behind the header.
    fpt[6] = 0;
    fpt[7] = 64;
    fpt.resize(8 * 64, '\0');
    fpt += Be(1, 4) + Be(9, 4) + "memo text";
    // a table from a system that ignores case: fox.dbf beside FOX.FPT
    std::string foxPath =
        Write("fox.dbf", dbf::TypedTable(fox, {" Eve " + Le(8, 4), " Fay " + Le(0, 4)}, 0x30, 0x03,
                                         dbf::Layout::kFoxPro));
    Write("FOX.FPT", fpt);
    xBase reader(foxPath.c_str());
    ASSERT_TRUE(reader.CheckDBF()) << reader.Problem();
    ListHead* list = ListCreate();
    ASSERT_EQ(reader.Daten4DV(list, 1, 2), 1);
    // The length in an .fpt block counts the text only, 9 for "memo text", unlike the dBase IV
    // block above. Block number 0 means no memo and gives an empty field.
    EXPECT_EQ(Cards(list), (std::vector<std::string>{" Eve \x02memo text\x02", " Fay \x02\x02"}));
    ListDelAll(list);
}

// Converted text grows; a record cut at the card's limit is cut between
// characters, never inside one.
TEST_F(XBaseTest, ConvertedRecordsAreCutBetweenCharacters)
{
    // 12 fields of 255 characters need 1 + 12 x 511 = 6133 bytes once converted, though the stored
    // record has only 3061 and would fit.
    std::vector<dbf::TypedField> f;
    std::string record = " ";
    for (int i = 0; i < 12; i++) {
        f.push_back({"F" + std::to_string(i), 'C', 255});
        record += std::string(255, '\xfc'); // two bytes each in UTF-8
    }
    xBase reader(Write("wide.dbf", dbf::TypedTable(f, {record}, 0x03, 0x03)).c_str());
    ASSERT_TRUE(reader.CheckDBF());
    ListHead* list = ListCreate();
    ASSERT_EQ(reader.Daten4DV(list, 1, 1), 1);
    ASSERT_EQ(list->anzahl, 1u);
    std::string card = list->first->card->text;
    // Ten whole fields end at 1 + 10 x 511 = 5111. At most 7 bytes remain for text before the
    // separator, and three characters use 6 of them, so the limit need not be reached exactly.
    EXPECT_LE(card.size(), 5119u);
    EXPECT_EQ(card.back(), '\x02');
    EXPECT_EQ(reader.CutRecords(), 1u);
    // every field holds whole characters only
    size_t start = 1;
    // Takes the card apart at its separators. The start of 1 skips the deletion flag, which
    // belongs to no field.
    for (size_t i = 1; i < card.size(); i++) {
        if (card[i] != '\x02')
            continue;
        std::string field = card.substr(start, i - start);
        EXPECT_EQ(field.size() % 2, 0u);
        for (size_t k = 0; k < field.size(); k += 2)
            EXPECT_EQ(field.substr(k, 2), "\xc3\xbc");
        start = i + 1;
    }
    ListDelAll(list);
}

namespace {

// A record as a card in its plain form: the flag, then each field's bytes
// (those a card cannot hold as blanks) and 0x02, cut at 5119 bytes.
std::string PlainCard(const std::string& record, const std::vector<dbf::TypedField>& fields)
{
    // The cast matters where char is signed: 0xFF would be -1 there and be blanked along with 0, 1
    // and 2.
    auto safe = [](char c) { return (unsigned char)c <= 2 ? ' ' : c; };
    std::string card(1, safe(record[0]));
    size_t at = 1;
    for (const dbf::TypedField& f : fields) {
        if (card.size() + 1 > 5119)
            break;
        // One byte is held back for the separator. After 19 fields of 255 the card has 4865 bytes,
        // so 5119 - 4865 - 1 = 253 are taken.
        const size_t take = std::min<size_t>(f.length, 5119 - card.size() - 1);
        for (size_t i = 0; i < take; i++)
            card += safe(record[at + i]);
        card += '\x02';
        // A field that was cut is the last one, even if a shorter field behind it might still have
        // fitted.
        if (take < f.length)
            break;
        at += f.length;
    }
    return card;
}

} // namespace

// Records read many at a time and copied sixteen bytes at a time give the
// cards of the plain reading: any bytes, fields of every length, tables
// larger than one read, records longer than a card.
TEST_F(XBaseTest, CardsAgreeWithThePlainReadingOnRandomTables)
{
    // The fixed seed makes each run use the same tables, so a failure can be repeated.
    std::mt19937 random(21);
    const char types[] = {'C', 'N', 'D', 'L', 'I'};
    for (int round = 0; round < 12; round++) {
        std::vector<dbf::TypedField> fields;
        // Rounds 3, 7 and 11 have 25 fields of 255 bytes, which is always longer than a card.
        const int count = round % 4 == 3 ? 25 : 1 + int(random() % 8);
        for (int i = 0; i < count; i++) {
            char type = types[random() % std::size(types)];
            unsigned length = round % 4 == 3 ? 255 : 1 + random() % 255;
            if (type == 'I' && length == 4)
                length = 5; // four bytes would be a binary number
            fields.push_back({"F" + std::to_string(i), type, length});
        }
        // Starts at 1 for the deletion flag in front of the fields.
        unsigned recordLength = 1;
        for (const auto& f : fields)
            recordLength += f.length;
        // more than the 256 KiB read at once, now and then
        const size_t records = round % 3 == 0 ? (300000 / recordLength) + 7 : random() % 40;
        std::vector<std::string> rows;
        for (size_t n = 0; n < records; n++) {
            std::string row(recordLength, ' ');
            for (char& c : row)
                c = random() % 5 == 0 ? char(random() % 256) : char('a' + random() % 26);
            // Set after the random fill, since any other byte in this place makes the reader
            // refuse the table.
            row[0] = random() % 4 == 0 ? '*' : ' ';
            rows.push_back(row);
        }
        SCOPED_TRACE(round);
        xBase reader(Write("r.dbf", dbf::TypedTable(fields, rows, 0x03)).c_str());
        ASSERT_TRUE(reader.CheckDBF()) << reader.Problem();
        ListHead* list = ListCreate();
        ASSERT_EQ(reader.Daten4DV(list, 1, reader.zaehleSaetze()), 1);
        std::vector<std::string> expected;
        for (const std::string& row : rows)
            expected.push_back(PlainCard(row, fields));
        ASSERT_EQ(Cards(list), expected);
        // SatzDaten builds a card from one record in memory. It has to agree with the path through
        // the file, and a few rows are enough for that.
        for (size_t n = 0; n < rows.size() && n < 5; n++)
            ASSERT_EQ(reader.SatzDaten(rows[n].data(), reader.FieldLengths()), expected[n]);
        ListDelAll(list);
    }
}

// Cards made on several threads are those of one thread, in the same order,
// with the same cut records and diagnostics: plain and converted text (a code
// page of one byte a character and one of several), memo fields (some with
// blocks beyond their file), many blocks of records, records longer than a
// card.
TEST_F(XBaseTest, CardsOfSeveralThreadsAreThoseOfOne)
{
    std::mt19937 random(5);
    struct Case
    {
        unsigned char driver; // 0: bytes stay, 0x03: by table, 0x13: Shift JIS
        unsigned fieldLength;
        int fieldCount;
        size_t records;
        bool memo = false; // the middle field a memo
    } cases[] = {
        {0, 40, 3, 70000},          // more than one 4 MiB block
        {0x03, 30, 4, 45000},       // converted
        {0x03, 255, 25, 900},       // every record cut (and a cut inside a character)
        {0, 9, 1, 20001},           // pieces that do not come out even
        {0x13, 20, 3, 30000},       // a code page of several bytes a character
        {0x03, 10, 3, 30000, true}, // memo fields
        {0x13, 10, 3, 20000, true}, // memo fields in Shift JIS
    };
    for (const Case& c : cases) {
        std::vector<dbf::TypedField> fields;
        // With a memo the second field has type 'M'. Otherwise every third field, starting with
        // the second, is numeric, so converted and unconverted fields alternate within a record.
        for (int i = 0; i < c.fieldCount; i++)
            fields.push_back({"F" + std::to_string(i),
                              c.memo && i == 1 ? 'M'
                              : i % 3 == 1     ? 'N'
                                               : 'C',
                              c.fieldLength});
        std::vector<std::string> rows;
        for (size_t n = 0; n < c.records; n++) {
            std::string row(1 + fields.size() * c.fieldLength, ' ');
            for (char& ch : row)
                ch = random() % 7 == 0 ? char(random() % 256) : char('a' + random() % 26);
            row[0] = random() % 4 == 0 ? '*' : ' ';
            if (c.memo) {
                // a block of the memo file, none, or one beyond its end
                std::string block = random() % 5 == 0 ? "" : std::to_string(random() % 240);
                // The second field starts behind the flag and the first field, at 1 + fieldLength.
                // The number is right-aligned, and an empty one leaves the field blank.
                row.replace(1 + c.fieldLength, c.fieldLength,
                            std::string(c.fieldLength - block.size(), ' ') + block);
            }
            rows.push_back(row);
        }
        if (c.memo) {
            std::string dbt(512, '\0');
            for (int b = 1; b < 200; b++) {
                std::string text = "memo " + std::to_string(b) + " ";
                for (int k = int(random() % 300); k > 0; k--)
                    text += random() % 9 == 0 ? char(0x80 + random() % 128) : char('a' + k % 26);
                text += "\x1a\x1a";
                // Rounds up to whole blocks. The longest text has 310 bytes and so fills one
                // block, which keeps memo b at block b. Numbers from 200 to 239 then lie beyond
                // the file.
                text.resize(((text.size() + 511) / 512) * 512, '\0');
                dbt += text;
            }
            Write("threads.dbt", dbt);
        } else {
            // Keeps a table without memo fields from finding a memo file with the same stem. If
            // there is none, the call fails without harm.
            unlink((fDir + "/threads.dbt").c_str());
        }
        const std::string path =
            Write("threads.dbf", dbf::TypedTable(fields, rows, c.memo ? 0x83 : 0x03, c.driver));
        SCOPED_TRACE(c.records);
        std::vector<std::string> first;
        uint32 firstCut = 0;
        std::string firstDiag;
        for (const char* threads : {"1", "3", "8"}) {
            // Holds only for this pass of the loop, as does the capture below, so each thread
            // count starts with an empty diagnostic text.
            storetest::ThreadsSetting setting(threads);
            storetest::DiagCapture diag;
            xBase reader(path.c_str());
            ASSERT_TRUE(reader.CheckDBF()) << reader.Problem();
            ListHead* list = ListCreate();
            ASSERT_EQ(reader.Daten4DV(list, 1, reader.zaehleSaetze()), 1);
            ASSERT_EQ(list->anzahl, c.records);
            // The pass with one thread comes first and sets the reference for 3 and 8. The test
            // for emptiness works because every case has records.
            if (first.empty()) {
                first = Cards(list);
                // Taken here, before the partial read below, so that it stands for one full pass
                // over the table.
                firstCut = reader.CutRecords();
                firstDiag = diag.text();
            } else {
                EXPECT_EQ(Cards(list), first) << threads;
                EXPECT_EQ(reader.CutRecords(), firstCut) << threads;
                EXPECT_EQ(diag.text(), firstDiag) << threads;
            }
            ListDelAll(list);
            // a range from the middle of the table
            ListHead* part = ListCreate();
            // Records 777 to n - 5, both included, are the entries from 776 up to but not
            // including n - 5 in the reference. The smallest table has 900 records, which leaves
            // 119.
            ASSERT_EQ(reader.Daten4DV(part, 777, c.records - 5), 1);
            EXPECT_EQ(Cards(part), std::vector<std::string>(first.begin() + 776, first.end() - 5))
                << threads;
            ListDelAll(part);
        }
        if (c.fieldLength == 255) {
            // Each of these records needs more than 5119 bytes, so a lower number would mean that
            // a thread's count was lost when the parts were put together.
            EXPECT_EQ(firstCut, c.records);
        }
    }
}

// Records shifted by a stray byte start with a byte that is no deletion
// flag: the table is refused with the record's number, on one thread and on
// several, and not a card of it is taken for sound.
TEST_F(XBaseTest, ARecordWithoutItsFlagRefusesTheTable)
{
    const auto f = dbf::TwoFields();
    std::vector<std::string> rows;
    for (int n = 0; n < 40000; n++)
        rows.push_back(dbf::Record(n % 5 == 0 ? '*' : ' ', f, {"N" + std::to_string(n), "T"}));
    // The first record, one close to the start, and one far into the table, where several threads
    // are at work.
    for (size_t bad : {size_t(0), size_t(2), size_t(33333)}) {
        std::vector<std::string> damaged = rows;
        damaged[bad][0] = char(0x0A);
        const std::string path = Write("shifted.dbf", dbf::Table(f, damaged));
        // Records are numbered from 1 in the message. The blank at the end keeps "record 3" from
        // matching "record 33334".
        const std::string number = "record " + std::to_string(bad + 1) + " ";
        for (const char* threads : {"1", "4"}) {
            SCOPED_TRACE(std::to_string(bad) + " " + threads);
            storetest::ThreadsSetting setting(threads);
            xBase reader(path.c_str());
            // the first record is looked at before anything is read
            EXPECT_EQ(reader.CheckDBF(), bad != 0);
            if (bad != 0) {
                ListHead* list = ListCreate();
                EXPECT_EQ(reader.Daten4DV(list, 1, reader.zaehleSaetze()), 0);
                // Sound records before the damaged one may already be on the list, but neither it
                // nor a later one.
                EXPECT_LE(list->anzahl, bad);
                ListDelAll(list);
            }
            // Holds for both ways of refusal: CheckDBF for the first record, Daten4DV for the
            // others. The message names the record and the byte found there.
            EXPECT_NE(strstr(reader.Problem(), number.c_str()), nullptr) << reader.Problem();
            EXPECT_NE(strstr(reader.Problem(), "0x0A"), nullptr) << reader.Problem();
        }
    }
}
