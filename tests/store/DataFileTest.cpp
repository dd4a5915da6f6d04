/*
 * Round-trips card lists through real files in temporary folders: lists made by the helpers are
 * saved with ListSave, read back with LoadFileInList or OpenFileInList, and compared as cards and
 * as raw bytes. In those bytes a 1 opens a card and a 2 ends a field. Other tests provoke refusals
 * and write errors, then check that the old content, the attributes and the folder's entries are
 * as they were. The import settings of FileToRam are static and shared between tests, so a test
 * that changes them counts on the next load to put the native ones back.
 */
#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "store/DataFile.h"
#include "store/FileToRam.h"
#include "store/ProgramFolder.h"
#include "store/Search.h"
#include "tests/store/StoreTestUtil.h"

using namespace storetest;

namespace {

// Split before Birch because a hex escape takes all hex digits that follow it: \x01Birch would be
// read as \x1B and irch. The first card takes 1 + 6 + 1 + 4 + 1 = 13 bytes, the second 1 + 5 + 1 +
// 4 + 1 = 12, together 25.
const std::string kExample = "\x01Walnut\x02Oslo\x02\x01"
                             "Birch\x02Lima\x02";

// Hidden names are kept, so a temporary that a save leaves behind shows up in a comparison.
// readdir promises no order, hence the sort. A folder that cannot be opened gives an empty vector,
// because the loop ends at once on a null dir.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    if (dir != nullptr)
        closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string MimeType(const std::string& path)
{
    BNode node(path.c_str());
    BNodeInfo info(&node);
    // Starts as an empty string, so there is a terminated text to return even if GetType writes
    // nothing.
    char type[B_MIME_TYPE_LENGTH] = "";
    info.GetType(type);
    return type;
}

// The text has 46 characters and the remaining bytes are zero. The tests therefore compare it with
// memcmp over all 48 bytes; a string comparison would stop at the first zero.
const char kLayout[48] = "cell layout record of 48 bytes, kept on saving";

} // namespace

TEST(DataFile, TwoCardsMakeThe25ByteExample)
{
    ListHead* list = MakeList({"Walnut\x02Oslo\x02", "Birch\x02Lima\x02"});
    std::string path = testenv::MakeTempDir("save") + "/Trees";
    ASSERT_EQ(ListSave(list, path.c_str()), 1);
    std::string bytes = testenv::ReadFile(path);
    EXPECT_EQ(bytes.size(), 25u);
    EXPECT_EQ(bytes, kExample);
    // A made list starts out marked as changed; only a save that succeeded clears the mark.
    EXPECT_EQ(list->ismodify, 0);
    EXPECT_EQ(MimeType(path), "text/x-dv_data");
    ListDelAll(list);
}

TEST(DataFile, SaveAndLoadGiveTheSameCards)
{
    // The shapes a save must not alter: an empty card, text without a field end, text after the
    // last field end, UTF-8 of two and three bytes, bytes from 0x7f up, and a card of 5119 bytes,
    // the most the scanner puts into one card.
    const std::vector<std::string> cards = {"Walnut\x02Oslo\x02",
                                            "",
                                            "only text, no field",
                                            "a\x02\x02"
                                            "b\x02"
                                            "trailing",
                                            "\xc3\x84pfel\x02\xe2\x82\xac 3\x02",
                                            std::string(5119, 'z'),
                                            "\x7f\xff\x80\x02"};
    ListHead* list = MakeList(cards);
    std::string path = testenv::MakeTempDir("round") + "/Mixed list";
    ASSERT_EQ(ListSave(list, path.c_str()), 1);
    ListDelAll(list);

    ListHead* loaded = ListCreate();
    // A stray value, so that the check for 0 below proves that the load resets it.
    loaded->treffer = 7;
    ASSERT_EQ(OpenFileInList(loaded, path.c_str(), 0), 1);
    EXPECT_EQ(Cards(loaded), cards);
    EXPECT_STREQ(loaded->DFName, "Mixed list");
    // The most field ends in one card, here the fourth: a, an empty field and b make 3, and the
    // text trailing behind them adds none.
    EXPECT_EQ(loaded->AnzCells, 3);
    EXPECT_EQ(loaded->ismodify, 0);
    EXPECT_EQ(loaded->progress, 0);
    EXPECT_EQ(loaded->treffer, 0u);
    EXPECT_TRUE(Consistent(loaded));

    // The loaded cards live on when edited, removed and saved again.
    loaded->first->card->ToLow();
    ASSERT_EQ(ListRemove(loaded, loaded->first->next), 1);
    ASSERT_EQ(ModifyIndexNr(loaded, 1, "edited\x02"), 1);
    ASSERT_EQ(ListInputC(loaded, "new\x02"), 1);
    ASSERT_EQ(ListSave(loaded, path.c_str()), 1);
    ListDelAll(loaded);
    ListHead* again = ListCreate();
    OpenFileInList(again, path.c_str(), 0);
    // Repeats the edits on the plain vector in the same order. Once the empty card is removed,
    // index 1 is the card that said only text, no field, so that is the one that turns into
    // edited.
    std::vector<std::string> expected = cards;
    expected[0] = "walnut\x02oslo\x02";
    expected.erase(expected.begin() + 1);
    expected[1] = "edited\x02";
    expected.push_back("new\x02");
    EXPECT_EQ(Cards(again), expected);
    ListDelAll(again);
}

