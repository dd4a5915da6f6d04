/*
 * Tests the reader that takes a whole file into memory and hands it out piece by piece: ScanDaten
 * cuts it into cards at a mark byte, getblock into text lines. Static settings name the mark, the
 * field end, which is turned into a 2, and a byte to drop; they have to be set before a scan and
 * reset after it, as other buffers share them. Slow byte-by-byte versions of both readers serve as
 * the measure for the real ones on random data. Further tests cover the position fields, the name
 * taken from a printer line, and files that cannot or may not be read.
 */
#include <climits>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/DataFile.h"
#include "store/FileToRam.h"
#include "tests/store/StoreTestUtil.h"

using namespace storetest;

namespace {

std::string WriteTemp(const std::string& bytes, const char* name = "file")
{
    std::string path = testenv::MakeTempDir("f2r") + "/" + name;
    EXPECT_TRUE(testenv::WriteFile(path, bytes));
    return path;
}

// The defaults are the native bytes of a list file, so Scan without settings reads its text as
// such a file.
struct Settings
{
    unsigned char send = 1, fend = 2, dnicht = 0;
};

std::vector<std::string> Scan(const std::string& bytes, Settings s = {})
{
    std::string path = WriteTemp(bytes);
    FileToRam::SetStaticImpDefs(s.send, s.fend, s.dnicht, true);
    FileToRam buffer(path.c_str());
    std::vector<std::string> cards;
    while (char* text = buffer.ScanDaten())
        cards.emplace_back(text);
    // With false the settings go back to the native ones, so the next test does not inherit those
    // of this scan.
    FileToRam::SetStaticImpDefs(1, 2, 0, false);
    return cards;
}

} // namespace

