/*
 * Runs the built dravo-cli on small text and dBase inputs and checks the exit status, the printed
 * lines and the data file left behind. The fixture makes a temporary directory before each test;
 * inputs are put there through Write, and outputs are looked for with Exists or read back.
 * DataFileCards takes a data file apart again, so that dBase imports can be compared value by
 * value, in the last test with what dbfdump prints for the same table. Status 2 stands for a
 * refused command line, 1 for an input that cannot be used.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "import/CellFields.h"
#include "platform/storage/Node.h"
#include "tests/import/DbfFixture.h"
#include "tests/support/TestEnv.h"

namespace {

using CliRun = testenv::ProgramResult;

CliRun Cli(const std::vector<std::string>& args)
{
    return testenv::RunProgram(testenv::BuiltProgram("dravo-cli"), args);
}

// \x01 opens a card with one empty field, \x02 closes a field and opens the next, and other bytes
// extend the current field. The bytes must be empty or start with \x01, since back() needs a card
// to work on. For "\x01Walnut\x02Oslo\x02" the card holds Walnut, Oslo and an empty rest, which is
// dropped at the end.
std::vector<std::vector<std::string>> DataFileCards(const std::string& bytes)
{
    std::vector<std::vector<std::string>> cards;
    for (char c : bytes) {
        if (c == '\x01') {
            cards.push_back({});
            cards.back().push_back("");
        } else if (c == '\x02') {
            cards.back().push_back("");
        } else {
            cards.back().back() += c;
        }
    }
    // the text after the last separator is no field
    for (auto& card : cards)
        card.pop_back();
    return cards;
}

class ImportCommandsTest : public testing::Test
{
  protected:
    void SetUp() override { fDir = testenv::MakeTempDir("cli"); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = fDir + "/" + name;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns a string.
        EXPECT_TRUE(testenv::WriteFile(path, bytes));
        return path;
    }

    static bool Exists(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }

    std::string fDir;
};

} // namespace

TEST_F(ImportCommandsTest, TextPreviewWritesNothing)
{
    // Each line is 4 bytes with its line feed and holds one comma, which is what the preview
    // reports as size 4 and fields 1. The output path is given on purpose, to show that --preview
    // leaves it uncreated.
    std::string in = Write("ab.csv", "a,b\nc,d\n");
    std::string out = fDir + "/ab";
    CliRun run = Cli({"import-text", in, out, "--card-end", "x0A", "--field-end", ",", "--filter",
                      "\"", "--preview"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Cards:'2' Fields:'1' max-Cardsize:'4'\n");
    EXPECT_FALSE(Exists(out));

    // The separators are spelled by name here and the output path is left out. There is no tab in
    // the text, so the field count drops to 0 while the cards stay at 2.
    run = Cli({"import-text", in, "--card-end", "LF", "--field-end", "tab", "--filter", "xFF",
               "--preview"});
    EXPECT_EQ(run.out, "Cards:'2' Fields:'0' max-Cardsize:'4'\n");
}

TEST_F(ImportCommandsTest, TextImportSavesTheDataFile)
{
    // The line feed in front of Walnut makes no card of its own: the file has three card ends but
    // gives two cards. The filter R does not occur in the text, and the small r of Birch stays.
    std::string in = Write("towns.txt", "\nWalnut;Oslo;\nBirch;Lima;\n");
    std::string out = fDir + "/towns";
    CliRun run =
        Cli({"import-text", in, out, "--card-end", "lf", "--field-end", ";", "--filter", "R"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "cards: 2 fields: 2\n");
    // The literal is split before Birch because B is a hex digit and would become part of the \x01
    // escape.
    EXPECT_EQ(testenv::ReadFile(out), "\x01Walnut\x02Oslo\x02\x01"
                                      "Birch\x02Lima\x02");
}

TEST_F(ImportCommandsTest, TextImportErrors)
{
    std::string in = Write("t.txt", "\na;b\n");
    // The first call lacks --field-end and --filter, the second has an unknown option; both are
    // refused as usage errors before the missing input of the later calls comes into play.
    EXPECT_EQ(Cli({"import-text", in, fDir + "/o", "--card-end", "LF"}).status, 2);
    EXPECT_EQ(Cli({"import-text", in, fDir + "/o", "--card-end", "LF", "--field-end", ";",
                   "--filter", "x00", "--bogus"})
                  .status,
              2);
    EXPECT_EQ(Cli({"import-text", fDir + "/missing", fDir + "/o", "--card-end", "LF", "--field-end",
                   ";", "--filter", "x00"})
                  .status,
              1);
    EXPECT_EQ(Cli({"import-text", fDir + "/missing", "--card-end", "LF", "--field-end", ";",
                   "--filter", "x00", "--preview"})
                  .status,
              1);
    // a file of 2 GiB is refused, not previewed as empty
    std::string big = Write("big.txt", "a;b\n");
    // Extends the file to 2147483648 bytes, one more than a signed 32-bit size can hold, without
    // writing that much. The LL matters: 2 << 30 does not fit in an int.
    ASSERT_EQ(truncate(big.c_str(), 2LL << 30), 0);
    CliRun run = Cli({"import-text", big, "--card-end", "LF", "--field-end", ";", "--filter", "x00",
                      "--preview"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("too large"), std::string::npos) << run.err;
    // a file that is only a card end gives no cards and no file
    std::string one = Write("one.txt", "\n");
    EXPECT_EQ(Cli({"import-text", one, fDir + "/o", "--card-end", "LF", "--field-end", ";",
                   "--filter", "x00"})
                  .status,
              1);
    EXPECT_FALSE(Exists(fDir + "/o"));
}

TEST_F(ImportCommandsTest, DBaseInfo)
{
    std::string table = Write("t.dbf", dbf::ThreeRecords());
    CliRun run = Cli({"import-dbase", table, "--info"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Version: 3 |Saetze: 3 |Felder: 2 \nvalid\n");

    // The cut at 130 bytes leaves the header readable, so the same counts are printed, followed by
    // "invalid" and status 1. With --info even a given output path is not written.
    std::string broken = Write("b.dbf", dbf::ThreeRecords().substr(0, 130));
    run = Cli({"import-dbase", broken, fDir + "/x", "--info"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Version: 3 |Saetze: 3 |Felder: 2 \ninvalid\n");
    EXPECT_FALSE(Exists(fDir + "/x"));
}

TEST_F(ImportCommandsTest, DBaseImportWritesCardsAndCaptions)
{
    std::string table = Write("t.dbf", dbf::ThreeRecords());
    std::string out = fDir + "/people";
    CliRun run = Cli({"import-dbase", table, out});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "cards: 3 fields: 2\n");
    auto cards = DataFileCards(testenv::ReadFile(out));
    ASSERT_EQ(cards.size(), 3u);
    // The deletion flag travels as the first character of the first field, here * for a deleted
    // record that is imported all the same. The padding stays too: Birch fills 10 characters and
    // Lima 8.
    EXPECT_EQ(cards[1], (std::vector<std::string>{"*Birch     ", "Lima    "}));
    // The column names are not in the card bytes; they are read back from the cell layout kept on
    // the output's node, by field index.
    BNode node(out.c_str());
    fields cell;
    ASSERT_TRUE(ReadCellLayout(node, 0, &cell));
    EXPECT_STREQ(cell.id, "NAME");
    ASSERT_TRUE(ReadCellLayout(node, 1, &cell));
    EXPECT_STREQ(cell.id, "TOWN");

    std::string broken = Write("b.dbf", dbf::ThreeRecords().substr(0, 130));
    EXPECT_EQ(Cli({"import-dbase", broken, fDir + "/b"}).status, 1);
    EXPECT_FALSE(Exists(fDir + "/b"));
    // Without --info the output path is required.
    EXPECT_EQ(Cli({"import-dbase", table}).status, 2);

    // a missing memo file: imported, and said on standard error only
    std::string notes = Write("notes.dbf", dbf::TypedTable({{"NAME", 'C', 4}, {"NOTE", 'M', 10}},
                                                           {" Ann          1"}, 0x83));
    run = Cli({"import-dbase", notes, fDir + "/notes"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "cards: 1 fields: 2\n");
    EXPECT_NE(run.err.find("the memo fields are empty"), std::string::npos) << run.err;
}

// The cards hold the same field values as dbfdump shows for the table, record
// by record: padded, with the deletion flag in front of the first field.
// (dbfdump drops leading blanks, which left-justified character fields have none of.)
TEST_F(ImportCommandsTest, DBaseImportMatchesDbfdump)
{
    if (!Exists("/usr/bin/dbfdump"))
        GTEST_SKIP() << "dbfdump (shapelib) is not installed";
    std::vector<dbf::Field> f = {
        {"NAME", 12}, {"STREET", 30}, {"ZIP", 5}, {"NOTE", 1}, {"WIDE", 80}};
    const char* words[] = {"Walnut", "Oslo", "Birch", "Lima", "Z\xc3\xbcrich", "", "Accra"};
    std::vector<std::string> records;
    for (int i = 0; i < 240; i++) {
        std::vector<std::string> values;
        for (size_t k = 0; k < f.size(); k++) {
            // As 3 and 7 share no factor, seven records in a row take each field through all seven
            // words, the empty and the UTF-8 one included. Record 4 starts with word 12 % 7 = 5,
            // the empty one, and gets "4"; its STREET is word 17 % 7 = 3 with the number, "Lima
            // 4".
            std::string v = words[(i * 3 + k * 5) % 7];
            if ((i + k) % 11 == 0)
                v = std::string(f[k].length, char('a' + i % 26)); // full width
            // character fields are left-justified, as dBase writes them
            if (i % 4 == 0)
                v += (v.empty() ? "" : " ") + std::to_string(i);
            values.push_back(v);
        }
        // Records 3, 10, 17 and so on are marked deleted, so flagged and unflagged ones alternate
        // through the table.
        records.push_back(dbf::Record(i % 7 == 3 ? '*' : ' ', f, values));
    }
    std::string table = Write("big.dbf", dbf::Table(f, records));
    std::string out = fDir + "/big";
    ASSERT_EQ(Cli({"import-dbase", table, out}).status, 0);
    auto cards = DataFileCards(testenv::ReadFile(out));

    CliRun dump = testenv::RunProgram("/usr/bin/dbfdump", {"-m", "-r", table});
    ASSERT_EQ(dump.status, 0);
    // "Record: n", one "NAME: value" line per field, "(DELETED)" for a deleted one
    std::vector<std::vector<std::string>> shown;
    std::vector<bool> deleted;
    size_t at = 0;
    while (at < dump.out.size()) {
        size_t end = dump.out.find('\n', at);
        // A last line without a line feed ends at the end of the text; at then lies past the size
        // and the loop stops.
        if (end == std::string::npos)
            end = dump.out.size();
        std::string line = dump.out.substr(at, end - at);
        at = end + 1;
        if (line.rfind("Record: ", 0) == 0) {
            shown.push_back({});
            deleted.push_back(false);
        } else if (line == "(DELETED)") {
            // Tested before the field lines, since this line has no ": " and would trip the
            // assertion there. It belongs to the record opened last.
            deleted.back() = true;
        } else if (!line.empty() && !shown.empty()) {
            // Splits at the first ": ", which ends the field name, so a value could contain the
            // same characters.
            size_t colon = line.find(": ");
            ASSERT_NE(colon, std::string::npos) << line;
            shown.back().push_back(line.substr(colon + 2));
        }
    }
    // The loop below indexes all three lists by the same number, so unequal counts have to stop
    // the test here.
    ASSERT_EQ(shown.size(), records.size());
    ASSERT_EQ(cards.size(), shown.size());
    for (size_t r = 0; r < shown.size(); r++) {
        ASSERT_EQ(cards[r].size(), f.size()) << "record " << r;
        // dbfdump shows the flag on a line of its own, so it is put back in front of the first
        // value: record 3 must read *Birch and its padding.
        EXPECT_EQ(cards[r][0], (deleted[r] ? "*" : " ") + shown[r][0]) << "record " << r;
        for (size_t k = 1; k < f.size(); k++)
            EXPECT_EQ(cards[r][k], shown[r][k]) << "record " << r << " field " << k;
    }
}