// The first mark opens a card and does not end an empty one before it: 1, 1, a, 2 gives one empty
// card and then a with its field end. A readable file without any card still counts as loaded, so
// the result is 1 with an empty list.
TEST(DataFile, LoadingFollowsTheFileBytes)
{
    using V = std::vector<std::string>;
    struct Case
    {
        const char* what;
        std::string bytes;
        V cards;
        // The expected AnzCells, which is the largest number of field ends in one card and not
        // their sum: the example has four of them in two cards and gives 2.
        int32 fields;
    } cases[] = {
        {"example", kExample, V{"Walnut\x02Oslo\x02", "Birch\x02Lima\x02"}, 2},
        {"only a mark", "\x01", V{}, 0},
        {"empty then a", Bytes({1, 1, 'a', 2}), V{"", "a\x02"}, 1},
        {"zero length", "", V{}, 0},
        {"no leading mark keeps its first byte",
         "xab\x02\x01"
         "c",
         V{"xab\x02", "c"}, 1},
    };
    std::string folder = testenv::MakeTempDir("load");
    for (const Case& c : cases) {
        std::string path = folder + "/list";
        ASSERT_TRUE(testenv::WriteFile(path, c.bytes));
        ListHead* list = ListCreate();
        EXPECT_EQ(LoadFileInList(list, path.c_str()), 1) << c.what;
        EXPECT_EQ(Cards(list), c.cards) << c.what;
        EXPECT_EQ(list->AnzCells, c.fields) << c.what;
        EXPECT_TRUE(Consistent(list)) << c.what;
        ListDelAll(list);
    }
}

// The cards the scanner alone cuts from the file, with the most separators
// of any of them (the count of fields) and 1 + the number of the first cut one.
std::vector<std::string> ScannerCards(const std::string& path, int32* fields, uint32* firstCut)
{
    FileToRam buffer(path.c_str());
    std::vector<std::string> cards;
    *fields = 0;
    *firstCut = 0;
    while (char* text = buffer.ScanDaten()) {
        // Copied as a C string, so a card that holds a byte 0, possible when no byte is dropped,
        // is taken only up to that byte.
        cards.emplace_back(text);
        // LastCardWasCut speaks of the card just returned, so it is asked before the next
        // ScanDaten. Cards are numbered from 1 here, which leaves 0 to say that none was cut;
        // list->firstLongCard is compared with this number.
        if (buffer.LastCardWasCut() && *firstCut == 0)
            *firstCut = uint32(cards.size());
        *fields = std::max(*fields, int32(std::count(cards.back().begin(), cards.back().end(), 2)));
    }
    return cards;
}