TEST(FileToRam, ScansCardsWithTheNativeBytes)
{
    using V = std::vector<std::string>;
    // A mark between two cards ends the first and opens the second, so a, 1, 1, b holds an empty
    // card in the middle. Byte 0 is the native byte to drop, which is why it vanishes from ab.
    struct Case
    {
        const char* what;
        std::string bytes;
        V cards;
    } cases[] = {
        {"two cards", Bytes({1, 'a', 2, 'b', 2, 1, 'c', 2}),
         V{"a\x02"
           "b\x02",
           "c\x02"}},
        {"marks in a row", Bytes({1, 'a', 1, 1, 'b'}), V{"a", "", "b"}},
        {"empty first card", Bytes({1, 1, 'a', 2}), V{"", "a\x02"}},
        {"NUL dropped", Bytes({1, 'a', 0, 'b', 2, 0}), V{"ab\x02"}},
        {"first byte kept without a mark", Bytes({'x', 'y', 2, 1, 'z'}), V{"xy\x02", "z"}},
        {"only a mark", Bytes({1}), V{}},
        {"zero length", "", V{}},
        {"no separator added", Bytes({1, 'a', 2, 'b'}),
         V{"a\x02"
           "b"}},
        {"high bytes kept", "\x01\xc3\xa4\xff\x80\x02", V{"\xc3\xa4\xff\x80\x02"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scan(c.bytes), c.cards) << c.what;
}

TEST(FileToRam, ImportSettingsDriveTheScanner)
{
    using V = std::vector<std::string>;
    // The change to 2 comes before the test for dropping: with ; as field end and 2 as the byte to
    // drop, a;b, 2, c becomes abc. Settings of 128 and more match nothing, because the data byte
    // is compared as a signed value: 0xff is -1 and not 255.
    struct Case
    {
        const char* what;
        Settings s;
        std::string bytes;
        V cards;
    } cases[] = {
        {"delimited",
         {'\n', ',', '"'},
         "\n\"a\",b\nc,\"d\",\n",
         V{"a\x02"
           "b",
           "c\x02"
           "d\x02"}},
        {"drop after change",
         {'\n', ';', 2},
         "\na;b\x02"
         "c\n",
         V{"abc"}},
        {"card mark 255 never ends a card",
         {255, 2, 0},
         "\x01"
         "a\xff"
         "b",
         V{"\x01"
           "a\xff"
           "b"}},
        {"field end 128 never matches",
         {1, 128, 0},
         "\x01"
         "a\x80"
         "b",
         V{"a\x80"
           "b"}},
        {"drop 255 drops nothing",
         {1, 2, 255},
         "\x01"
         "a\xff\x02",
         V{"a\xff\x02"}},
        {"drop 200 drops nothing",
         {1, 2, 200},
         "\x01"
         "a\xc8\x02",
         V{"a\xc8\x02"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scan(c.bytes, c.s), c.cards) << c.what;
}

TEST(FileToRam, LongCardsAreSplitAfter5119Bytes)
{
    DiagCapture diag;
    std::string card(6000, 'x');
    for (size_t i = 0; i < card.size(); i++)
        card[i] = static_cast<char>('a' + i % 26);
    auto cards = Scan("\x01" + card +
                      "\x01"
                      "next");
    // 6000 bytes become 5119 and a rest of 881. The rest begins without a mark, so its first byte
    // has to be kept.
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0], card.substr(0, 5119));
    EXPECT_EQ(cards[1], card.substr(5119)); // the rest, whole
    EXPECT_EQ(cards[1].size(), 881u);
    EXPECT_EQ(cards[2], "next");
    EXPECT_NE(diag.text().find("TL-MAX!\n"), std::string::npos);

    // Exactly 5119 bytes: the card ends at the limit and at its mark, no
    // empty card follows. Dropped bytes do not count.
    std::string exact(5119, 'e');
    DiagCapture exactDiag;
    EXPECT_EQ(Scan("\x01" + exact +
                   "\x01"
                   "b"),
              (std::vector<std::string>{exact, "b"}));
    EXPECT_NE(exactDiag.text().find("TL-MAX!\n"), std::string::npos);
    // 5129 bytes in the file, but only 100 + 5019 = 5119 that are kept, so this too is a card that
    // just reaches the limit.
    std::string padded = std::string(100, 'p') + std::string(10, '\0') + std::string(5019, 'p');
    EXPECT_EQ(Scan("\x01" + padded +
                   "\x01"
                   "b"),
              (std::vector<std::string>{std::string(5119, 'p'), "b"}));
    // Three dropped bytes lie between the limit and the mark. The scanner has to pass over them,
    // otherwise they would come out as an empty card of their own.
    EXPECT_EQ(Scan("\x01" + exact + std::string(3, '\0') +
                   "\x01"
                   "b"),
              (std::vector<std::string>{exact, "b"}));
}

// A line of 19,867 bytes becomes four cards that hold every byte, with the
// import's bytes and with the native ones, and through a loaded list.
TEST(FileToRam, NoByteIsLostAtACut)
{
    std::string line;
    for (int i = 0; i < 19867; i++)
        line += static_cast<char>(i % 7 == 0 ? ',' : 'a' + i % 26);
    std::string joined;
    // 19867 is 3 * 5119 + 4510, hence three full cards and a shorter one. Q is the byte to drop
    // and does not occur in the line, so no byte may be missing.
    for (const std::string& c : Scan("\n" + line + "\nz", {'\n', ',', 'Q'})) {
        EXPECT_LE(c.size(), 5119u);
        joined += c + "|";
    }
    std::string expected = line;
    // A field end is replaced one for one, so the offsets of the cuts are the same in the line and
    // in the expected text.
    for (char& c : expected)
        if (c == ',')
            c = 2;
    EXPECT_EQ(joined, expected.substr(0, 5119) + "|" + expected.substr(5119, 5119) + "|" +
                          expected.substr(10238, 5119) + "|" + expected.substr(15357) + "|z|");

    // with a dropped byte inside, the cut card stays in place
    std::string holey = std::string(3000, 'h') + "Q" + std::string(3000, 'i');
    auto cut = Scan("\n" + holey, {'\n', ',', 'Q'});
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0] + cut[1], std::string(3000, 'h') + std::string(3000, 'i'));
    EXPECT_EQ(cut[0].size(), 5119u);

    std::string path = WriteTemp("\x01" + line + "\x01tail\x02");
    ListHead* list = ListCreate();
    ASSERT_EQ(OpenFileInList(list, path.c_str(), 0), 1);
    std::vector<std::string> texts = Cards(list);
    ASSERT_EQ(texts.size(), 5u);
    // The native settings leave the commas alone, so the four parts are compared with the line
    // itself.
    EXPECT_EQ(texts[0] + texts[1] + texts[2] + texts[3], line);
    EXPECT_EQ(texts[4], "tail\x02");
    ListDelAll(list);
}

