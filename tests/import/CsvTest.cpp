// Quoted CSV: each case read as Python's csv module reads the same file,
// cut records, captions, code pages, and the way back out.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "import/CellFields.h"
#include "import/Csv.h"
#include "platform/storage/Node.h"
#include "store/DataFile.h"
#include "store/ListOps.h"
#include "tests/support/NoticeRecorder.h"
#include "tests/support/TestEnv.h"

namespace {

// Python's rows of the file as cards: every field followed by 0x02, blank
// rows left out (they give no record), the bytes 0x00 to 0x02 as blanks.
const char kPythonReader[] = R"(
import csv, sys
path, encoding, delimiter = sys.argv[1], sys.argv[2], sys.argv[3]
out = sys.stdout.buffer
blanks = bytes.maketrans(b'\x00\x01\x02', b'   ')
with open(path, newline='', encoding=encoding, errors='surrogateescape') as f:
    for row in csv.reader(f, delimiter=delimiter):
        if not row:
            continue
        card = b''.join(field.encode('utf-8', 'surrogateescape').translate(blanks) + b'\x02' for field in row)
        out.write(card + b'\x1e')
)";

// Runs the script above and splits its output into cards at the 0x1E written after each one.
// Encoding is a name Python knows, and the delimiter is passed as a one-character argument.
std::vector<std::string> PythonCards(const std::string& path, const char* encoding, char delimiter)
{
    testenv::ProgramResult run = testenv::RunProgram(
        "/usr/bin/python3", {"-c", kPythonReader, path, encoding, std::string(1, delimiter)});
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and can't
    // stand in a function that returns a vector.
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> cards;
    size_t start = 0;
    for (size_t i = 0; i < run.out.size(); i++) {
        if (run.out[i] == '\x1e') {
            cards.push_back(run.out.substr(start, i - start));
            // Each card has its own 0x1E, the last one included, so nothing is left over after the
            // loop and an empty output gives no cards.
            start = i + 1;
        }
    }
    return cards;
}

// Copies the card texts in list order, so the result outlives the list.
std::vector<std::string> Cards(ListHead* list)
{
    std::vector<std::string> cards;
    for (Knot* k = list->first; k != nullptr; k = k->next)
        cards.push_back(k->card->text);
    return cards;
}

// A file to read, with its code page (Python's name, or ours) and separator.
struct CsvCase
{
    const char* what;
    // A std::string and not a char pointer, because the UTF-16 cases hold NUL bytes.
    std::string bytes;
    // Passed to Python in the comparison with its csv module, and to our own reader in the test of
    // straight writing, where nullptr means no code page is named.
    const char* encoding;
    char delimiter;
};

// gtest builds a new fixture for each test, so SetUp gives each test its own folder and file names
// may repeat between tests.
class CsvTest : public testing::Test
{
  protected:
    void SetUp() override { fDir = testenv::MakeTempDir("csv"); }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = fDir + "/" + name;
        EXPECT_TRUE(testenv::WriteFile(path, bytes));
        return path;
    }
    // Reads the file into a temporary list and returns the card texts. The caller may pass a
    // result to look at names and counts; without one a local takes its place, since ReadCsv still
    // needs somewhere to put its problem text.
    std::vector<std::string> Read(const std::string& path, CsvOptions options,
                                  CsvResult* result = nullptr)
    {
        CsvResult local;
        CsvResult* r = result != nullptr ? result : &local;
        ListHead* list = ListCreate();
        // A failed read is only recorded here, so the list is still freed below and the caller
        // gets whatever cards it holds.
        EXPECT_TRUE(ReadCsv(path.c_str(), options, list, r)) << r->problem;
        std::vector<std::string> cards = Cards(list);
        ListDelAll(list);
        return cards;
    }
    std::string fDir;
    testenv::NoticeRecorder fNotices;
};

} // namespace