// Large files are cut into cards while they are read, in pieces of 4 MB on
// several threads: the cards, their order, links, index, count of fields and
// long-card mark are the scanner's, also where marks, long cards and bytes
// the scanner drops meet the seams between pieces, and the buffer's bytes
// stay the file's when the scanner has to take over.
TEST(DataFile, LoadingInPiecesGivesTheScannersCards)
{
    // 4 << 20 is 4194304 bytes. It has to equal the piece size of the loader: with another value
    // the test would still pass, but its special bytes would no longer lie at the seams.
    const size_t seam = size_t(4) << 20;
    // Cards of many lengths and field counts, up to at least bytes.
    auto cards = [](size_t bytes) {
        std::string text;
        // Card 10, for example, gets 10 * 7 % 150 = 70 letters k and 10 % 9 = 1 field. No card
        // here has more than 8 fields, so the longer run of field ends in tail makes the last card
        // the one that decides AnzCells.
        for (uint32 i = 0; text.size() < bytes; i++) {
            text += '\x01';
            text += std::string(i * 7 % 150, char('a' + i % 26));
            for (uint32 f = 0; f < i % 9; f++)
                text += "f\x02";
        }
        return text;
    };
    // base with what at offset at (what replaces the bytes there).
    auto with = [](std::string base, size_t at, const std::string& what) {
        // Overwrites as many bytes as what holds and inserts none, so the length of the text and
        // the offsets behind the change stay as they were.
        base.replace(at, what.size(), what);
        return base;
    };
    // At least 8388608 + 12345 = 8400953 bytes: two full pieces and a short third one, and so two
    // seams.
    const std::string plain = cards(2 * seam + 12345);
    // Both texts begin with a mark and lie on either side of the 5119 bytes at which the scanner
    // ends a card. Placed at seam - 3000, they have 3000 bytes before the seam, mark included, and
    // the rest behind it.
    const std::string longCard = std::string(1, '\x01') + std::string(5119, 'L');
    const std::string almostLong = std::string(1, '\x01') + std::string(5118, 'L');
    const std::string tail = std::string("\x01z\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02");
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"plain cards", plain},
        {"marks on both sides of a seam", with(plain, seam - 1, "\x01\x01\x01")},
        {"a mark that begins a piece", with(plain, seam, "\x01\x02\x02")},
        {"no mark at the start", with(plain, 0, "xy")},
        {"a mark as the last byte", plain + "\x01"},
        {"most fields in the last card", plain + tail},
        {"fields of a card across a seam",
         with(plain, seam - 8, "\x01\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02")},
        {"a card of 5118 bytes across a seam", with(plain, seam - 3000, almostLong)},
        {"a card of 5119 bytes across a seam", with(plain, seam - 3000, longCard)},
        {"a card of 5119 bytes inside a piece", with(plain, seam + 100000, longCard)},
        {"a long card at the end", plain + longCard},
        {"a byte 0 in the last piece", with(plain, 2 * seam + 99, std::string(1, '\0'))},
        {"a byte 0 in the first piece", with(plain, 99, std::string(1, '\0'))},
        {"a piece without a mark", plain + std::string(seam + 10, 'M')},
        {"small", "\x01"
                  "a\x02\x01\x01"
                  "b"},
    };
    std::string folder = testenv::MakeTempDir("pieces");
    // Settings that change no byte: native, a byte to drop that the cards
    // hold, none to drop (a byte 0 then stays), no field delimiter.
    struct Settings
    {
        unsigned char mark, fieldEnd, drop;
    };
    // The letter q does occur: card 16 of the plain text is 112 letters q and seven fields, so
    // with q dropped only its field ends remain. A setting of 255 matches no byte, as a data byte
    // is compared as a signed value.
    const Settings natives[] = {{1, 2, 0}, {1, 2, 'q'}, {1, 2, 255}, {1, 255, 0}};
    for (const char* threads : {"1", "3"}) {
        ThreadsSetting setting(threads);
        for (const Settings& settings : natives) {
            if (threads[0] == '1' && settings.drop != 0)
                continue; // one thread: the native settings only
            for (const Case& c : cases) {
                std::string path = folder + "/list";
                ASSERT_TRUE(testenv::WriteFile(path, c.bytes));
                // Needed anew for each case: the scanner and the load after it both work with
                // these static settings, and the load then resets them.
                FileToRam::SetStaticImpDefs(settings.mark, settings.fieldEnd, settings.drop, true);
                int32 fields = 0;
                uint32 firstCut = 0;
                // Taken before the load, while the settings of this case are still in force.
                const std::vector<std::string> expected = ScannerCards(path, &fields, &firstCut);
                ListHead* list = ListCreate();
                // (the load restores the native settings at its end)
                EXPECT_EQ(LoadFileInList(list, path.c_str()), 1) << c.what;
                const std::string what = std::string(c.what) + ", threads " + threads + ", drop " +
                                         std::to_string(settings.drop);
                // Compared inside EXPECT_TRUE, so a failure prints the name of the case and not
                // megabytes of cards.
                EXPECT_TRUE(Cards(list) == expected) << what;
                EXPECT_EQ(list->AnzCells, fields) << what;
                EXPECT_TRUE(Consistent(list)) << what;
                EXPECT_EQ(list->firstLongCard, firstCut) << what;
                ListDelAll(list);
            }
        }
    }
}