namespace {

// The byte is widened as a signed value and the setting as an unsigned one, so a setting from 128
// up equals no byte. The plain scan needs the same rule to agree with the real one.
bool Same(unsigned char setting, unsigned char byte)
{
    return static_cast<int>(static_cast<signed char>(byte)) == static_cast<int>(setting);
}

struct ScannedCard
{
    std::string text;
    // Where the scan stands after the card: on the next mark, on the first byte of the rest after
    // a cut, or at the end. lastLen is the distance from the previous such place, so it includes
    // the mark and the dropped bytes.
    int32 pos;
    int32 lastLen;
    bool operator==(const ScannedCard&) const = default;
};

// How many cards of the plain scan reach the limit.
int sFullCards = 0;

// The scanner in its plain form, one byte at a time.
std::vector<ScannedCard> ReferenceScan(const std::string& data, Settings s)
{
    std::vector<ScannedCard> cards;
    const int32 size = static_cast<int32>(data.size());
    int32 pos = 0;
    bool cut = false;
    // Tells whether a byte would end up in a card. It applies the change to 2 first and the drop
    // second, in the same order as the loop below.
    auto kept = [&](unsigned char c) { return !Same(s.dnicht, Same(s.fend, c) ? 2 : c); };
    for (;;) {
        // After a whole card pos stands on a mark, which is stepped over. After a cut it stands on
        // text, and adding 1 would lose a byte.
        int32 p = cut ? pos : pos + 1;
        // A file that does not begin with a mark is read from its first byte.
        if (pos == 0 && size > 0 && !Same(s.send, data[0]))
            p = 0;
        cut = false;
        if (p >= size)
            break;
        std::string stored;
        while (p < size && !Same(s.send, data[p])) {
            unsigned char c = data[p++];
            if (Same(s.fend, c))
                c = 2;
            if (Same(s.dnicht, c))
                continue;
            stored.push_back(static_cast<char>(c));
            if (stored.size() == 5119) {
                sFullCards++;
                // At the limit, bytes that would be dropped anyway are passed over. If a mark or
                // the end follows them, the card was complete and cut stays false; only a byte
                // worth keeping opens a rest card.
                while (p < size && !Same(s.send, data[p]) && !kept(data[p]))
                    p++;
                cut = p < size && !Same(s.send, data[p]);
                break;
            }
        }
        // ScanDaten hands out a C string, so a byte 0 that was kept ends the text early, although
        // the bytes behind it counted towards the limit.
        stored.resize(strlen(stored.c_str()));
        cards.push_back({stored, p, p - pos});
        pos = p;
    }
    return cards;
}

} // namespace