TEST_F(CsvTest, ReadsWhatPythonsCsvReads)
{
    // Little-endian UTF-16: the mark, then a,"b,c" as 8 units in 16 bytes, then U+00FC and U+0401
    // with a line feed. The low byte of U+0401 is 0x01, which must not be taken for a control byte
    // before the text is converted. The lengths are given because a plain literal would end at its
    // first NUL.
    const std::string utf16 = std::string("\xff\xfe", 2) +
                              std::string("a\0,\0\"\0b\0,\0c\0\"\0\n\0", 16) +
                              std::string("\xfc\0\x01\x04\n\0", 6);
    const CsvCase cases[] = {
        {"quoted separators and line breaks", "a,\"b,c\",\"d\ne\"\r\nf,\"g\r\nh\"\r\n", "utf-8",
         ','},
        {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", "utf-8", ','},
        {"CR LF, LF and CR", "a,b\r\nc,d\ne,f\rg,h\r\n", "utf-8", ','},
        {"byte-order mark", "\xef\xbb\xbfname,town\nx,y\n", "utf-8-sig", ','},
        {"empty fields", ",,\n\"\",a,\n\"\"\n", "utf-8", ','},
        {"last line without its end", "a,b\nc,\"d\"", "utf-8", ','},
        {"ragged rows", "a\nb,c,d\ne,f\n", "utf-8", ','},
        {"bytes that are not UTF-8", "x,Z\xfcrich\n\xc3\x28,\xff\xfe\n", "utf-8", ','},
        {"UTF-16 by its byte-order mark", utf16, "utf-16", ','},
        {"blank lines", "a\n\n\r\n\rb\n", "utf-8", ','},
        {"semicolons", "a;\"b;c\";d,e\n", "utf-8", ';'},
        {"tabs", "a\t\"b\tc\"\n", "utf-8", '\t'},
        {"quotes inside a plain field and after a closing one", "ab\"c,\"de\"f,g\n", "utf-8", ','},
        {"an open quote runs to the end", "a,\"b\nc,d\n", "utf-8", ','},
        {"control bytes",
         "a\x01"
         "b,c\x02\n",
         "utf-8", ','},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = Write("case.csv", c.bytes);
        std::vector<std::string> expected = PythonCards(path, c.encoding, c.delimiter);
        CsvOptions options;
        // Python returns the first line as a row like the others, so it has to become a card here
        // too. The encoding goes to Python alone; our reader gets only the delimiter and has to
        // recognise byte-order marks by itself.
        options.header = false;
        options.delimiter = c.delimiter;
        EXPECT_EQ(Read(path, options), expected);
    }
}

TEST_F(CsvTest, FirstLineNamesTheFieldsAndLongRecordsAreCut)
{
    // With one byte kept for the separator, 5118 bytes of text fit. The character at 5117 and 5118
    // would need 5119, so 5117 bytes stay and the card is 5118 bytes long.
    std::string longField(6000, 'x');
    longField[5117] = '\xc3'; // a two-byte character across the cut
    longField[5118] = '\xa4';
    std::string path =
        Write("long.csv", "name,\"note\nmore\"\r\nshort,1\r\n\"" + longField + "\",2\r\nend,3");
    CsvResult result;
    CsvOptions options;
    std::vector<std::string> cards = Read(path, options, &result);
    EXPECT_EQ(result.names, (std::vector<std::string>{"name", "note\nmore"}));
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0], "short\x02"
                        "1\x02");
    // cut at 5119 bytes with its separator, before the split character
    EXPECT_EQ(cards[1], std::string(5117, 'x') + "\x02");
    EXPECT_EQ(cards[2], "end\x02"
                        "3\x02");
    EXPECT_EQ(result.cutRecords, 1u);
    EXPECT_EQ(result.firstCutLine, 4u);
    EXPECT_EQ(result.records, 3u);
    // The cut record lost its second field, but the other two still have both, so the maximum
    // stays 2.
    EXPECT_EQ(result.maxFields, 2u);

    char text[128];
    CsvPreviewText(path.c_str(), options, text, sizeof(text));
    EXPECT_STREQ(text, "Cards:'3' Fields:'2' max-Cardsize:'5118'");
    // Without a header line the captions count as a fourth card. It is short, so the largest size
    // stays that of the cut card.
    options.header = false;
    CsvPreviewText(path.c_str(), options, text, sizeof(text));
    EXPECT_STREQ(text, "Cards:'4' Fields:'2' max-Cardsize:'5118'");
}

TEST_F(CsvTest, CodePages)
{
    std::string path = Write("legacy.csv", "Z\xfcrich,\x80\n");
    CsvOptions options;
    options.header = false;
    options.encoding = "CP1252";
    // In CP1252 the byte 0xFC is U+00FC and 0x80 is the euro sign, which take two and three bytes
    // in UTF-8.
    EXPECT_EQ(Read(path, options), std::vector<std::string>{"Z\xc3\xbcrich\x02\xe2\x82\xac\x02"});
    options.encoding = "CP850";
    EXPECT_EQ(Read(Write("dos.csv", "Z\x81rich\n"), options),
              std::vector<std::string>{"Z\xc3\xbcrich\x02"});
    // without a code page the bytes stay
    options.encoding = nullptr;
    EXPECT_EQ(Read(path, options), std::vector<std::string>{"Z\xfcrich\x02\x80\x02"});

    options.encoding = "no-such-page";
    CsvResult result;
    // ReadCsv is called directly because the Read helper expects success. The list belongs to the
    // caller even when reading fails, so it is freed below.
    ListHead* list = ListCreate();
    EXPECT_FALSE(ReadCsv(path.c_str(), options, list, &result));
    EXPECT_STREQ(result.problem, "unknown encoding 'no-such-page'");
    ListDelAll(list);
}