TEST(DataFile, LoadingRestoresTheNativeSettings)
{
    std::string path = testenv::MakeTempDir("import") + "/import.csv";
    // With the newline as card mark the file starts with one, just as a native file starts with a
    // byte 1. The newline at the end closes the card of c and d and opens no further one.
    ASSERT_TRUE(testenv::WriteFile(path, "\na,b\nc,d\n"));
    FileToRam::SetStaticImpDefs('\n', ',', '"', true);
    ListHead* imported = ListCreate();
    LoadFileInList(imported, path.c_str());
    EXPECT_EQ(Cards(imported), (std::vector<std::string>{"a\x02"
                                                         "b",
                                                         "c\x02"
                                                         "d"}));
    EXPECT_EQ(FileToRam::send, 1);
    EXPECT_EQ(FileToRam::fend, 2);
    EXPECT_EQ(FileToRam::dnicht, 0);
    ListDelAll(imported);

    ListHead* native = ListCreate();
    // No settings are given this time. The text holds no byte 1, so the whole file, its first
    // newline included, becomes a single card.
    LoadFileInList(native, path.c_str());
    EXPECT_EQ(Cards(native), (std::vector<std::string>{"\na,b\nc,d\n"}));
    ListDelAll(native);
}

TEST(DataFile, UnreadableFileGivesAnEmptyListNamedAfterIt)
{
    DiagCapture diag;
    ListHead* list = ListCreate();
    std::string path = testenv::MakeTempDir("gone") + "/Gone";
    // Only the folder is made, not the file, so the open fails. The name is still taken from the
    // last part of the path.
    EXPECT_EQ(OpenFileInList(list, path.c_str(), 0), 0);
    EXPECT_EQ(list->anzahl, 0u);
    EXPECT_STREQ(list->DFName, "Gone");
    EXPECT_EQ(list->ismodify, 0);
    EXPECT_EQ(list->AnzCells, 0);
    EXPECT_NE(diag.text().find("<Err-loading>"), std::string::npos);
    ListDelAll(list);
}