// The one pass of a text import against the plain scan: cards of all
// lengths around the sixteen-byte blocks and the 5119-byte limit, with
// bytes to drop near and far.
TEST(FileToRam, ScanAgreesWithTheByteByByteScanOnRandomFiles)
{
    std::mt19937 random(3);
    // Some settings clash: the field end equals the mark, or the byte to drop equals the field
    // end, the mark or the 2 a field end turns into. Each of the 13 is used in 40 of the 520
    // rounds.
    const Settings settings[] = {
        {'\n', ',', '"'},  {'\n', ',', 255}, {'\n', ',', 2}, {'\n', '\n', '"'}, {'\n', ',', ','},
        {'\n', ',', '\n'}, {1, 2, 0},        {'\n', 0, '"'}, {'\n', 200, '"'},  {'|', ';', 'Q'},
        {2, 0, 1},         {2, ',', 255},    {'\n', ',', 1},
    };
    for (int round = 0; round < 520; round++) {
        const Settings s = settings[round % std::size(settings)];
        const char alphabet[] = {char(s.send), char(s.fend), char(s.dnicht), '\0',
                                 'x',          'y',          '\x02'};
        // mostly short cards, now and then one past the limit; the first
        // rounds hold cards of just about the limit
        const size_t length = random() % (round % 25 == 0 ? 16000 : 400);
        // One byte in share comes from the alphabet. In the long rounds share goes up to 5001, so
        // marks are rare enough for cards to reach the limit; in the others it is at most 12.
        const unsigned share = round % 25 == 0 ? 2 + random() % 5000 : 1 + random() % 12;
        std::string data(length, 'a');
        for (char& c : data) {
            if (random() % share == 0)
                c = alphabet[random() % std::size(alphabet)];
        }
        if (round < 30) {
            // Cards of 5118, 5119 and 5120 commas, which for many of the settings are field ends,
            // followed by a short card with 0 to 4 bytes to drop at its end.
            data = std::string(1, char(s.send)) + std::string(5118 + round % 3, ',') +
                   std::string(1, char(s.send)) + "b" + std::string(round % 5, char(s.dnicht));
        } else if (round < 60) {
            // bytes to drop just after the limit
            data = std::string(1, char(s.send)) + std::string(5118 + round % 3, 'x') +
                   std::string(1 + round % 3, char(s.dnicht)) + "tail" +
                   std::string(1, char(s.send)) + "b";
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::string path = WriteTemp(data);
        FileToRam::SetStaticImpDefs(s.send, s.fend, s.dnicht, true);
        DiagCapture diag;
        FileToRam buffer(path.c_str());
        std::vector<ScannedCard> cards;
        // pos and lastLen describe the card just returned, so they are stored before the next
        // call.
        while (char* text = buffer.ScanDaten())
            cards.push_back({text, buffer.pos, buffer.lastLen});
        FileToRam::SetStaticImpDefs(1, 2, 0, false);
        // ReferenceScan only adds to this count, so it has to start at 0 in each round.
        sFullCards = 0;
        ASSERT_EQ(cards, ReferenceScan(data, s));
        // each card that reaches the limit says so
        int said = 0;
        for (size_t at = diag.text().find("TL-MAX!"); at != std::string::npos;
             at = diag.text().find("TL-MAX!", at + 1))
            said++;
        ASSERT_EQ(said, sFullCards);
    }
}

// The block search against a plain loop, at every offset of limit and of
// the end of what may be read: the same mark, the field ends before it
// turned into 2, those after it up to limit either way, nothing beyond.
TEST(FileToRam, MarkAndFieldEndsAgreesWithAPlainLoop)
{
    std::mt19937 random(9);
    for (int round = 0; round < 3000; round++) {
        std::string bytes(1 + random() % 70, 'a');
        // The comma stands twice in the text, so field ends turn up about twice as often as marks.
        for (char& c : bytes)
            c = "ab\n,,"[random() % 5];
        const std::string original = bytes;
        // limit is at most readable: the search may read in blocks up to readable, but the mark it
        // reports lies before limit or is limit itself.
        const size_t readable = 1 + random() % bytes.size();
        const size_t limit = random() % (readable + 1);
        size_t mark = limit;
        for (size_t i = 0; i < limit && mark == limit; i++) {
            if (original[i] == '\n')
                mark = i;
        }
        const char* found = MarkAndFieldEnds(bytes.data(), bytes.data() + limit,
                                             bytes.data() + readable, '\n', ',');
        ASSERT_EQ(size_t(found - bytes.data()), mark) << round;
        for (size_t i = 0; i < bytes.size(); i++) {
            const char converted = original[i] == ',' ? char(2) : original[i];
            if (i < mark)
                ASSERT_EQ(bytes[i], converted) << round << " at " << i;
            else if (i < limit)
                ASSERT_TRUE(bytes[i] == original[i] || bytes[i] == converted)
                    << round << " at " << i;
            else
                ASSERT_EQ(bytes[i], original[i]) << round << " at " << i;
        }
    }
}

TEST(FileToRam, PositionAndLastLenFollowTheScan)
{
    // The first card, ab, ends on the mark at offset 3, three bytes from the start. The empty card
    // ends on the mark at 4, one byte further, and c ends at 6, the size of the file.
    std::string path = WriteTemp(Bytes({1, 'a', 'b', 1, 1, 'c'}));
    FileToRam buffer(path.c_str());
    ASSERT_EQ(buffer.flag, 1);
    EXPECT_EQ(buffer.size, 6);
    EXPECT_EQ(buffer.pos, 0);
    ASSERT_NE(buffer.ScanDaten(), nullptr);
    EXPECT_EQ(buffer.pos, 3);
    EXPECT_EQ(buffer.lastLen, 3);
    ASSERT_NE(buffer.ScanDaten(), nullptr);
    EXPECT_EQ(buffer.pos, 4);
    EXPECT_EQ(buffer.lastLen, 1);
    ASSERT_NE(buffer.ScanDaten(), nullptr);
    EXPECT_EQ(buffer.pos, 6);
    EXPECT_EQ(buffer.ScanDaten(), nullptr);
}

TEST(FileToRam, NameFromThePrinterLine)
{
    // The name is the text behind #PRINTER and a blank, up to the end of the line. Another
    // character in place of the blank gives the placeholder, nothing at all an empty name. A null
    // name marks the row with 150 letters, of which 99 are kept.
    struct Case
    {
        std::string bytes;
        const char* name;
    } cases[] = {
        {"#PRINTER Sales list\r\n#LABEL:x", "Sales list"},
        {"#PRINTER:\nSales", "<no f2r-name>"},
        {"#PRINTERS x", "<no f2r-name>"},
        {"", "<no f2r-name>"},
        {"#PRINTER", ""},
        {"#PRINTER " + std::string(150, 'n'), nullptr},
    };
    for (const Case& c : cases) {
        std::string path = WriteTemp(c.bytes);
        FileToRam buffer(path.c_str());
        EXPECT_EQ(buffer.flag, 1);
        if (c.name != nullptr)
            EXPECT_STREQ(buffer.name, c.name) << c.bytes;
        else
            EXPECT_EQ(std::string(buffer.name), std::string(99, 'n'));
    }
}

TEST(FileToRam, UnreadableFilesLeaveAnEmptyBuffer)
{
    DiagCapture diag;
    std::string folder = testenv::MakeTempDir("unreadable");
    std::string longPath = folder + "/" + std::string(200, 'l') + "/" + std::string(100, 'm');
    // a FIFO without a writer must be refused, not waited on
    std::string fifo = folder + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string loop = folder + "/loop";
    // The link points to itself, so opening it fails instead of reaching a file.
    ASSERT_EQ(symlink("loop", loop.c_str()), 0);
    for (const std::string& path : {folder + "/missing", folder, longPath, fifo, loop}) {
        // anzahl counts the buffers alive, those that failed to read included. The inner block
        // ends the buffer's life before the count is compared again.
        int before = FileToRam::anzahl;
        {
            FileToRam buffer(path.c_str());
            EXPECT_EQ(FileToRam::anzahl, before + 1);
            EXPECT_EQ(buffer.flag, 0) << path;
            EXPECT_EQ(buffer.data, nullptr);
            EXPECT_EQ(buffer.size, 0);
            EXPECT_STREQ(buffer.name, "<Err-loading>");
            EXPECT_EQ(buffer.ScanDaten(), nullptr);
        }
        EXPECT_EQ(FileToRam::anzahl, before);
    }
    std::string text = diag.text();
    EXPECT_NE(text.find(" PFADNAME: " + folder + "/missing "), std::string::npos);
    EXPECT_NE(text.find("\t FLAG: 0  SIZE: 0"), std::string::npos);
    EXPECT_NE(text.find("<F2R-Destr:'" + folder + "/missing'>\n"), std::string::npos);
}

// Sets or clears the immutable flag (root may write any file but that one).
static bool SetImmutable(const std::string& path, bool on)
{
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // The call that sets flags replaces the whole set, so the current flags are read first and
    // only the one bit is changed.
    if (ok) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

TEST(FileToRam, ReadsAFileThatMayNotBeWritten)
{
    std::string path = WriteTemp(Bytes({1, 'a', 2}), "readonly");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Permission bits do not stop root, so as root the test needs the flag; where the file system
    // does not offer it, the test is skipped.
    if (geteuid() == 0 && !SetImmutable(path, true))
        GTEST_SKIP() << "cannot make a file that root may not write";
    // Clears the flag when the test is left, also through a failed ASSERT. Not even root can
    // delete an immutable file, so it would stay behind in the temporary folder.
    struct Thaw
    {
        std::string path;
        ~Thaw()
        {
            if (geteuid() == 0)
                SetImmutable(path, false);
        }
    } thaw{path};
    // Proves the premise first: the file cannot be opened for writing here, so a buffer that asked
    // for more than reading would fail.
    int writable = open(path.c_str(), O_RDWR);
    if (writable >= 0)
        close(writable);
    EXPECT_LT(writable, 0);
    {
        FileToRam buffer(path.c_str());
        EXPECT_EQ(buffer.flag, 1);
        EXPECT_EQ(buffer.size, 3);
        char* card = buffer.ScanDaten();
        ASSERT_NE(card, nullptr);
        EXPECT_STREQ(card, "a\x02");
    }
}

TEST(FileToRam, FilesOf2GiBAndMoreAreRefused)
{
    NoticeRecorder notices;
    std::string path = testenv::MakeTempDir("huge") + "/huge";
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // 2147483648 bytes, one more than an int32 can hold. The cast comes before the addition, which
    // would overflow as an int.
    ASSERT_EQ(ftruncate(fd, off_t(INT_MAX) + 1), 0); // sparse: no disk used
    close(fd);
    FileToRam buffer(path.c_str());
    EXPECT_EQ(buffer.flag, 0);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 0);
    ASSERT_EQ(notices.texts().size(), 1u);
    EXPECT_NE(notices.texts()[0].find("too large"), std::string::npos);
    EXPECT_NE(notices.texts()[0].find(path), std::string::npos);
    unlink(path.c_str());
}

TEST(FileToRam, ReadsTheWholeFileBehindALink)
{
    std::string folder = testenv::MakeTempDir("link");
    // 3002 bytes, while the link itself is only as long as its target's name, 4 bytes. The size
    // therefore has to be that of the file behind the link.
    std::string content = "\x01" + std::string(3000, 'w') + "\x02";
    ASSERT_TRUE(testenv::WriteFile(folder + "/real", content));
    ASSERT_EQ(symlink("real", (folder + "/link").c_str()), 0);
    FileToRam buffer((folder + "/link").c_str());
    ASSERT_EQ(buffer.flag, 1);
    EXPECT_EQ(std::string(buffer.data, buffer.size), content);
}

TEST(FileToRam, LineReader)
{
    DiagCapture diag;
    // Line ends in a row count as one, so no empty line appears between x and y. A line end
    // between quotes belongs to the line.
    std::string path = WriteTemp("x\r\n\ny\n\"a\nb\" c\nlast");
    FileToRam buffer(path.c_str());
    std::vector<std::string> lines;
    for (int i = 0; i < 4; i++) {
        buffer.getblock();
        lines.emplace_back(buffer.line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"x", "y", "\"a\nb\" c", "last"}));
    // Behind the last line the reader steps over a line end that is not there, which puts pos past
    // the size. Further calls see this and leave line as it was.
    EXPECT_GT(buffer.pos, buffer.size);
    buffer.getblock();
    EXPECT_STREQ(buffer.line, "last");
    EXPECT_NE(diag.text().find("->F2R|getblock:End\n"), std::string::npos);

    // An open quote runs to the end of the data; an overlong line is cut.
    std::string open = WriteTemp("say \"hi\nthere");
    FileToRam quoted(open.c_str());
    quoted.getblock();
    EXPECT_STREQ(quoted.line, "say \"hi\nthere");
    std::string longLine = WriteTemp(std::string(1500, 'k') + "\nnext");
    FileToRam cut(longLine.c_str());
    cut.getblock();
    // A line holds 1023 bytes. The other 477 are read and thrown away, so the next call starts at
    // the following line and not in the rest of this one.
    EXPECT_EQ(std::string(cut.line), std::string(1023, 'k'));
    cut.getblock();
    EXPECT_STREQ(cut.line, "next");
}