TEST_F(CsvTest, ExportThenImportGivesTheSameCards)
{
    // Cards that only come back unchanged if the writer quotes them: a separator, quotes, a line
    // break, and a single empty field. Outer blanks and single quotes must pass through as they
    // are. The widest card has four fields.
    const std::vector<std::string> cards = {
        "Walnut\x02Oslo\x02",
        "with, comma\x02\"quoted\"\x02line\r\nbreak\x02",
        "\x02",
        "\x02\x02"
        "third\x02",
        "  padded  \x02\xc3\x84pfel\x02",
        "one\x02two\x02three\x02"
        "four\x02",
        "'single'\x02;\x02",
    };
    ListHead* list = ListCreate();
    for (const std::string& c : cards)
        ASSERT_TRUE(ListInputC(list, c.c_str()));
    std::string data = fDir + "/Mixed";
    ASSERT_EQ(ListSave(list, data.c_str()), 1);
    ASSERT_TRUE(WriteCaptionLayout(data.c_str(), {"Name", "Town, old"}));

    std::string csvPath = fDir + "/mixed.csv";
    FILE* out = fopen(csvPath.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(WriteCsv(list, data.c_str(), ',', out));
    // Closing flushes what stdio still buffers; the file is read back right after.
    fclose(out);
    ListDelAll(list);
    std::string written = testenv::ReadFile(csvPath);
    // Only two captions were stored for up to four fields, so the header is filled up with Field3
    // and Field4. The caption with a comma is quoted.
    EXPECT_EQ(written.substr(0, written.find("\r\n")), "Name,\"Town, old\",Field3,Field4");
    // Unquoted, a card with one empty field would be a blank line, which gives no record on
    // reading, and the card would be lost.
    EXPECT_NE(written.find("\r\n\"\"\r\n"), std::string::npos) << "a lone empty field is quoted";

    CsvResult result;
    // Default options take the first line as names, so the header written above does not come back
    // as a card.
    EXPECT_EQ(Read(csvPath, CsvOptions(), &result), cards);
    EXPECT_EQ(result.names, (std::vector<std::string>{"Name", "Town, old", "Field3", "Field4"}));
    // and Python reads the same
    EXPECT_EQ(PythonCards(csvPath, "utf-8", ',').size(), cards.size() + 1);
}

TEST_F(CsvTest, ImportSavesTheListWithItsCaptions)
{
    std::string csv = Write("people.csv", "name,town\nAnn,Rome\n");
    std::string data = fDir + "/people";
    CsvImport result;
    ASSERT_TRUE(ImportCsv(csv.c_str(), data.c_str(), CsvOptions(), &result));
    EXPECT_EQ(result.status, kCsvImported);
    EXPECT_TRUE(result.layoutWritten);
    EXPECT_EQ(testenv::ReadFile(data), "\x01"
                                       "Ann\x02Rome\x02");
    BNode node(data.c_str());
    fields caption;
    // Cells count from 0, so cell 1 is the second caption.
    ASSERT_TRUE(ReadCellLayout(node, 1, &caption));
    EXPECT_STREQ(caption.id, "town");
    // After a successful import the list in the result belongs to the caller. It is freed before
    // the same result is used for the next import.
    ListDelAll(result.list);

    // only the names: an empty list, its file empty and captioned
    std::string header = Write("header.csv", "a,b\n");
    ASSERT_TRUE(ImportCsv(header.c_str(), (fDir + "/empty").c_str(), CsvOptions(), &result));
    EXPECT_EQ(result.list->anzahl, 0u);
    EXPECT_EQ(testenv::ReadFile(fDir + "/empty"), "");
    EXPECT_TRUE(result.layoutWritten);
    ListDelAll(result.list);

    // a missing file is refused and writes nothing
    EXPECT_FALSE(ImportCsv((fDir + "/missing.csv").c_str(), (fDir + "/none").c_str(), CsvOptions(),
                           &result));
    // The result still held the pointer of the list just freed; a refused import has to clear it.
    EXPECT_EQ(result.list, nullptr);
    EXPECT_NE(access((fDir + "/none").c_str(), F_OK), 0);
}

// Written straight, without a list, an import gives the list's file byte for
// byte, with its counts, captions and layout, over texts of every kind and
// one of several runs; what cannot be read or written fails the same way.
TEST_F(CsvTest, WritingStraightGivesTheListsFile)
{
    // About 1.97 million bytes in 40000 records. Record 41 is 41,"Birch, x","say ""hi""": the run
    // of x goes from 0 to 39 and starts again, so record lengths vary, and each record has quotes
    // to undo.
    std::string many;
    for (int i = 0; i < 40000; i++)
        many += std::to_string(i) + ",\"Birch, " + std::string(size_t(i % 40), 'x') + "\",\"" +
                "say \"\"hi\"\"\"\r\n";
    const CsvCase cases[] = {
        {"quoted separators and line breaks", "n,t\na,\"b,c\",\"d\ne\"\r\nf,\"g\r\nh\"\r\n",
         nullptr, ','},
        {"more than a run", "id,name,note\n" + many, nullptr, ','},
        {"a record cut", "a,b\n\"" + std::string(6000, 'x') + "\",2\nend,3", nullptr, ','},
        {"only the names", "a,b\n", nullptr, ','},
        {"nothing", "", nullptr, ','},
        {"blank lines and control bytes", "a\n\n\r\nb\x01,c\x02\n", nullptr, ','},
        {"a code page", "Name;Ort\nZ\xfcrich;\x80\n", "CP1252", ';'},
        {"UTF-16",
         std::string("\xff\xfe"
                     "a\0,\0b\0\n\0c\0,\0d\0\n\0",
                     18),
         nullptr, ','},
    };
    for (const auto& c : cases) {
        // Both ways, since the first line is either captions or a card: "only the names" gives an
        // empty file with captions in one round and a file with one card in the other.
        for (bool header : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (header ? ", names" : ", no names"));
            const std::string csv = Write("case.csv", c.bytes);
            CsvOptions options;
            options.header = header;
            options.delimiter = c.delimiter;
            options.encoding = c.encoding;
            // Both results are filled from the same CSV file with the same options, so any
            // difference comes from the way of writing.
            CsvImport listed, straight;
            const std::string a = fDir + "/Listed", b = fDir + "/Straight";
            ASSERT_TRUE(ImportCsv(csv.c_str(), a.c_str(), options, &listed));
            ASSERT_TRUE(WriteCsvAsDataFile(csv.c_str(), b.c_str(), options, &straight));
            EXPECT_EQ(straight.list, nullptr);
            EXPECT_EQ(straight.status, kCsvImported);
            EXPECT_EQ(testenv::ReadFile(b), testenv::ReadFile(a));
            EXPECT_EQ(straight.cards, listed.list->anzahl);
            EXPECT_EQ(straight.fields, listed.list->AnzCells);
            EXPECT_EQ(straight.cards, listed.cards);
            EXPECT_EQ(straight.fields, listed.fields);
            EXPECT_EQ(straight.read.names, listed.read.names);
            EXPECT_EQ(straight.read.records, listed.read.records);
            EXPECT_EQ(straight.read.cutRecords, listed.read.cutRecords);
            EXPECT_EQ(straight.read.firstCutLine, listed.read.firstCutLine);
            EXPECT_EQ(straight.layoutWritten, listed.layoutWritten);
            BNode nodeA(a.c_str()), nodeB(b.c_str());
            // No case has more than three fields, so cell 3 lies past the last one, and both files
            // must answer alike there too.
            for (int32 cell = 0; cell < 4; cell++) {
                fields fromList, fromStraight;
                EXPECT_EQ(ReadCellLayout(nodeA, cell, &fromList),
                          ReadCellLayout(nodeB, cell, &fromStraight));
                EXPECT_STREQ(fromStraight.id, fromList.id);
            }
            // Only the first import made a list; the straight one left its pointer null, as
            // checked above.
            ListDelAll(listed.list);
            // Both data files go, so the next round can't pass on bytes or captions left by this
            // one.
            unlink(a.c_str());
            unlink(b.c_str());
        }
    }
    const std::string csv = Write("people.csv", "name,town\nAnn,Rome\n");
    CsvImport result;
    CsvOptions unknown;
    unknown.encoding = "no-such-page";
    EXPECT_FALSE(WriteCsvAsDataFile(csv.c_str(), (fDir + "/none").c_str(), unknown, &result));
    EXPECT_STREQ(result.read.problem, "unknown encoding 'no-such-page'");
    EXPECT_FALSE(WriteCsvAsDataFile((fDir + "/missing.csv").c_str(), (fDir + "/none").c_str(),
                                    CsvOptions(), &result));
    // Covers both refusals above, the unknown encoding and the missing file, as they were given
    // the same target path.
    EXPECT_NE(access((fDir + "/none").c_str(), F_OK), 0);
    // a folder that is not there: read, not saved, with the reason
    const std::string lost = fDir + "/missing/people";
    // True here only says that the CSV could be read; whether the data file was saved is told by
    // the status, so a caller has to check both.
    ASSERT_TRUE(WriteCsvAsDataFile(csv.c_str(), lost.c_str(), CsvOptions(), &result));
    EXPECT_EQ(result.status, kCsvNotSaved);
    EXPECT_NE(std::string(result.read.problem).find(lost), std::string::npos);
}