TEST(DataFile, NamesThatCannotNameAListAreRefused)
{
    NoticeRecorder notices;
    std::string dir = UseProgramFolder();
    std::string folder = testenv::MakeTempDir("names");
    std::string longName = std::string(52, 'n');
    // The file exists and holds good cards, so the 0 below comes from its name of 52 characters
    // and not from a failed read.
    ASSERT_TRUE(testenv::WriteFile(folder + "/" + longName, kExample));

    ListHead* list = ListCreate();
    EXPECT_EQ(OpenFileInList(list, (folder + "/" + longName).c_str(), 0), 0);
    EXPECT_EQ(list->anzahl, 0u);
    EXPECT_STREQ(list->DFName, "unnamed");
    // A path that ends in a slash has no last part that could name the list.
    EXPECT_EQ(OpenFileInList(list, (folder + "/").c_str(), 0), 0);
    FileToRam::SetStaticImpDefs('\n', ',', '"', true);
    // With 1 as last argument the name is looked up in the data folder, which ../ would leave. The
    // import settings are set just before, to show that this early refusal resets them too.
    EXPECT_EQ(OpenFileInList(list, "../outside", 1), 0);
    EXPECT_EQ(FileToRam::send, 1); // refused or not, the load ends native
    EXPECT_EQ(FileToRam::fend, 2);
    EXPECT_EQ(FileToRam::dnicht, 0);
    // Three refused opens, three notices; the refused save below adds the fourth.
    EXPECT_EQ(notices.texts().size(), 3u);

    // A name that leads out of the data folder is never written to.
    ListInputC(list, "card\x02");
    // Written straight into DFName, past the checks of OpenFileInList, so ListSave itself has to
    // refuse it. The data folder lies directly in the program folder, so ../escaped would end up
    // in dir, where access then looks for it.
    BoundedCopy(list->DFName, "../escaped");
    EXPECT_EQ(ListSave(list), 0);
    EXPECT_EQ(access((dir + "escaped").c_str(), F_OK), -1);
    EXPECT_EQ(list->ismodify, 1);
    EXPECT_EQ(notices.texts().size(), 4u);
    ListDelAll(list);
}

TEST(DataFile, SavesIntoTheDataFolderUnderItsName)
{
    std::string dir = UseProgramFolder();
    ListHead* list = MakeList({"Walnut\x02Oslo\x02", "Birch\x02Lima\x02"});
    BoundedCopy(list->DFName, "Trees");
    // Without a path the target is made from the data folder and DFName, the same place
    // OpenFileInList reads from when its last argument is 1.
    ASSERT_EQ(ListSave(list), 1);
    EXPECT_EQ(testenv::ReadFile(dir + "_DATA/Trees"), kExample);
    ListDelAll(list);

    ListHead* loaded = ListCreate();
    ASSERT_EQ(OpenFileInList(loaded, "Trees", 1), 1);
    EXPECT_EQ(loaded->anzahl, 2u);
    EXPECT_STREQ(loaded->DFName, "Trees");
    ListDelAll(loaded);
}

TEST(DataFile, EmptyListLeavesTheFileUntouched)
{
    DiagCapture diag;
    std::string path = testenv::MakeTempDir("empty") + "/Keep";
    ASSERT_TRUE(testenv::WriteFile(path, kExample));
    ListHead* list = ListCreate();
    LoadFileInList(list, path.c_str());
    // Emptying a loaded list leaves it marked as changed. Saving it would replace the user's cards
    // with nothing, so ListSave returns 0 and leaves both the file and the mark alone.
    while (list->first != nullptr)
        ListRemove(list, list->first);
    EXPECT_EQ(ListSave(list, path.c_str()), 0);
    EXPECT_EQ(testenv::ReadFile(path), kExample);
    EXPECT_EQ(list->ismodify, 1);
    EXPECT_NE(diag.text().find("LS:Empty!\n"), std::string::npos);
    ListDelAll(list);
    EXPECT_EQ(ListSave(nullptr), 0);
    EXPECT_NE(diag.text().find(" No List!\n"), std::string::npos);
}

