#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "store/DataFile.h"
#include "store/FileToRam.h"
#include "store/TextToData.h"
#include "tests/store/StoreTestUtil.h"

using namespace storetest;

namespace {

struct Settings
{
    uint8 mark, fieldEnd, drop;
};

const char kOld[] = "\x01old file";

struct Outcome
{
    text_to_data_state state;
    std::string bytes; // of the target afterwards
    TextToDataCounts counts;
};

// The text at path written straight to a target that held kOld.
Outcome Straight(const std::string& path, const std::string& target, Settings s, size_t run)
{
    EXPECT_TRUE(testenv::WriteFile(target, kOld));
    Outcome outcome;
    ListFileProblem problem;
    outcome.state = WriteTextAsDataFile(path.c_str(), target.c_str(), s.mark, s.fieldEnd, s.drop,
                                        &outcome.counts, &problem, run);
    outcome.bytes = testenv::ReadFile(target);
    return outcome;
}

// The same text loaded into a list with the settings and saved: the
// reference. false when it gives no cards (nothing is saved).
bool ThroughAList(const std::string& path, const std::string& target, Settings s,
                  std::string* bytes, TextToDataCounts* counts)
{
    ListHead* list = ListCreate();
    FileToRam::SetStaticImpDefs(s.mark, s.fieldEnd, s.drop, true);
    EXPECT_EQ(LoadFileInList(list, path.c_str()), 1);
    const bool any = list->anzahl > 0;
    if (any) {
        EXPECT_EQ(ListSave(list, target.c_str()), 1);
        *bytes = testenv::ReadFile(target);
        counts->cards = list->anzahl;
        counts->fields = list->AnzCells;
    }
    ListDelAll(list);
    return any;
}

// Checks one text: a written file is the list's, byte for byte, with its
// counts; a text sent the list's way left the old file alone. expected,
// when given, is the way it must take.
void Check(const std::string& folder, const std::string& text, Settings s, size_t run,
           const text_to_data_state* expected, const std::string& what)
{
    const std::string path = folder + "/text";
    ASSERT_TRUE(testenv::WriteFile(path, text));
    const Outcome outcome = Straight(path, folder + "/straight", s, run);
    if (expected != nullptr) {
        EXPECT_EQ(outcome.state, *expected) << what;
    }
    if (outcome.state == kTextToDataListsWay) {
        EXPECT_EQ(outcome.bytes, kOld) << what;
        return;
    }
    ASSERT_EQ(outcome.state, kTextToDataWritten) << what;
    std::string bytes;
    TextToDataCounts counts;
    ASSERT_TRUE(ThroughAList(path, folder + "/listed", s, &bytes, &counts)) << what;
    EXPECT_EQ(outcome.bytes, bytes) << what;
    EXPECT_EQ(outcome.counts.cards, counts.cards) << what;
    EXPECT_EQ(outcome.counts.fields, counts.fields) << what;
}

} // namespace

// Texts of every kind the import meets, under the settings a user gives, cut
// in runs of many sizes so that marks, field ends and long cards meet the
// seams: what is written straight is what a list would save.
TEST(TextToData, WritesWhatTheListWouldSave)
{
    const std::string folder = testenv::MakeTempDir("text-to-data");
    std::string lines;
    for (int i = 0; i < 2000; i++)
        lines += std::to_string(i) + ",Birch Alder," + std::string(size_t(i % 97), 'x') + "," +
                 std::string(size_t(i % 5), ',') + "\n";
    const std::string long5118 = "a," + std::string(5116, 'L') + "\n";
    const std::string long5119 = "a," + std::string(5117, 'L') + "\n";
    const text_to_data_state written = kTextToDataWritten, listsWay = kTextToDataListsWay;
    struct Case
    {
        const char* what;
        std::string text;
        text_to_data_state csv; // under LF , "
    } cases[] = {
        {"lines", lines, written},
        {"no line feed at the end", lines + "last,card", written},
        {"a line feed first", "\n" + lines, written},
        {"empty lines", "a\n\n\nb,c\n\n", written},
        {"one line feed", "\n", listsWay},
        {"two line feeds", "\n\n", written},
        {"card and field marks of a data file inside", "a\x01x,b\x02y\nz\x01\n", written},
        {"CR LF", "a,b\r\nc,d\r\n", written},
        {"UTF-8 and high bytes", "\xc3\xa4\xc3\xb6,\xff\xfe\n\x80,\x81\n", written},
        {"a card of 5118 bytes", lines + long5118 + lines, written},
        {"a card of 5119 bytes", lines + long5119 + lines, listsWay},
        {"a long last card", lines + long5119.substr(0, 5119), listsWay},
        {"a byte to drop", lines + "\"quoted\",b\n", listsWay},
        {"a byte 0", lines + std::string(1, '\0') + "x\n", listsWay},
    };
    const Settings csv{'\n', ',', '"'};
    const Settings others[] = {
        {'\n', '\t', 255}, // nothing to drop
        {'\n', 255, 0},    // no field ends
        {';', ',', '"'},   // another mark
        {'\n', 2, 0},      // the field ends as they are
        {1, 2, 0},         // a data file taken as text
    };
    for (size_t run : {size_t(0), size_t(64), size_t(7), size_t(100), size_t(4096)}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + ", run " + std::to_string(run);
            Check(folder, c.text, csv, run, &c.csv, what);
            for (const Settings& s : others)
                Check(folder, c.text, s, run, nullptr,
                      what + ", mark " + std::to_string(s.mark) + " field end " +
                          std::to_string(s.fieldEnd));
        }
    }
    // Settings a straight write cannot stand for go the list's way at once.
    const Settings refused[] = {{0, ',', 0},  {2, ',', 0},    {200, ',', 0},   {'\n', '\n', 0},
                                {'\n', 0, 0}, {'\n', ',', 2}, {'\n', ',', ','}};
    for (const Settings& s : refused)
        Check(folder, lines, s, 0, &listsWay,
              "settings " + std::to_string(s.mark) + " " + std::to_string(s.fieldEnd) + " " +
                  std::to_string(s.drop));
}

