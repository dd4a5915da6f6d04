/*
 * Drives the import functions on small files written to a temporary folder and compares the lists,
 * saved bytes, cell layouts and status values that come back. Delimited text goes through the
 * static separator bytes of FileToRam, so those must stand at their native values again after each
 * import or preview. A dBase import runs from table to list to data file to layout, and each stage
 * reports separately in a DBaseImport. The lists belong to the test, which frees them with
 * ListDelAll before a result is used again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "import/CellFields.h"
#include "import/ImportDefs.h"
#include "import/ImportEngine.h"
#include "platform/storage/Node.h"
#include "platform/support/StringUtil.h"
#include "store/DataFile.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include "tests/import/DbfFixture.h"
#include "tests/support/NoticeRecorder.h"
#include "tests/support/TestEnv.h"

namespace {

// The bytes are static members shared by every load in the process. If an import left its own
// choice behind, the next data file would be split at the wrong places.
bool NativeSettings()
{
    return FileToRam::send == 1 && FileToRam::fend == 2 && FileToRam::dnicht == 0;
}

// Each test gets its own folder, so fixed names such as "t.dbf" cannot meet files of another test.
class ImportEngineTest : public testing::Test
{
  protected:
    void SetUp() override { fDir = testenv::MakeTempDir("imp"); }

    // Uses EXPECT_TRUE because ASSERT_TRUE needs a function returning void. The path is returned
    // even when the write failed.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = fDir + "/" + name;
        EXPECT_TRUE(testenv::WriteFile(path, bytes));
        return path;
    }

    // Copies the texts while following the next pointers, so the result stays usable after
    // ListDelAll. An empty list gives an empty vector.
    static std::vector<std::string> Cards(ListHead* list)
    {
        std::vector<std::string> cards;
        for (Knot* k = list->first; k != nullptr; k = k->next)
            cards.push_back(k->card->text);
        return cards;
    }

    // Constructed with the fixture, before SetUp, so it stands ready for the whole test body.
    testenv::NoticeRecorder fNotices;
    std::string fDir;
};

} // namespace

TEST_F(ImportEngineTest, PreviewCountsCardsAndFields)
{
    // Fields counts separators, not columns: "a,b" gives 1, a card without a separator 0, and -1
    // means that no card was found. The size leaves out the first card's end, but a later card
    // counts one byte more. So "a,b" alone gives 3, while the equally long second card "c,d" in
    // the first case gives 4.
    const struct
    {
        std::string bytes;
        uint8 cardEnd, fieldEnd, filter;
        const char* text;
    } cases[] = {
        {"a,b\nc,d\n", 10, ',', '"', "Cards:'2' Fields:'1' max-Cardsize:'4'"},
        // a trailing card without its end is not counted
        {"a,b\nc,d,e,f", 10, ',', '"', "Cards:'1' Fields:'1' max-Cardsize:'3'"},
        {"no end at all", 10, ',', '"', "Cards:'0' Fields:'-1' max-Cardsize:'0'"},
        {"", 10, ',', '"', "Cards:'0' Fields:'-1' max-Cardsize:'0'"},
        // filtered bytes do not count towards the card size
        {"\"ab\"\n", 10, ',', '"', "Cards:'1' Fields:'0' max-Cardsize:'2'"},
        // settings of 128 and more never match a byte
        {"x\xffy\xff\n", 255, 255, 255, "Cards:'0' Fields:'-1' max-Cardsize:'0'"},
        {"a;b;c\nd\n", 10, ';', 'R', "Cards:'2' Fields:'2' max-Cardsize:'5'"},
    };
    for (const auto& c : cases) {
        std::string path = Write("p.txt", c.bytes);
        char text[256];
        ImportPreviewText(path.c_str(), kImportDelimited, c.cardEnd, c.fieldEnd, c.filter, text,
                          sizeof(text));
        EXPECT_STREQ(text, c.text) << "bytes '" << c.bytes << "'";
        // A preview sets separator bytes of its own too, and must put them back just like an
        // import.
        EXPECT_TRUE(NativeSettings());
    }
    char text[256];
    // A missing file gives the same text as one without a card end, so this text alone cannot tell
    // the two apart.
    ImportPreviewText((fDir + "/missing").c_str(), kImportText, 10, ';', 'R', text, sizeof(text));
    EXPECT_STREQ(text, "Cards:'0' Fields:'-1' max-Cardsize:'0'");
}

TEST_F(ImportEngineTest, PreviewOfADBaseTable)
{
    char text[256];
    std::string table = Write("t.dbf", dbf::ThreeRecords());
    // The three separator bytes leave no trace in the expected text; it is the one xBase::InfoText
    // gives for this table.
    ImportPreviewText(table.c_str(), kImportDBase, 10, 59, 81, text, sizeof(text));
    EXPECT_STREQ(text, "Version: 3 |Saetze: 3 |Felder: 2 ");
    std::string notTable = Write("t.txt", "a,b\nc,d\n");
    ImportPreviewText(notTable.c_str(), kImportDBase, 10, 59, 81, text, sizeof(text));
    EXPECT_STREQ(text, "No valid DBase-File..");
}

TEST_F(ImportEngineTest, DelimitedImportLoadsWithTheChosenBytes)
{
    // The file opens with a card end, so the byte stands before each card as 0x01 does in a data
    // file. The last newline adds no empty card, and the quotes are filtered out.
    std::string path = Write("towns.csv", "\nWalnut,Oslo,\nBirch,\"Lima\",\n");
    ListHead* list = ListCreate();
    ImportDelimited(list, path.c_str(), 10, ',', '"');
    EXPECT_TRUE(NativeSettings());
    EXPECT_EQ(Cards(list), (std::vector<std::string>{"Walnut\x02Oslo\x02", "Birch\x02Lima\x02"}));
    EXPECT_EQ(list->AnzCells, 2);
    EXPECT_STREQ(list->DFName, "towns.csv");
    // Loading must not mark the list as changed, although its cards differ from the bytes of the
    // file.
    EXPECT_EQ(list->ismodify, 0);
    ListDelAll(list);

    // a file that does not start with a card end keeps its first card whole
    std::string plain = Write("plain.csv", "Walnut,Oslo\nBirch,Lima\n");
    ListHead* kept = ListCreate();
    ImportDelimited(kept, plain.c_str(), 10, ',', '"');
    // The last field has no comma after it and gets no 0x02 either. Separators are translated,
    // never added.
    EXPECT_EQ(Cards(kept), (std::vector<std::string>{"Walnut\x02Oslo", "Birch\x02Lima"}));
    ListDelAll(kept);

    // a data file loaded next is read with the native bytes again
    std::string data = Write("native", "\x01"
                                       "a,b\x02\x01"
                                       "c\x02");
    ListHead* native = ListCreate();
    OpenFileInList(native, data.c_str(), 0);
    // The comma stays text here. Had the previous import's bytes survived, "a,b" would have been
    // split.
    EXPECT_EQ(Cards(native), (std::vector<std::string>{"a,b\x02", "c\x02"}));
    ListDelAll(native);

    // before any choice the bytes are 0, 0, 0: NUL bytes end cards
    std::string raw = Write("raw", std::string("\0ab\0cd", 6));
    ListHead* zero = ListCreate();
    // One byte is card end, field end and filter at once. The card end has to win, otherwise
    // "\0ab\0cd" would become fields or lose its separators instead of giving two cards.
    ImportDelimited(zero, raw.c_str(), 0, 0, 0);
    EXPECT_EQ(Cards(zero), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_TRUE(NativeSettings());
    ListDelAll(zero);
}

TEST_F(ImportEngineTest, DBaseImportSavesTheListAndItsLayout)
{
    std::string table = Write("t.dbf", dbf::ThreeRecords());
    std::string data = fDir + "/people";
    DBaseImport result;
    ASSERT_TRUE(ImportDBase(table.c_str(), data.c_str(), &result));
    // On success the list passes to the caller, who must free it.
    ASSERT_NE(result.list, nullptr);
    EXPECT_EQ(result.status, kDBaseImported);
    EXPECT_TRUE(result.layoutWritten);
    ListHead* list = result.list;
    EXPECT_EQ(list->anzahl, 3u);
    EXPECT_EQ(list->AnzCells, 2);
    EXPECT_STREQ(list->DFName, "people");
    EXPECT_EQ(list->ismodify, 0);
    // The flag byte and the blank padding are saved as they stand in the table. Each card takes 1
    // + 1 + 10 + 1 + 8 + 1 = 22 bytes: mark, flag, then two fields with their separators.
    EXPECT_EQ(testenv::ReadFile(data), "\x01 Walnut    \x02Oslo    \x02"
                                       "\x01*Birch     \x02Lima    \x02"
                                       "\x01 Cedar     \x02"
                                       "Accra   \x02");
    BNode node(data.c_str());
    fields cell;
    // Cell numbers start at 0, so cell 1 is the second field of the table.
    ASSERT_TRUE(ReadCellLayout(node, 1, &cell));
    EXPECT_STREQ(cell.id, "TOWN");
    EXPECT_TRUE(fNotices.texts().empty());
    ListDelAll(list);
}

TEST_F(ImportEngineTest, DBaseImportKeepsAnEditorLayout)
{
    std::string table = Write("t.dbf", dbf::ThreeRecords());
    std::string data = Write("people", "\x01old\x02");
    BNode node(data.c_str());
    fields old;
    // The caption "ID0:" in the first cell is what marks the layout as the editor's. Other
    // captions are overwritten, as the next test shows.
    BoundedCopy(old.id, "ID0:", sizeof(old.id));
    ASSERT_TRUE(WriteCellLayout(node, 0, old));

    DBaseImport result;
    ASSERT_TRUE(ImportDBase(table.c_str(), data.c_str(), &result));
    EXPECT_FALSE(result.layoutWritten);
    EXPECT_EQ(fNotices.texts(),
              (std::vector<std::string>{"DBase->using old-presence settings..."}));
    fields now;
    // Opened after the import, so the check does not lean on a node opened before the data was
    // replaced.
    BNode after(data.c_str());
    ASSERT_TRUE(ReadCellLayout(after, 0, &now));
    EXPECT_STREQ(now.id, "ID0:");
    // Only the layout is kept; the old card is gone. The 8 bytes are the mark, the flag and the
    // six letters of "Walnut".
    EXPECT_EQ(testenv::ReadFile(data).substr(0, 8), "\x01 Walnut");
    ListDelAll(result.list);
}

TEST_F(ImportEngineTest, DBaseImportOverAFileReplacesItsLayoutWhole)
{
    // with the attributes on the file and beside it
    for (const char* sidecar : {"0", "1"}) {
        SCOPED_TRACE(sidecar);
        setenv("DRAVO_NO_XATTR", sidecar, 1);
        std::string table = Write("t.dbf", dbf::ThreeRecords());
        std::string data = Write(std::string("wide") + sidecar, "\x01a\x02b\x02c\x02d\x02");
        {
            // Four old cells against two table fields: cells 2 and 3 would survive if the import
            // merely overwrote what it needs. The inner block closes this node before the import
            // runs.
            BNode node(data.c_str());
            for (int32 i = 0; i < 4; i++) {
                fields cell;
                snprintf(cell.id, sizeof(cell.id), "OLD%d", int(i));
                ASSERT_TRUE(WriteCellLayout(node, i, cell));
            }
            // An attribute unrelated to the layout has to outlive the replacement. The 5 bytes
            // include the terminating NUL.
            ASSERT_EQ(node.WriteAttr("note", B_STRING_TYPE, 0, "kept", 5), 5);
        }
        DBaseImport result;
        ASSERT_TRUE(ImportDBase(table.c_str(), data.c_str(), &result));
        EXPECT_TRUE(result.layoutWritten);
        BNode node(data.c_str());
        fields cell;
        ASSERT_TRUE(ReadCellLayout(node, 0, &cell));
        EXPECT_STREQ(cell.id, "NAME");
        ASSERT_TRUE(ReadCellLayout(node, 1, &cell));
        EXPECT_STREQ(cell.id, "TOWN");
        EXPECT_FALSE(ReadCellLayout(node, 2, &cell));
        EXPECT_FALSE(ReadCellLayout(node, 3, &cell));
        char note[8] = "";
        EXPECT_EQ(node.ReadAttr("note", B_STRING_TYPE, 0, note, sizeof(note)), 5);
        char type[64] = "";
        EXPECT_GT(node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type, sizeof(type)), 0);
        EXPECT_STREQ(type, "text/x-dv_data");
        ListDelAll(result.list);
    }
    // The variable belongs to the process, so later tests would inherit the last setting.
    unsetenv("DRAVO_NO_XATTR");
}

TEST_F(ImportEngineTest, RefusedAndEmptyTables)
{
    std::string data = fDir + "/people";
    // Of 120 bytes the header takes 97. The remaining 23 hold one whole record of 19, hence "the
    // file holds 1".
    std::string bad = Write("bad.dbf", dbf::ThreeRecords().substr(0, 120));
    DBaseImport result;
    EXPECT_FALSE(ImportDBase(bad.c_str(), data.c_str(), &result));
    EXPECT_EQ(result.list, nullptr);
    EXPECT_EQ(result.status, kDBaseInvalid);
    EXPECT_NE(strstr(result.problem, "the file holds 1"), nullptr) << result.problem;
    // the importer shows the system's words, then the reader's reason
    char text[252];
    DBaseRefusedText(result, text, sizeof(text));
    EXPECT_STREQ(text, "no valid 'DBASE II'-File :( the header claims 3 records, the file holds 1");
    struct stat st;
    // A refused table must not leave a data file behind, not even an empty one.
    EXPECT_NE(stat(data.c_str(), &st), 0);

    // no records: an empty list, and an empty data file with the captions
    std::string empty = Write("empty.dbf", dbf::Table(dbf::TwoFields(), {}));
    ASSERT_TRUE(ImportDBase(empty.c_str(), data.c_str(), &result));
    EXPECT_EQ(result.status, kDBaseImported);
    EXPECT_EQ(result.list->anzahl, 0u);
    // The cell count comes from the cards, so it is 0 here although the table has two fields and
    // both captions are written.
    EXPECT_EQ(result.list->AnzCells, 0);
    EXPECT_TRUE(result.layoutWritten);
    ASSERT_EQ(stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_TRUE(fNotices.texts().empty());
    BNode emptyNode(data.c_str());
    fields caption;
    ASSERT_TRUE(ReadCellLayout(emptyNode, 1, &caption));
    EXPECT_STREQ(caption.id, "TOWN");
    ListDelAll(result.list);

    // a data file name that cannot name a list
    EXPECT_FALSE(ImportDBase(empty.c_str(), (fDir + "/").c_str(), &result));
    // Nothing follows the last slash, so there is no name for the list.
    EXPECT_EQ(result.list, nullptr);

    // a save that fails leaves what stands there without the table's captions
    std::string folder = fDir + "/folder";
    // A folder at the target path makes the save fail whatever rights the test runs with.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string table = Write("t.dbf", dbf::ThreeRecords());
    // Still true, because the list was read and belongs to the caller. The failure shows in the
    // status, and ismodify stays 1 since the cards exist only in memory.
    ASSERT_TRUE(ImportDBase(table.c_str(), folder.c_str(), &result));
    EXPECT_EQ(result.status, kDBaseNotSaved);
    EXPECT_EQ(result.list->ismodify, 1);
    EXPECT_FALSE(result.layoutWritten);
    BNode node(folder.c_str());
    attr_info info;
    EXPECT_NE(node.GetAttrInfo("dv_cell/ID0", &info), B_OK);
    ListDelAll(result.list);
}

TEST_F(ImportEngineTest, DBaseImportIntoTheDataFolder)
{
    // The data folder is found as path2app followed by "_DATA", so the trailing slash is needed.
    BoundedCopy(path2app, (fDir + "/").c_str(), sizeof(path2app));
    mkdir((fDir + "/_DATA").c_str(), 0755);
    std::string table = Write("kunden.dbf", dbf::ThreeRecords());
    DBaseImport result;
    ASSERT_TRUE(ImportDBaseToDataFolder(table.c_str(), &result));
    EXPECT_STREQ(result.list->DFName, "kunden.dbf");
    EXPECT_EQ(testenv::ReadFile(fDir + "/_DATA/kunden.dbf").size(), 3u * 22u);
    ListDelAll(result.list);

    // a data file of that name that is not loaded is never replaced
    ASSERT_TRUE(testenv::WriteFile(fDir + "/_DATA/kunden.dbf", "\x01mine\x02"));
    EXPECT_FALSE(ImportDBaseToDataFolder(table.c_str(), &result));
    EXPECT_EQ(result.status, kDBaseExists);
    EXPECT_EQ(result.list, nullptr);
    // The refusal comes with a text naming the file, and no list is handed out that would need
    // freeing.
    EXPECT_STREQ(result.problem, "'kunden.dbf' is in _DATA already");
    EXPECT_EQ(testenv::ReadFile(fDir + "/_DATA/kunden.dbf"), "\x01mine\x02");
}

TEST_F(ImportEngineTest, PreviewCheckSaysWhyAFileCannotBeShown)
{
    const std::string fifo = fDir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Sparse: 2 GiB on paper, nothing on the disk.
    const std::string huge = Write("huge", "");
    // The cast comes before the shift because 1 << 31 does not fit a 32-bit int.
    ASSERT_EQ(truncate(huge.c_str(), off_t(1) << 31), 0);
    const struct
    {
        std::string path;
        preview_check want;
    } cases[] = {
        {Write("text", "a;b\n"), kPreviewReadable},
        {Write("empty", ""), kPreviewReadable},
        {fDir + "/missing", kPreviewUnreadable},
        {fDir, kPreviewUnreadable},
        {fifo, kPreviewUnreadable}, // refused at once, no writer awaited
        {huge, kPreviewTooLarge},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckPreviewFile(c.path.c_str()), c.want) << c.path;
}

// A table whose memo file is missing is imported with empty memo fields and
// says why they are empty.
TEST_F(ImportEngineTest, DBaseImportWithoutItsMemoFileWarns)
{
    // The record is the flag, four bytes of name and the block number right-aligned in ten
    // columns, 15 bytes in all.
    std::string table = Write("notes.dbf", dbf::TypedTable({{"NAME", 'C', 4}, {"NOTE", 'M', 10}},
                                                           {" Ann          1"}, 0x83));
    DBaseImport result;
    ASSERT_TRUE(ImportDBase(table.c_str(), (fDir + "/notes").c_str(), &result)) << result.problem;
    EXPECT_EQ(result.status, kDBaseImported);
    EXPECT_NE(strstr(result.warning, "memo fields are empty"), nullptr) << result.warning;
    ASSERT_EQ(result.list->anzahl, 1u);
    // The memo field keeps its separator, so the columns stay in place, but the number 1 must not
    // appear as if it were the note.
    EXPECT_STREQ(result.list->first->card->text, " Ann \x02\x02");
    ListDelAll(result.list);
}