TEST(DataFile, SavingKeepsAttributesModeAndLinks)
{
    std::string folder = testenv::MakeTempDir("attrs");
    std::string path = folder + "/Layout";
    ASSERT_TRUE(testenv::WriteFile(path, kExample));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    {
        BNode node(path.c_str());
        ASSERT_EQ(node.WriteAttr("dv_cell/ID0", B_STRING_TYPE, 0, kLayout, 48), 48);
    }
    // The link's target is a relative name, so it is looked up in the link's own folder.
    ASSERT_EQ(symlink("Layout", (folder + "/Link").c_str()), 0);

    ListHead* list = MakeList({"changed\x02"});
    // Saved through the link: the new bytes have to reach Layout. A save that renamed its
    // temporary over the given path would turn the link into a plain file, which the lstat below
    // would show.
    ASSERT_EQ(ListSave(list, (folder + "/Link").c_str()), 1);
    EXPECT_EQ(testenv::ReadFile(path), "\x01"
                                       "changed\x02");
    // Larger than the 48 bytes of the record, so a record that had grown would give another count.
    char layout[64] = {};
    BNode node(path.c_str());
    EXPECT_EQ(node.ReadAttr("dv_cell/ID0", B_STRING_TYPE, 0, layout, sizeof(layout)), 48);
    EXPECT_EQ(memcmp(layout, kLayout, 48), 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(lstat((folder + "/Link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"Layout", "Link"}));
    ListDelAll(list);
}

TEST(DataFile, AWriteErrorLeavesTheOldFileWhole)
{
    DiagCapture diag;
    std::string folder = testenv::MakeTempDir("full");
    std::string path = folder + "/Precious";
    ASSERT_TRUE(testenv::WriteFile(path, kExample));
    {
        BNode node(path.c_str());
        ASSERT_EQ(node.WriteAttr("dv_cell/ID0", B_STRING_TYPE, 0, kLayout, 48), 48);
    }
    // Each card takes 1 + 100 + 1 = 102 bytes in the file, 204000 in all, so the limit of 4096
    // bytes is met early in the save.
    std::vector<std::string> cards(2000, std::string(100, 'c') + "\x02");
    ListHead* list = MakeList(cards);
    ASSERT_EQ(list->ismodify, 1);

    // The file system refuses every byte beyond 4 KiB, as a full disk would.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error, which is what ListSave has to handle.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int saved = ListSave(list, path.c_str());
    // Limit and signal handler hold for the whole process, so both are put back before the checks
    // run.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(saved, 0);
    EXPECT_EQ(list->ismodify, 1);
    EXPECT_EQ(testenv::ReadFile(path), kExample);
    char layout[64] = {};
    BNode node(path.c_str());
    EXPECT_EQ(node.ReadAttr("dv_cell/ID0", B_STRING_TYPE, 0, layout, sizeof(layout)), 48);
    EXPECT_EQ(memcmp(layout, kLayout, 48), 0);
    // The unfinished temporary must be gone as well, not only the old file kept.
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"Precious"});
    EXPECT_NE(diag.text().find("LS: not saved: '" + path + "'"), std::string::npos);

    // With room again the same save goes through.
    ASSERT_EQ(ListSave(list, path.c_str()), 1);
    EXPECT_EQ(testenv::ReadFile(path).size(), 2000u * 102u);
    ListDelAll(list);
}

// A long list is written in runs of many cards: the bytes are the cards one
// after the other; a write error after the first runs leaves the old file
// whole.
TEST(DataFile, ALongListIsWrittenInRuns)
{
    std::vector<std::string> cards;
    unsigned seed = 11;
    for (int i = 0; i < 150000; i++) {
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same cards in
        // each run.
        seed = seed * 1103515245u + 12345u;
        // About one card in 97 has the full 5119 bytes; the others have 0 to 179. The shift takes
        // higher bits of seed, as the low bits of such a generator repeat after few steps.
        size_t length = seed % 97 == 0 ? 5119 : (seed >> 8) % 180;
        std::string card(length, char('a' + i % 26));
        for (size_t k = 7; k < length; k += 11)
            card[k] = 0x02;
        cards.push_back(card);
    }
    ListHead* list = MakeLongList(cards);
    // a card made apart from the others
    ASSERT_EQ(ModifyIndexNr(list, 70000, "edited\x02"), 1);
    cards[70000] = "edited\x02";
    std::string expected;
    for (const std::string& card : cards)
        expected += '\x01' + card;
    const std::string folder = testenv::MakeTempDir("runs");
    const std::string path = folder + "/Long";
    // The second round saves once more after a failed save, which shows that the failure left the
    // list and the file in working order.
    for (int round = 0; round < 2; round++) {
        ASSERT_EQ(ListSave(list, path.c_str()), 1);
        EXPECT_TRUE(testenv::ReadFile(path) == expected);

        DiagCapture diag;
        struct rlimit old;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        // 3145728 bytes, so the error comes in the middle of the save, after much has already been
        // written.
        small.rlim_cur = 3 << 20;
        void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The good save just cleared the mark; set again, the list stands for one with unsaved
        // changes.
        list->ismodify = 1;
        int saved = ListSave(list, path.c_str());
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(saved, 0);
        EXPECT_TRUE(testenv::ReadFile(path) == expected);
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"Long"});
    }
    ListDelAll(list);
}