// Random texts over the bytes that matter, against the list.
TEST(TextToData, RandomTextsMatchTheList)
{
    const std::string folder = testenv::MakeTempDir("text-to-data-random");
    std::mt19937 random(20270104);
    const char alphabet[] = {'a', 'b', ',', '\n', '\n', '\t', ';', '"', 1, 2, char(0xc3), 0};
    const Settings settings[] = {
        {'\n', ',', '"'}, {'\n', '\t', 255}, {';', ',', 0}, {'\n', 255, 'b'}, {1, 2, 0}};
    int straight = 0;
    for (int round = 0; round < 400; round++) {
        std::string text(size_t(random() % 300) + 1, 'a');
        // mostly without the rare bytes, so that many go straight
        const size_t kinds = round % 3 == 0 ? sizeof(alphabet) : 7;
        for (char& c : text)
            c = alphabet[random() % kinds];
        if (round % 10 == 0)
            text.insert(random() % text.size(), std::string(5117 + random() % 4, 'L'));
        const Settings s = settings[random() % 5];
        const std::string path = folder + "/text";
        ASSERT_TRUE(testenv::WriteFile(path, text));
        const size_t run = 1 + random() % 80;
        const Outcome outcome = Straight(path, folder + "/straight", s, run);
        std::string bytes;
        TextToDataCounts counts;
        const bool cards = ThroughAList(path, folder + "/listed", s, &bytes, &counts);
        if (outcome.state == kTextToDataListsWay) {
            EXPECT_EQ(outcome.bytes, kOld);
            continue;
        }
        straight++;
        ASSERT_EQ(outcome.state, kTextToDataWritten);
        ASSERT_TRUE(cards) << "round " << round;
        EXPECT_EQ(outcome.bytes, bytes) << "round " << round;
        EXPECT_EQ(outcome.counts.cards, counts.cards) << "round " << round;
        EXPECT_EQ(outcome.counts.fields, counts.fields) << "round " << round;
    }
    EXPECT_GT(straight, 150);
}

// The new file is a data file with the text's attributes; a folder that is
// not there fails with its reason and no file; the text written over itself
// goes the list's way, which reads it whole first.
TEST(TextToData, AttributesFailuresAndTheTextItself)
{
    const std::string folder = testenv::MakeTempDir("text-to-data-attributes");
    const std::string path = folder + "/text";
    ASSERT_TRUE(testenv::WriteFile(path, "a,b\nc,d\n"));
    {
        BNode node(path.c_str());
        ASSERT_EQ(node.WriteAttr("note", B_STRING_TYPE, 0, "kept", 5), 5);
    }
    const std::string target = folder + "/List";
    TextToDataCounts counts;
    ListFileProblem problem;
    ASSERT_EQ(WriteTextAsDataFile(path.c_str(), target.c_str(), '\n', ',', '"', &counts, &problem),
              kTextToDataWritten);
    EXPECT_EQ(testenv::ReadFile(target), "\x01"
                                         "a\x02"
                                         "b\x01"
                                         "c\x02"
                                         "d");
    EXPECT_EQ(counts.cards, 2u);
    EXPECT_EQ(counts.fields, 1);
    BNode node(target.c_str());
    char note[8] = "";
    EXPECT_EQ(node.ReadAttr("note", B_STRING_TYPE, 0, note, sizeof(note)), 5);
    EXPECT_STREQ(note, "kept");
    BNodeInfo info(&node);
    char type[B_MIME_TYPE_LENGTH] = "";
    info.GetType(type);
    EXPECT_STREQ(type, "text/x-dv_data");

    const std::string missing = folder + "/missing/List";
    EXPECT_EQ(WriteTextAsDataFile(path.c_str(), missing.c_str(), '\n', ',', '"', &counts, &problem),
              kTextToDataFailed);
    EXPECT_EQ(problem.error, ENOENT);
    struct stat st;
    EXPECT_NE(stat(missing.c_str(), &st), 0);

    EXPECT_EQ(WriteTextAsDataFile(path.c_str(), path.c_str(), '\n', ',', '"', &counts, &problem),
              kTextToDataListsWay);
    EXPECT_EQ(testenv::ReadFile(path), "a,b\nc,d\n");
}
