// The variable area: record layout, lookup, replacement and the limits.

#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "report/VyVarRam.h"
#include "store/Fields.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include "tests/report/ReportCapture.h"
#include "tests/support/TestEnv.h"

namespace {

// name=value of every record, in area order.
std::vector<std::string> Records(const VyVarRam& store)
{
    std::vector<std::string> out;
    int32 off = 0;
    while (off < store.Used()) {
        // Unsigned bytes, because a value length can reach 240 and would turn negative in a signed
        // char.
        const unsigned char* r = reinterpret_cast<const unsigned char*>(store.Data()) + off;
        int n = r[1];
        int v = r[4 + n];
        out.push_back(std::string(reinterpret_cast<const char*>(r) + 3, n) + "=" +
                      std::string(reinterpret_cast<const char*>(r) + 6 + n, v));
        // The 8 bytes around name and value are the 0x01 mark, two length bytes, four brackets and
        // the final 0x00. A$=1 thus takes 2 + 1 + 8 = 11 bytes.
        off += n + v + 8;
    }
    return out;
}

// Gives each test a fresh store of 10240 bytes. The diagnostics stream is set outside the store,
// so TearDown puts stdout back for the tests that follow.
class Store : public testing::Test
{
  protected:
    void SetUp() override
    {
        SetDiagnosticsStream(nullptr);
        ASSERT_TRUE(store.Init("SELECTOR.vvr", 10240));
    }
    void TearDown() override { SetDiagnosticsStream(stdout); }
    VyVarRam store;
};

TEST_F(Store, RecordLayout)
{
    EXPECT_STREQ(store.Name(), "SELECTOR");
    EXPECT_EQ(store.Capacity(), 10240u);
    ASSERT_TRUE(store.AddVar("AB$", "xyz"));
    // The lengths stand before the brackets as raw bytes: 3 for AB$ and 3 for xyz. With the
    // literal's own zero the array has 14 bytes, the same as the record.
    const char expected[] = "\x01\x03[AB$]\x03[xyz]";
    ASSERT_EQ(store.Used(), 3 + 3 + 8);
    EXPECT_EQ(memcmp(store.Data(), expected, sizeof(expected)), 0); // with the final 0x00
    // The position returned is that of the record's closing 0x00, byte 13 of 14, and not the start
    // of the next record at 14.
    EXPECT_EQ(store.GetNextVarPos(store.Data()), 13);
    EXPECT_EQ(store.RecCount(), 1);
}

TEST_F(Store, LookupAndReplacement)
{
    // empty value: the placeholder
    store.AddVar("A$", "");
    ASSERT_TRUE(store.FindeID("A$"));
    EXPECT_STREQ(store.CurValue(), "[*] ");
    // a re-assigned $ variable moves to the end
    store.AddVar("A$", "x");
    store.AddVar("B$", "y");
    // Replacing erases the old record and appends a new one, so B$ moves to the front although it
    // was set later than the first A$.
    store.AddVar("A$", "z");
    EXPECT_EQ(Records(store), (std::vector<std::string>{"B$=y", "A$=z"}));
    // names are cut to 8; without $ they are never replaced, the oldest wins
    store.AddVar("ABCDEFGHI$", "cut");
    // The cut to 8 characters takes the $ away as well. IsVaria accepts only names ending in $,
    // while FindeID finds the shortened name.
    EXPECT_FALSE(store.IsVaria("ABCDEFGH"));
    ASSERT_TRUE(store.FindeID("ABCDEFGH"));
    EXPECT_STREQ(store.CurValue(), "cut");
    store.AddVar("JOB_INIT", "a");
    store.AddVar("JOB_INIT", "b");
    ASSERT_TRUE(store.FindeID("JOB_INIT"));
    EXPECT_STREQ(store.CurValue(), "a");
    // The five are B$, A$, ABCDEFGH and JOB_INIT twice: the second JOB_INIT was stored too, but a
    // lookup stops at the first.
    EXPECT_EQ(Records(store).size(), 5u);
    // values are cut to 240
    store.AddVar("L$", std::string(300, 'v').c_str());
    ASSERT_TRUE(store.FindeID("L$"));
    EXPECT_EQ(std::string(store.CurValue()), std::string(240, 'v'));
    // names compare exactly
    EXPECT_FALSE(store.IsVaria("a$"));
    EXPECT_FALSE(store.IsVaria("B"));
    EXPECT_TRUE(store.IsVaria("B$"));
    // an empty name sets nothing
    int32 used = store.Used();
    EXPECT_FALSE(store.AddVar("", "v"));
    EXPECT_EQ(store.Used(), used);
}

TEST_F(Store, MissKeepsTheCurrentValue)
{
    DiagCapture diag;
    EXPECT_FALSE(store.FindeID("X$"));
    EXPECT_EQ(diag.Take(), "NOT FOUND IN VARS:'X$'\n");
    store.AddVar("K$", "kept");
    store.FindeID("K$");
    // The failed lookup leaves the value of K$ readable, so a caller has to go by the return value
    // and not by CurValue.
    EXPECT_FALSE(store.FindeID("Q$"));
    EXPECT_STREQ(store.CurValue(), "kept");
    EXPECT_EQ(store.LastPos(), 0u);
    EXPECT_FALSE(store.IsVaria("Q$"));
    // Only the word is searched for, since the FindeID miss on Q$ can have written its own line to
    // the same capture.
    EXPECT_EQ(diag.Take().find("IsVaria"), std::string::npos);
}

TEST(StoreLimits, FullAreaRefusesAndReassignmentLosesTheVariable)
{
    SetDiagnosticsStream(nullptr);
    VyVarRam store;
    ASSERT_TRUE(store.Init("small", 40));
    ASSERT_TRUE(store.AddVar("A$", "0123456789")); // 20 bytes
    ASSERT_EQ(store.Used(), 20);
    // The sum must stay below the capacity, so a record that would fill the area to its last byte
    // is refused. The 19 bytes of C$ bring it to 39, the most that 40 allows.
    EXPECT_FALSE(store.AddVar("B$", "0123456789")); // 20 + 20 >= 40
    EXPECT_TRUE(store.AddVar("C$", "012345678"));   // 19 bytes
    EXPECT_EQ(store.Used(), 39);
    // A$ is erased, then its new record does not fit: A$ is gone
    EXPECT_FALSE(store.AddVar("A$", std::string(30, 'w').c_str()));
    EXPECT_FALSE(store.IsVaria("A$"));
    EXPECT_FALSE(store.FindeID("A$"));
    EXPECT_EQ(Records(store), (std::vector<std::string>{"C$=012345678"}));
    SetDiagnosticsStream(stdout);
}

TEST_F(Store, EraseClosesTheGap)
{
    store.AddVar("A$", "1");
    store.AddVar("BB$", "22");
    store.AddVar("C$", "3");
    int32 used = store.Used();
    ASSERT_TRUE(store.EraseVarFrom(store.Data()));
    // A$=1 took 2 + 1 + 8 = 11 bytes; the two records behind it move forward by that much, and BB$
    // now starts at offset 0.
    EXPECT_EQ(store.Used(), used - 11);
    EXPECT_EQ(Records(store), (std::vector<std::string>{"BB$=22", "C$=3"}));
    EXPECT_EQ(store.Data()[0], 0x01);
    // only record boundaries can be erased
    used = store.Used();
    EXPECT_FALSE(store.EraseVarFrom(store.Data() + 1));
    // The end of the used bytes is a boundary too, but no record starts there, so there is nothing
    // to erase.
    EXPECT_FALSE(store.EraseVarFrom(store.Data() + store.Used()));
    EXPECT_EQ(store.Used(), used);
}

TEST_F(Store, PredefinedAndJobVariables)
{
    store.AddDefVars();
    EXPECT_EQ(Records(store),
              (std::vector<std::string>{"_v__=0.46", "CR$=\n\r", "ID1$=-Sample Author--",
                                        "ID2$=-Sample Street--"}));
    // Time and date do not depend on the argument: they are set for a null one as well.
    // regex_match has to cover the whole value, so extra characters would fail.
    store.SetJobVars(nullptr);
    ASSERT_TRUE(store.FindeID("SYSTIME$"));
    EXPECT_TRUE(std::regex_match(store.CurValue(), std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}")));
    ASSERT_TRUE(store.FindeID("SYSDATE$"));
    EXPECT_TRUE(std::regex_match(store.CurValue(), std::regex("[0-9]{2}[.][0-9]{2}[.][0-9]{4}")));
}

TEST_F(Store, CardVariables)
{
    store.AddDefVars();
    ListHead* list = ListCreate();
    // Byte 0x02 closes a field. The literals are split after it because a hex escape takes in
    // every hex digit that follows: "\x02b1" would be read as one number.
    for (const char* card : {"a0\x02"
                             "a1\x02"
                             "a2\x02",
                             "b0\x02"
                             "b1\x02"
                             "b2\x02",
                             "c0\x02"
                             "c1\x02"
                             "c2\x02",
                             "d0\x02"
                             "d1\x02"
                             "d2\x02",
                             "e0\x02\x02"
                             "e2\x02"})
        ASSERT_EQ(ListInputC(list, card), 1);
    list->AnzCells = CountFelder(list);
    ASSERT_EQ(list->AnzCells, 3);
    // The index counts from 0 and REC_NR$ from 1, so index 4 is the fifth card and gives "5".
    store.SetIdVarsB(list, 4);
    auto value = [&](const char* name) {
        // FindeID loads the record that CurValue then returns, so it has to run first. It is
        // EXPECT and not ASSERT because ASSERT returns without a value, which a lambda returning a
        // string does not allow.
        EXPECT_TRUE(store.FindeID(name)) << name;
        return std::string(store.CurValue());
    };
    EXPECT_EQ(value("REC_NR$"), "5");
    EXPECT_EQ(value("ID0$"), "e0");
    // An empty field reads as one space and not as the placeholder "[*] " that AddVar stores for
    // an empty value. It also takes the place of the ID1$ set by AddDefVars.
    EXPECT_EQ(value("ID1$"), " ");
    EXPECT_EQ(value("ID2$"), "e2");
    // a card behind the end sets nothing
    int32 used = store.Used();
    store.SetIdVarsB(list, 5);
    EXPECT_EQ(store.Used(), used);
    ListDelAll(list);
}

// Twelve fields bring names of two lengths, ID9$ and ID10$, and 1001 cards bring numbers of one to
// four digits, so the REC_NR$ record changes size between cards.
TEST_F(Store, CardNumbersAndFieldNamesCountOn)
{
    ListHead* list = ListCreate();
    std::string card;
    for (int f = 0; f < 12; f++)
        card += "f" + std::to_string(f) + "\x02";
    for (int i = 0; i < 1001; i++)
        ASSERT_EQ(ListInputC(list, card.c_str()), 1);
    list->AnzCells = CountFelder(list);
    ASSERT_EQ(list->AnzCells, 12);
    // in order, across the tens, and jumping as tagged and single jobs do;
    // the area as setting each variable by AddVar leaves it
    VyVarRam byHand;
    ASSERT_TRUE(byHand.Init("SELECTOR.vvr", 10240));
    // Index 8 to 9 turns "9" into "10", 98 to 99 turns "99" into "100", and 999 gives "1000". The
    // step back to 3 shortens the number again.
    for (unsigned long index :
         {0ul, 1ul, 8ul, 9ul, 10ul, 98ul, 99ul, 100ul, 999ul, 3ul, 4ul, 1000ul}) {
        store.SetIdVarsB(list, index);
        byHand.AddVar("REC_NR$", std::to_string(index + 1).c_str());
        for (int f = 0; f < 12; f++)
            byHand.AddVar(("ID" + std::to_string(f) + "$").c_str(),
                          GetFieldFromIndex(list, static_cast<uint32>(index), f));
        // The whole capacity is compared, not just the used part: bytes left behind the last
        // record by earlier erasing must agree as well.
        ASSERT_EQ(memcmp(store.Data(), byHand.Data(), 10240), 0);
        EXPECT_STREQ(store.CurName(), byHand.CurName());
        EXPECT_STREQ(store.CurValue(), byHand.CurValue());
        EXPECT_EQ(store.LastPos(), byHand.LastPos());
        ASSERT_TRUE(store.FindeID("REC_NR$"));
        EXPECT_EQ(std::string(store.CurValue()), std::to_string(index + 1));
    }
    for (int f = 0; f < 12; f++) {
        std::string name = "ID" + std::to_string(f) + "$";
        ASSERT_TRUE(store.FindeID(name.c_str())) << name;
        EXPECT_EQ(std::string(store.CurValue()), "f" + std::to_string(f));
    }
    ListDelAll(list);
}

TEST_F(Store, DumpIsTheWholeAreaAndFollowsNoLink)
{
    std::string folder = testenv::MakeTempDir("dump") + "/";
    store.SetDumpFolder(folder.c_str());
    store.AddVar("A$", "x");
    std::string victim = folder + "victim";
    ASSERT_TRUE(testenv::WriteFile(victim, "keep"));
    // The dump's name is taken by a link to another file. SaveVar has to put a regular file in the
    // link's place; writing through it would overwrite "keep".
    ASSERT_EQ(symlink(victim.c_str(), (folder + "SELECTOR.vvr").c_str()), 0);
    store.SaveVar();
    EXPECT_EQ(testenv::ReadFile(victim), "keep");
    std::string dump = testenv::ReadFile(folder + "SELECTOR.vvr");
    // The dump has the size of the capacity, although only the 11 bytes of A$ are in use.
    ASSERT_EQ(dump.size(), 10240u);
    EXPECT_EQ(memcmp(dump.data(), store.Data(), dump.size()), 0);
    struct stat info;
    // lstat looks at the name itself; stat would follow a link and report a regular file either
    // way.
    ASSERT_EQ(lstat((folder + "SELECTOR.vvr").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(Store, DumpGoesToTheResultsFolderOrTheCacheNeverTheCurrentFolder)
{
    std::string here = testenv::MakeTempDir("cwd");
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof(before)), nullptr);
    // The current folder belongs to the whole process, so the old one is kept in before and set
    // again at the end.
    ASSERT_EQ(chdir(here.c_str()), 0);
    std::string results = std::string(ProgramFolder()) + "_RESULTS";
    mkdir(results.c_str(), 0755);
    store.AddVar("A$", "x");
    store.SaveVar();
    struct stat info;
    EXPECT_NE(stat((here + "/SELECTOR.vvr").c_str(), &info), 0);
    EXPECT_EQ(testenv::ReadFile(results + "/SELECTOR.vvr").size(), 10240u);
    unlink((results + "/SELECTOR.vvr").c_str());

    // without a results folder: the user's cache folder
    std::string cache = testenv::MakeTempDir("cache");
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    // Renaming the folder makes it missing for the next SaveVar without losing what is in it. It
    // gets its name back before the results are checked.
    ASSERT_EQ(rename(results.c_str(), (results + ".away").c_str()), 0);
    store.SaveVar();
    rename((results + ".away").c_str(), results.c_str());
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(testenv::ReadFile(cache + "/dravo/SELECTOR.vvr").size(), 10240u);
    EXPECT_NE(stat((here + "/SELECTOR.vvr").c_str(), &info), 0);
    ASSERT_EQ(chdir(before), 0);
}

// The store as a plain linear walk over a byte area: records appended at the
// end, erased by moving the rest forward, looked up from offset 0.
class LinearStore
{
  public:
    // The area has its full size from the start, filled with zeros, and keeps that size, so that
    // it can be compared byte by byte with the store's.
    explicit LinearStore(size_t capacity) : area(capacity, '\0') {}

    // Returns the offset behind the record at off, which must be a record's start. The value
    // length is cast because it can exceed 127; as an index the name length needs no cast, since
    // Put limits it to 8.
    int32 RecordEnd(int32 off) const
    {
        return off + static_cast<unsigned char>(area[off + 1]) +
               static_cast<unsigned char>(area[off + 4 + area[off + 1]]) + 8;
    }
    std::string NameAt(int32 off) const
    {
        return area.substr(off + 3, static_cast<unsigned char>(area[off + 1]));
    }
    std::string ValueAt(int32 off) const
    {
        int n = static_cast<unsigned char>(area[off + 1]);
        return area.substr(off + 6 + n, static_cast<unsigned char>(area[off + 4 + n]));
    }
    // Returns the offset of the first record with this name, or -1. A hit sets name, value and
    // position. A miss keeps the value, but leaves the name of the last record passed and position
    // 0. On an empty area the loop does not run and nothing changes.
    int32 Find(const std::string& name)
    {
        int32 last = -1;
        for (int32 off = 0; off < used; off = RecordEnd(off)) {
            if (static_cast<unsigned char>(area[off + 1]) == name.size() &&
                area.compare(off + 3, name.size(), name) == 0) {
                curName = name;
                curValue = ValueAt(off);
                lastPos = off;
                return off;
            }
            lastPos = 0;
            last = off;
        }
        if (last >= 0)
            curName = NameAt(last);
        return -1;
    }
    // A name longer than 8 is refused before the walk, not cut as Add does, so the current name
    // and position stay as they were.
    bool FindeID(const std::string& name) { return name.size() <= 8 && Find(name) >= 0; }
    bool IsVaria(const std::string& token)
    {
        // The $ test comes before Find, so a token without it leaves the current record alone.
        // This is also why Add does not replace such names.
        return !token.empty() && token.size() <= 8 && token.back() == '$' && Find(token) >= 0;
    }
    // Appends without looking for an older record, so even a $ name can be stored twice. Empty
    // names and values are refused; the placeholder is put in by Add, not here.
    bool Put(const std::string& name, const std::string& value)
    {
        std::string n = name.substr(0, 8), v = value.substr(0, 240);
        if (n.empty() || v.empty())
            return false;
        std::string record = std::string("\x01") + char(n.size()) + "[" + n + "]" + char(v.size()) +
                             "[" + v + "]" + std::string(1, '\0');
        if (used + record.size() >= area.size())
            return false;
        // As many bytes are replaced as are written, so the area keeps its size.
        area.replace(used, record.size(), record);
        used += static_cast<int32>(record.size());
        recCount++;
        return true;
    }
    bool Erase(int32 at)
    {
        // The walk goes from record to record until it reaches or passes at, and only an exact
        // meeting counts. With two records of 11 bytes, 11 is accepted, while for 12 the walk
        // stops at 22 and the call is refused.
        int32 off = 0;
        while (off < used && off < at)
            off = RecordEnd(off);
        if (at < 0 || off != at || at >= used)
            return false;
        int32 length = RecordEnd(at) - at;
        // Only the records behind the erased one are moved. The bytes past the new end keep their
        // old content, and the store must leave the same ones, since whole areas are compared.
        area.replace(at, used - at - length, area.substr(at + length, used - at - length));
        used -= length;
        return true;
    }
    bool Add(const std::string& name, const std::string& value)
    {
        std::string n = name.substr(0, 8);
        if (n.empty())
            return false;
        // IsVaria leaves the offset of the old record in lastPos, and Erase uses it at once;
        // another lookup in between would change it. If Put then finds no room, the old record is
        // already gone.
        if (IsVaria(n))
            Erase(lastPos);
        return Put(n, value.empty() ? "[*] " : value);
    }

    std::string area;
    int32 used = 0;
    // Counts successful Puts. Erase does not lower it, so after a replacement it is larger than
    // the number of records in the area.
    int32 recCount = 0;
    uint32 lastPos = 0;
    std::string curName, curValue;
};

// Random sequences of every operation, on small areas that fill up and on a
// store with more names than its index takes: the store answers as the
// linear walk does and its area holds the same bytes.
TEST(StoreIndex, AnswersAsALinearWalkDoes)
{
    SetDiagnosticsStream(nullptr);
    // The fixed seed gives the same sequence on each run, so a failing step named by the trace can
    // be reached again.
    std::mt19937 random(2026);
    // Among the names are ones of exactly 8 and of more characters, an empty one, a lone $, and
    // pairs that differ only by case or by the $.
    const char* const names[] = {
        "A$", "B$",       "CR$",       "ID0$",       "ID1$", "REC_NR$", "JOB_INIT", "TARGET$",
        "A",  "ABCDEFGH", "ABCDEFGH$", "ABCDEFGHI$", "",     "$",       "a$",       "SYSTIME$"};
    size_t ownNames = 0;
    auto name = [&]() -> std::string {
        // ownNames is the share out of four: 1 makes a quarter of the names up, 3 makes three
        // quarters. The longest, such as N19999$, has 7 characters, so none is cut.
        if (random() % 4 < ownNames) {
            // a name of its own: many names, so the index fills and empties
            std::string made = "N" + std::to_string(random() % (ownNames > 1 ? 20000 : 700));
            return random() % 2 ? made + "$" : made;
        }
        return names[random() % std::size(names)];
    };
    auto value = [&]() {
        // One value in eight may have up to 299 bytes and so pass the cut at 240; the others have
        // 0 to 11.
        size_t length = random() % 8 == 0 ? random() % 300 : random() % 12;
        std::string text(length, ' ');
        // Byte 0 is left out because the values are passed as C strings and would end there.
        for (char& c : text)
            c = static_cast<char>(1 + random() % 255);
        return text;
    };
    // Cards of several field counts and field lengths (empty ones, and ones
    // beyond the 180 bytes a report takes), so their variables change size.
    ListHead* list = ListCreate();
    for (int c = 0; c < 40; c++) {
        std::string card;
        for (int f = 0, fields = 1 + random() % 7; f < fields; f++) {
            size_t length = random() % 6 == 0   ? 0
                            : random() % 9 == 0 ? 170 + random() % 30
                                                : random() % 14;
            card += std::string(length, static_cast<char>('a' + random() % 26)) + "\x02";
        }
        // Some cards end in text that no 0x02 closes.
        if (random() % 3 == 0)
            card += "rest";
        ASSERT_EQ(ListInputC(list, card.c_str()), 1);
    }
    list->AnzCells = CountFelder(list);
    // Sets one random card in both stores. The reference adds REC_NR$ first and then the fields in
    // order; each Add moves its record to the end, so another order would give other bytes.
    auto setCard = [&](VyVarRam& store, LinearStore& ref) {
        unsigned long index = random() % list->anzahl;
        store.SetIdVarsB(list, index);
        ref.Add("REC_NR$", std::to_string(index + 1));
        for (int32 f = 0; f < list->AnzCells; f++)
            ref.Add("ID" + std::to_string(f) + "$",
                    GetFieldFromIndex(list, static_cast<uint32>(index), f));
    };
    // Areas of 40 and 97 bytes are full after a few records, so refused Puts and lost variables
    // come up often.
    for (size_t capacity : {40u, 97u, 400u, 2056u, 10240u, 250000u}) {
        // the largest store gets more names than its index holds
        ownNames = capacity > 10240 ? 3 : 1;
        for (int round = 0; round < (capacity > 10240 ? 1 : 6); round++) {
            VyVarRam store;
            ASSERT_TRUE(store.Init("ref", capacity));
            LinearStore ref(capacity);
            for (int step = 0; step < (capacity > 10240 ? 30000 : 4000); step++) {
                SCOPED_TRACE(testing::Message()
                             << "capacity " << capacity << " round " << round << " step " << step);
                int op = random() % 10;
                std::string n = name();
                if (op < 4) {
                    std::string v = value();
                    ASSERT_EQ(store.AddVar(n.c_str(), v.c_str()), ref.Add(n, v));
                } else if (op == 4) {
                    std::string v = value();
                    ASSERT_EQ(store.PutVarToEnd(n.c_str(), v.c_str()), ref.Put(n, v));
                } else if (op == 5) {
                    ASSERT_EQ(store.FindeID(n.c_str()), ref.FindeID(n));
                } else if (op == 6) {
                    ASSERT_EQ(store.IsVaria(n.c_str()), ref.IsVaria(n));
                } else if (op == 7 && store.Used() > 0) {
                    // a record boundary (the found record) or any byte
                    bool found = false;
                    if (random() % 2) {
                        // The lookup runs on both stores, because it changes the current name,
                        // value and position, which are compared after every step. A random byte
                        // instead is seldom a record's start and mostly tests the refusal.
                        found = ref.FindeID(n);
                        ASSERT_EQ(store.FindeID(n.c_str()), found);
                    }
                    int32 at = found ? static_cast<int32>(store.LastPos())
                                     : static_cast<int32>(random() % store.Used());
                    ASSERT_EQ(store.EraseVarFrom(store.Data() + at), ref.Erase(at));
                } else if (op == 8 && ownNames == 1 && random() % 50 == 0) {
                    // Init on a store in use must empty the area and reset name, position and
                    // count; only the current value outlives it, so it is carried over to the new
                    // reference.
                    ASSERT_TRUE(store.Init("ref", capacity));
                    std::string kept = ref.curValue; // Init keeps the current value
                    ref = LinearStore(capacity);
                    ref.curValue = kept;
                } else if (op == 9) {
                    // a job's run of cards, one after the other
                    for (int run = 1 + random() % 4; run > 0; run--)
                        setCard(store, ref);
                }
                ASSERT_EQ(store.Used(), ref.used);
                ASSERT_EQ(store.RecCount(), ref.recCount);
                ASSERT_EQ(store.LastPos(), ref.lastPos);
                ASSERT_EQ(store.CurName(), ref.curName);
                ASSERT_EQ(store.CurValue(), ref.curValue);
                // Comparing 250000 bytes at each of 30000 steps would be slow, so the largest area
                // is compared at every 64th step. The counters and the current record are checked
                // each time.
                if (ownNames == 1 || step % 64 == 0) {
                    ASSERT_EQ(std::string(store.Data(), capacity), ref.area);
                }
            }
        }
    }
    ListDelAll(list);
    SetDiagnosticsStream(stdout);
}

} // namespace