TEST(DataFile, AFolderThatCannotBeWrittenIsReported)
{
    DiagCapture diag;
    ListHead* list = MakeList({"a\x02"});
    // The folder called missing is not created, so no file can be made in it, neither the list nor
    // a temporary.
    std::string path = testenv::MakeTempDir("nofolder") + "/missing/List";
    EXPECT_EQ(ListSave(list, path.c_str()), 0);
    EXPECT_EQ(list->ismodify, 1);
    EXPECT_NE(diag.text().find(path), std::string::npos);
    ListDelAll(list);
}

namespace {

// Gives the attribute as text, at most 15 bytes of it, which is enough for the five-byte values
// used below. A count of 0 or a negative one from ReadAttr gives an empty string.
std::string LayoutOf(const std::string& path)
{
    BNode node(path.c_str());
    char text[16] = "";
    ssize_t got = node.ReadAttr("dv_cell/ID0", B_STRING_TYPE, 0, text, sizeof(text) - 1);
    return got > 0 ? std::string(text, size_t(got)) : std::string();
}

// The caller owns the list and frees it with ListDelAll. The check is an EXPECT because ASSERT_EQ
// returns without a value, which a function with a result does not allow.
ListHead* Loaded(const std::string& path)
{
    ListHead* list = ListCreate();
    EXPECT_EQ(LoadFileInList(list, path.c_str()), 1);
    return list;
}

} // namespace

// Two writers loaded the same file: the first save wins, the second is
// refused and leaves the first one's content and attributes; asked to, it
// replaces them. A save under another name carries the loaded file's layout.
TEST(DataFile, ASaveOverAFileChangedSinceTheLoadIsRefused)
{
    for (const char* sidecar : {"0", "1"}) {
        SCOPED_TRACE(sidecar);
        // With 1 the attributes are kept in a file beside the list, so the folder is expected to
        // hold two entries instead of one.
        setenv("DRAVO_NO_XATTR", sidecar, 1);
        std::string folder = testenv::MakeTempDir("race");
        std::string path = folder + "/Trees";
        ASSERT_TRUE(testenv::WriteFile(path, "\x01oak\x02\x01oak\x02"));
        {
            BNode node(path.c_str());
            ASSERT_EQ(node.WriteAttr("dv_cell/ID0", B_STRING_TYPE, 0, "first", 5), 5);
        }
        // Both lists are loaded before either is saved, so both know the file in the same state.
        ListHead* winner = Loaded(path);
        ListHead* loser = Loaded(path);
        ListInputC(winner, "elm\x02");
        ASSERT_EQ(ListSave(winner, path.c_str()), 1);
        {
            // The layout changes after the winner's save. This alone must not make the file count
            // as changed for the winner, whose next save has to go through, and later has to
            // outlive the saves that follow.
            BNode node(path.c_str());
            ASSERT_EQ(node.WriteAttr("dv_cell/ID0", B_STRING_TYPE, 0, "later", 5), 5);
        }
        const std::string won = testenv::ReadFile(path);

        ListInputC(loser, "ash\x02");
        ListFileProblem problem;
        EXPECT_EQ(ListSave(loser, path.c_str(), &problem), 0);
        // ESTALE tells this refusal apart from a write that failed. The list keeps its mark, so
        // the new card is not taken for saved.
        EXPECT_EQ(problem.error, ESTALE);
        EXPECT_FALSE(problem.saved);
        EXPECT_NE(strstr(problem.text, "changed since the list was loaded"), nullptr);
        EXPECT_EQ(loser->ismodify, 1);
        EXPECT_EQ(testenv::ReadFile(path), won);
        EXPECT_EQ(LayoutOf(path), "later");
        EXPECT_EQ(FolderEntries(folder).size(), sidecar[0] == '1' ? 2u : 1u);

        // the winner saves again over its own save
        ASSERT_EQ(ListSave(winner, path.c_str()), 1);
        // under another name: the layout of the file it was loaded from goes along
        std::string other = folder + "/Copy";
        ASSERT_EQ(ListSave(winner, other.c_str()), 1);
        EXPECT_EQ(LayoutOf(other), "later");

        // Accepts the file as it now is for this list. The same save that was refused above then
        // replaces the winner's cards, but still keeps the attribute.
        ListAcceptChangedFile(loser, path.c_str());
        ASSERT_EQ(ListSave(loser, path.c_str()), 1);
        EXPECT_NE(testenv::ReadFile(path).find("ash"), std::string::npos);
        EXPECT_EQ(LayoutOf(path), "later");
        ListDelAll(winner);
        ListDelAll(loser);
    }
    unsetenv("DRAVO_NO_XATTR");
}