// The line reader as first written, byte by byte: the lines and positions
// it gives for data.
std::vector<std::pair<std::string, int32>> ReferenceLines(const std::string& data)
{
    std::vector<std::pair<std::string, int32>> lines;
    const int32 size = static_cast<int32>(data.size());
    int32 p = 0;
    // With <= a line end as the very last byte is followed by one empty line: k and a newline give
    // k with position 2, then an empty line with position 3. Without that newline p is already
    // past the size after k.
    while (p <= size) {
        std::string line;
        // Bytes beyond the limit still move the position; they are only not stored.
        auto put = [&](char c) {
            if (line.size() < 1023)
                line += c;
        };
        while (p < size && data[p] != '\r' && data[p] != '\n') {
            if (data[p] == '"') {
                // The quotes themselves are stored. Between them line ends are ordinary bytes, and
                // a quote that is not closed runs to the end of the data.
                put(data[p++]);
                while (p < size && data[p] != '"')
                    put(data[p++]);
                if (p < size)
                    put(data[p++]);
                continue;
            }
            put(data[p++]);
        }
        p++;
        while (p < size && (data[p] == '\r' || data[p] == '\n'))
            p++;
        lines.emplace_back(line, p);
    }
    return lines;
}

TEST(FileToRam, LineReaderAgreesWithTheByteByByteReader)
{
    std::mt19937 random(5);
    const char alphabet[] = {'a', 'b', '"', '\r', '\n', '\0', 'k'};
    for (int round = 0; round < 200; round++) {
        // now and then lines past the 1023 bytes a line holds
        std::string data(random() % (round % 10 == 0 ? 3000 : 60), 'k');
        for (char& c : data) {
            // In the short rounds the remainder by 1 is 0 for any number, so each byte comes from
            // the alphabet; in the long ones it is about one byte in 200.
            if (random() % (round % 10 == 0 ? 200 : 1) == 0)
                c = alphabet[random() % sizeof(alphabet)];
        }
        std::string path = WriteTemp(data);
        FileToRam buffer(path.c_str());
        for (const auto& [line, pos] : ReferenceLines(data)) {
            buffer.getblock();
            // line is read as a C string, so the expected line is cut at its first byte 0 too.
            // Without one, find gives npos and substr keeps the whole line.
            ASSERT_EQ(std::string(buffer.line, strlen(buffer.line)),
                      line.substr(0, line.find('\0')));
            ASSERT_EQ(buffer.pos, pos);
        }
    }
}

TEST(FileToRam, SettingsAndTheirDiagnostics)
{
    DiagCapture diag;
    FileToRam::SetStaticImpDefs(10, 44, 34, true);
    EXPECT_EQ(FileToRam::send, 10);
    EXPECT_EQ(FileToRam::fend, 44);
    EXPECT_EQ(FileToRam::dnicht, 34);
    FileToRam::ViewStaticImpDefs();
    // With false the three arguments are ignored and the native 1, 2 and 0 are set. The diagnostic
    // line shows the values that took effect, not the ones passed in.
    FileToRam::SetStaticImpDefs(10, 44, 34, false);
    EXPECT_EQ(FileToRam::send, 1);
    EXPECT_EQ(FileToRam::fend, 2);
    EXPECT_EQ(FileToRam::dnicht, 0);
    EXPECT_EQ(diag.text(), "SetStaticImpDefs: '10' '44' '34'\n"
                           "StaticImpDefs: '10' '44' '34'\n"
                           "SetStaticImpDefs: '1' '2' '0'\n");
}