// A save removes the temporaries earlier kills left beside the file (in the
// data folder: those of any file there), and only those: not one a writer
// holds, nothing else.
TEST(DataFile, ASaveRemovesTheTemporariesACrashLeft)
{
    std::string folder = testenv::MakeTempDir("stale");
    std::string path = folder + "/Trees";
    ASSERT_TRUE(testenv::WriteFile(path, "\x01oak\x02"));
    // Makes a file in folder and, with old, sets its access and modification time back by an hour.
    auto make = [&](const std::string& name, bool old) {
        std::string file = folder + "/" + name;
        EXPECT_TRUE(testenv::WriteFile(file, "left"));
        if (old) {
            struct timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
            EXPECT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        }
        return file;
    };
    make(".Trees.Ab12Cd", true);
    make("..Trees.Ab12Cd.dvattr", true);
    make(".Trees.Yo0ng1", false);
    std::string held = make(".Trees.He1d00", true);
    // Seven characters follow the last dot where the temporaries have six, so this name is not
    // taken for one.
    make(".Trees.notmine", true);
    make(".Other.Ab12Cd", true);
    make("..Gone.Zz99Yy.dvattr", false); // its temporary was renamed into place
    make(".Kept.dvattr", false);
    // A flock lock belongs to the open file and not to the process. The save opens the file on its
    // own and so meets this lock although it runs in the same process.
    int fd = open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);

    ListHead* list = ListCreate();
    ASSERT_EQ(LoadFileInList(list, path.c_str()), 1);
    ASSERT_EQ(ListSave(list, path.c_str()), 1);
    // Closing gives up the lock, so it may happen only after the save has looked at the file.
    close(fd);
    std::vector<std::string> left = FolderEntries(folder);
    std::sort(left.begin(), left.end());
    // The age does not decide: .Trees.Yo0ng1 is new and goes, while .Trees.He1d00 is an hour old
    // and stays because of its lock. The leftovers of Other and Gone stay because here only those
    // of the saved file are removed.
    EXPECT_EQ(left,
              (std::vector<std::string>{"..Gone.Zz99Yy.dvattr", ".Kept.dvattr", ".Other.Ab12Cd",
                                        ".Trees.He1d00", ".Trees.notmine", "Trees"}));
    ListDelAll(list);

    // in the data folder, what other files' saves left goes too
    folder = std::string(ProgramFolder()) + "_DATA";
    // The result is not checked, since the folder may already exist.
    mkdir(folder.c_str(), 0755);
    path = folder + "/Trees";
    ASSERT_TRUE(testenv::WriteFile(path, "\x01oak\x02"));
    make(".Other.Ab12Cd", false);
    make("..Gone.Zz99Yy.dvattr", false);
    make(".Kept.dvattr", false);
    list = ListCreate();
    ASSERT_EQ(LoadFileInList(list, path.c_str()), 1);
    ASSERT_EQ(ListSave(list, path.c_str()), 1);
    left = FolderEntries(folder);
    std::sort(left.begin(), left.end());
    // The save of Trees has also cleared away what belongs to Other and Gone. The attribute file
    // of Kept stays, as its name has no six-character ending of a temporary.
    EXPECT_EQ(left, (std::vector<std::string>{".Kept.dvattr", "Trees"}));
    ListDelAll(list);
}
