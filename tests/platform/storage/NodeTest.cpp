// Attributes round-trip byte for byte with their type, in extended attributes
// and, where the file system refuses those, in the sidecar file.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/storage/Entry.h"
#include "platform/storage/File.h"
#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "tests/support/TestEnv.h"

namespace {

// The counter is shared by all tests in the process, so no two calls give the same name. The space
// in the name makes every test work on a path that has one.
std::string NewFile(const std::string& content = "content")
{
    static int counter = 0;
    std::string path = testenv::MakeTempDir("node") + "/file " + std::to_string(counter++);
    testenv::WriteFile(path, content);
    return path;
}

// Asks the code under test for the sidecar's path, so the tests do not depend on how it is named.
bool SidecarExists(const std::string& path)
{
    struct stat st;
    return stat(NodeSidecarPath(path.c_str()).c_str(), &st) == 0;
}

std::string RawXattr(const std::string& path, const char* name)
{
    char buffer[1024];
    ssize_t size = getxattr(path.c_str(), name, buffer, sizeof(buffer));
    return size < 0 ? std::string("<none>") : std::string(buffer, size_t(size));
}

// Every test runs with extended attributes and again as on a file system
// without them.
class NodeAttributes : public testing::TestWithParam<bool>
{
  protected:
    // Runs before the test body creates its nodes. The else branch matters too: a variable
    // inherited from the calling environment would otherwise turn the extended attribute run into
    // a second sidecar run.
    void SetUp() override
    {
        if (GetParam())
            setenv("DRAVO_NO_XATTR", "1", 1);
        else
            unsetenv("DRAVO_NO_XATTR");
    }
    // The variable belongs to the whole process, so it must not leak into the tests below that
    // choose their own setting.
    void TearDown() override { unsetenv("DRAVO_NO_XATTR"); }
    bool Sidecar() const { return GetParam(); }
};

// The data is a std::string for its explicit length: several values hold zero bytes, at which a
// plain C string would end.
struct AttrCase
{
    const char* name;
    type_code type;
    std::string data;
};

TEST_P(NodeAttributes, RoundTripByteForByteWithType)
{
    float rect[4] = {10.5f, 20.0f, 300.0f, 400.25f};
    // The lengths are given by hand so that zeros count. The picture path, for example, has 24
    // characters and is stored as 25 bytes with its terminator. One value is empty, which must
    // remain different from a missing attribute.
    const AttrCase cases[] = {
        {"dv_rect", B_RECT_TYPE, std::string(reinterpret_cast<char*>(rect), sizeof(rect))},
        {"dv_color", B_RGB_COLOR_TYPE, std::string("\x11\xd9\x11\xff", 4)},
        {"dv_image", B_STRING_TYPE, std::string("/home/u/pictures/b g.png\0", 25)},
        {"dv_cell/ID0", B_STRING_TYPE, std::string(48, '\0') + ""},
        {"dv_cell/ID19", B_RAW_TYPE, std::string("\x00\x01\x02\xff\xfe binary \x00", 15)},
        {"RGBCOLOR", B_RGB_COLOR_TYPE, std::string("\x01\x02\x03\x04", 4)},
        {"empty", B_STRING_TYPE, std::string()},
        {"ns:with:colons", B_INT32_TYPE, std::string("\x78\x56\x34\x12", 4)},
    };
    std::string path = NewFile();
    BNode node(path.c_str());
    ASSERT_EQ(node.InitCheck(), B_OK);
    for (const AttrCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(node.WriteAttr(c.name, c.type, 0, c.data.data(), c.data.size()),
                  ssize_t(c.data.size()));
    }
    // A fresh node on the same file sees every attribute exactly.
    BNode again(path.c_str());
    for (const AttrCase& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[128];
        // The filler shows how far a read writes. The buffer is larger than the longest value, 48
        // bytes, so at least one filler byte is left in each case.
        memset(buffer, '#', sizeof(buffer));
        ASSERT_EQ(again.ReadAttr(c.name, c.type, 0, buffer, sizeof(buffer)),
                  ssize_t(c.data.size()));
        EXPECT_EQ(std::string(buffer, c.data.size()), c.data);
        // The byte just past the value must be untouched: a read adds no terminator, not even for
        // a string type. For the empty value this is the first byte of the buffer.
        EXPECT_EQ(buffer[c.data.size()], '#');
        attr_info info;
        ASSERT_EQ(again.GetAttrInfo(c.name, &info), B_OK);
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.size, off_t(c.data.size()));
    }
    // The sidecar is a fallback only; where extended attributes work, none may appear.
    EXPECT_EQ(SidecarExists(path), Sidecar());
    if (!Sidecar()) {
        // Type code first (readable), then the data.
        EXPECT_EQ(RawXattr(path, "user.dv_color"), std::string("RGBC\x11\xd9\x11\xff", 8));
    }
}

TEST_P(NodeAttributes, MissingAttributeLeavesBufferAlone)
{
    std::string path = NewFile();
    BNode node(path.c_str());
    char buffer[8] = "keepme";
    // Callers can put a default in the buffer and read over it, as long as a failed read leaves
    // the bytes alone.
    EXPECT_EQ(node.ReadAttr("dv_rect", B_RECT_TYPE, 0, buffer, sizeof(buffer)), B_ENTRY_NOT_FOUND);
    EXPECT_STREQ(buffer, "keepme");
    attr_info info;
    EXPECT_EQ(node.GetAttrInfo("dv_rect", &info), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(node.RemoveAttr("dv_rect"), B_ENTRY_NOT_FOUND);
}

TEST_P(NodeAttributes, ReplaceShortReadsOffsetsAndRemove)
{
    std::string path = NewFile();
    BNode node(path.c_str());
    // The longer value goes first: if the second write only overwrote its start, the read below
    // would return 10 bytes instead of 2.
    ASSERT_EQ(node.WriteAttr("a", B_STRING_TYPE, 0, "long value", 10), 10);
    ASSERT_EQ(node.WriteAttr("a", B_RAW_TYPE, 0, "xy", 2), 2);
    char buffer[16] = {};
    // Replaced whole, with the new type.
    EXPECT_EQ(node.ReadAttr("a", B_ANY_TYPE, 0, buffer, sizeof(buffer)), 2);
    EXPECT_EQ(std::string(buffer, 2), "xy");
    attr_info info;
    ASSERT_EQ(node.GetAttrInfo("a", &info), B_OK);
    EXPECT_EQ(info.type, uint32(B_RAW_TYPE));
    // At most length bytes, from an offset; past the end nothing.
    ASSERT_EQ(node.WriteAttr("b", B_STRING_TYPE, 0, "abcdef", 6), 6);
    EXPECT_EQ(node.ReadAttr("b", B_STRING_TYPE, 0, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // Six bytes are stored and the read starts at 4, so 2 are left although the buffer has room
    // for 16.
    EXPECT_EQ(node.ReadAttr("b", B_STRING_TYPE, 4, buffer, sizeof(buffer)), 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    // Starting exactly at the end is a read of zero bytes and not an error, unlike reading an
    // attribute that is missing.
    EXPECT_EQ(node.ReadAttr("b", B_STRING_TYPE, 6, buffer, sizeof(buffer)), 0);
    // Writing at an offset keeps the bytes before it and pads a gap.
    ASSERT_EQ(node.WriteAttr("b", B_STRING_TYPE, 8, "Z", 1), 1);
    // The value had 6 bytes and one was written at offset 8, so it now has 9, with zeros at 6 and
    // 7. The write itself returned 1, the bytes it was given and not the new size.
    EXPECT_EQ(node.ReadAttr("b", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 9);
    EXPECT_EQ(std::string(buffer, 9), std::string("abcdef\0\0Z", 9));

    EXPECT_EQ(node.RemoveAttr("a"), B_OK);
    EXPECT_EQ(node.ReadAttr("a", B_RAW_TYPE, 0, buffer, sizeof(buffer)), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(node.RemoveAttr("b"), B_OK);
    // The last attribute gone, the sidecar goes too.
    EXPECT_FALSE(SidecarExists(path));
}

TEST_P(NodeAttributes, ListsNamesIncludingTheType)
{
    std::string path = NewFile();
    BNode node(path.c_str());
    node.WriteAttr("dv_cell/ID0", B_STRING_TYPE, 0, "x", 1);
    node.WriteAttr("dv_rect", B_RECT_TYPE, 0, "0123456789abcdef", 16);
    // The type is listed like any other attribute under BEOS:TYPE, even where it is stored under
    // the desktop's name, so the listing has to translate it.
    BNodeInfo(&node).SetType("text/x-dv_data");
    std::vector<std::string> names;
    char name[B_ATTR_NAME_LENGTH];
    while (node.GetNextAttrName(name) == B_OK)
        names.push_back(name);
    // The order in which names come back is left open, so they are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"BEOS:TYPE", "dv_cell/ID0", "dv_rect"}));
    // The node remembers its place in the list and stays at the end until RewindAttrs is called.
    EXPECT_EQ(node.GetNextAttrName(name), B_ENTRY_NOT_FOUND);
    node.RewindAttrs();
    EXPECT_EQ(node.GetNextAttrName(name), B_OK);
}

TEST_P(NodeAttributes, TypeThroughNodeInfoAndBeosTypeAgree)
{
    std::string path = NewFile();
    BNode node(path.c_str());
    BNodeInfo info(&node);
    char type[B_MIME_TYPE_LENGTH];

    ASSERT_EQ(info.SetType("text/x-dv_data"), B_OK);
    char raw[64];
    // The stored text has 14 characters and the size counts the terminator, which makes 15.
    ASSERT_EQ(node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, raw, sizeof(raw)), 15);
    EXPECT_EQ(std::string(raw, 15), std::string("text/x-dv_data\0", 15));
    attr_info ai;
    ASSERT_EQ(node.GetAttrInfo("BEOS:TYPE", &ai), B_OK);
    EXPECT_EQ(ai.type, uint32(B_MIME_STRING_TYPE));
    EXPECT_EQ(ai.size, 15);
    // The type is the exception to the usual layout: no type code in front and no terminator
    // behind. Reading it through BNode has to put the terminator back, as the 15 bytes above show.
    if (!Sidecar()) {
        // Desktop tools read the plain text.
        EXPECT_EQ(RawXattr(path, "user.mime_type"), "text/x-dv_data");
    }

    // Written as a plain attribute and read through BNodeInfo. Both ways must reach the same
    // stored value.
    ASSERT_EQ(node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "text/html", 10), 10);
    ASSERT_EQ(info.GetType(type), B_OK);
    EXPECT_STREQ(type, "text/html");

    // Not a MIME type: refused, the old type stays.
    EXPECT_EQ(node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "no type", 8), B_BAD_VALUE);
    EXPECT_EQ(info.SetType("text/x dv"), B_BAD_VALUE);
    // 302 characters with a slash in the right place, so it is the length that is refused.
    EXPECT_EQ(info.SetType(std::string(300, 'a').append("/b").c_str()), B_BAD_VALUE);
    ASSERT_EQ(info.GetType(type), B_OK);
    EXPECT_STREQ(type, "text/html");
    // The desktop's attribute has only the one name.
    EXPECT_EQ(node.WriteAttr("mime_type", B_STRING_TYPE, 0, "x", 1), B_NOT_ALLOWED);
}

TEST_P(NodeAttributes, RewritingTheContentKeepsThemOnTheFileAndIsToldBesideIt)
{
    std::string path = NewFile("old content");
    {
        BNode node(path.c_str());
        node.WriteAttr("dv_cell/ID3", B_STRING_TYPE, 0, "layout", 6);
        EXPECT_EQ(CheckNodeAttributes(path.c_str()), B_OK);
    }
    // Opening with "wb" empties the existing file and keeps its inode. Extended attributes hang on
    // the inode and survive, while a sidecar is a separate file that knows nothing of the change.
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("new", file);
    fclose(file);
    BNode node(path.c_str());
    char buffer[16];
    if (!GetParam()) {
        EXPECT_EQ(node.ReadAttr("dv_cell/ID3", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 6);
        return;
    }
    // A sidecar names the content it was written for: what it holds is
    // never taken for the attributes of other content, and it says so.
    EXPECT_EQ(CheckNodeAttributes(path.c_str()), B_MISMATCHED_VALUES);
    // Reading reports the mismatch, but the listing below just ends as if there were no
    // attributes. Code that only lists names has to call CheckNodeAttributes to notice.
    EXPECT_EQ(node.ReadAttr("dv_cell/ID3", B_STRING_TYPE, 0, buffer, sizeof(buffer)),
              B_MISMATCHED_VALUES);
    char name[B_ATTR_NAME_LENGTH];
    EXPECT_EQ(node.GetNextAttrName(name), B_ENTRY_NOT_FOUND);
    // the next attribute written starts it afresh, without the old ones
    EXPECT_EQ(node.WriteAttr("other", B_STRING_TYPE, 0, "x", 1), 1);
    EXPECT_EQ(CheckNodeAttributes(path.c_str()), B_OK);
    EXPECT_EQ(node.ReadAttr("dv_cell/ID3", B_STRING_TYPE, 0, buffer, sizeof(buffer)),
              B_ENTRY_NOT_FOUND);
}

TEST_P(NodeAttributes, ASidecarLeftBehindByAnInterruptedReplaceIsNotTakenForTheNewContent)
{
    // the state a crash between renaming a file and renaming its sidecar
    // leaves: new content at the name, the old file's sidecar beside it
    std::string path = NewFile("old content");
    // Both contents are 11 bytes long, so a sidecar that remembered only the size of its file
    // would be wrongly accepted here.
    std::string other = NewFile("same size!!");
    {
        BNode node(path.c_str());
        ASSERT_EQ(node.WriteAttr("dv_cell/ID0", B_STRING_TYPE, 0, "old", 3), 3);
        BNode fresh(other.c_str());
        ASSERT_EQ(fresh.WriteAttr("dv_cell/ID0", B_STRING_TYPE, 0, "new", 3), 3);
    }
    // The plain rename is deliberate: RenameNode would take the sidecar along, and the state
    // between the two steps could not be shown.
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
    char buffer[8];
    BNode node(path.c_str());
    // Extended attributes move with the inode, so in this mode there is no moment at which content
    // and attributes disagree.
    if (!GetParam()) {
        ASSERT_EQ(node.ReadAttr("dv_cell/ID0", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 3);
        EXPECT_EQ(std::string(buffer, 3), "new");
        return;
    }
    EXPECT_EQ(CheckNodeAttributes(path.c_str()), B_MISMATCHED_VALUES);
    EXPECT_EQ(node.ReadAttr("dv_cell/ID0", B_STRING_TYPE, 0, buffer, sizeof(buffer)),
              B_MISMATCHED_VALUES);
    // the sidecar that went with it still names it
    ASSERT_EQ(rename(NodeSidecarPath(other.c_str()).c_str(), NodeSidecarPath(path.c_str()).c_str()),
              0);
    // The same node reported a mismatch a moment ago. It has to look at the sidecar again for each
    // read and must not remember the earlier answer.
    ASSERT_EQ(node.ReadAttr("dv_cell/ID0", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 3);
    EXPECT_EQ(std::string(buffer, 3), "new");
}

TEST_P(NodeAttributes, CopyAndRenameCarryEveryAttribute)
{
    std::string from = NewFile("data");
    std::string to = from + ".tmp";
    testenv::WriteFile(to, "new data");
    {
        BNode node(from.c_str());
        BNodeInfo(&node).SetType("text/x-dv_data");
        // Each value is filled with its own letter, from a for 0 to t for 19, so a mix-up between
        // attributes would show.
        for (int i = 0; i < 20; i++) {
            char name[32], value[48];
            snprintf(name, sizeof(name), "dv_cell/ID%d", i);
            memset(value, 'a' + i, sizeof(value));
            ASSERT_EQ(node.WriteAttr(name, B_STRING_TYPE, 0, value, sizeof(value)), 48);
        }
        BNode target(to.c_str());
        // The target gets an attribute of its own to show that copying adds to what is there and
        // does not clear it first.
        target.WriteAttr("other", B_INT32_TYPE, 0, "1234", 4);
    }
    // This has to come before the rename, which does away with the old file and the attributes it
    // carries.
    ASSERT_EQ(CopyNodeAttributes(from.c_str(), to.c_str()), B_OK);
    // The safe save: the new file replaces the old one under its name.
    ASSERT_EQ(RenameNode(to.c_str(), from.c_str()), B_OK);
    EXPECT_EQ(testenv::ReadFile(from), "new data");
    EXPECT_FALSE(SidecarExists(to));

    BNode node(from.c_str());
    char type[B_MIME_TYPE_LENGTH];
    ASSERT_EQ(BNodeInfo(&node).GetType(type), B_OK);
    EXPECT_STREQ(type, "text/x-dv_data");
    char value[64];
    ASSERT_EQ(node.ReadAttr("dv_cell/ID19", B_STRING_TYPE, 0, value, sizeof(value)), 48);
    EXPECT_EQ(std::string(value, 48), std::string(48, 'a' + 19));
    EXPECT_EQ(node.ReadAttr("other", B_INT32_TYPE, 0, value, sizeof(value)), 4);

    // A rename over a file drops that file's attributes, as the inode goes.
    std::string plain = NewFile("plain");
    // The file moved here has no attributes, so whatever could still be read afterwards would be
    // left over from the file it replaced.
    ASSERT_EQ(RenameNode(plain.c_str(), from.c_str()), B_OK);
    BNode replaced(from.c_str());
    EXPECT_EQ(replaced.ReadAttr("dv_cell/ID0", B_STRING_TYPE, 0, value, sizeof(value)),
              B_ENTRY_NOT_FOUND);
    // The sidecar of the replaced file has to be removed even though the new file brings none to
    // overwrite it.
    EXPECT_FALSE(SidecarExists(from));
}

INSTANTIATE_TEST_SUITE_P(Storage, NodeAttributes, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // The text becomes the end of each test's name. Google Test requires
                             // it to be unique and accepts no spaces or dashes in it.
                             return info.param ? "Sidecar" : "ExtendedAttributes";
                         });

TEST(NodeSidecar, CopiesBetweenFileSystemKinds)
{
    // Written where attributes were refused, copied to where they work.
    std::string from = NewFile();
    std::string to = NewFile();
    setenv("DRAVO_NO_XATTR", "1", 1);
    BNode node(from.c_str());
    node.WriteAttr("dv_color", B_RGB_COLOR_TYPE, 0, "\x01\x02\x03\x04", 4);
    // The node was opened while attributes were off and later writes an extended attribute, so the
    // setting must be looked up for each operation and not kept from the constructor.
    unsetenv("DRAVO_NO_XATTR");
    ASSERT_EQ(CopyNodeAttributes(from.c_str(), to.c_str()), B_OK);
    EXPECT_EQ(RawXattr(to, "user.dv_color"), std::string("RGBC\x01\x02\x03\x04", 8));
    EXPECT_FALSE(SidecarExists(to));
    // Read back from the sidecar even with attributes on.
    char buffer[8];
    // With extended attributes on, a read that finds none there still has to try the sidecar, or
    // files written earlier would seem to lose their attributes.
    EXPECT_EQ(node.ReadAttr("dv_color", B_RGB_COLOR_TYPE, 0, buffer, sizeof(buffer)), 4);
    // Once written as an extended attribute the sidecar copy goes.
    EXPECT_EQ(node.WriteAttr("dv_color", B_RGB_COLOR_TYPE, 0, "\x05\x06\x07\x08", 4), 4);
    EXPECT_FALSE(SidecarExists(from));
    EXPECT_EQ(RawXattr(from, "user.dv_color"), std::string("RGBC\x05\x06\x07\x08", 8));
}

TEST(NodeSidecar, BrokenSidecarIsReportedAndKept)
{
    std::string path = NewFile();
    std::string sidecar = NodeSidecarPath(path.c_str());
    // The length is needed because of the zero bytes: 8 for the first line, 4 after it and 5 for
    // the word make 17. Without it the string would end at the first zero.
    const std::string broken("DVATTR1\n\x00\x00\x00\x09short", 17);
    ASSERT_TRUE(testenv::WriteFile(sidecar, broken));
    setenv("DRAVO_NO_XATTR", "1", 1);
    BNode node(path.c_str());
    char buffer[8] = "keep";
    EXPECT_EQ(node.ReadAttr("x", B_STRING_TYPE, 0, buffer, sizeof(buffer)), B_BAD_DATA);
    EXPECT_STREQ(buffer, "keep");
    // A write must fail too. This differs from a sidecar that is intact but belongs to other
    // content, which the next write starts afresh.
    EXPECT_EQ(node.WriteAttr("x", B_STRING_TYPE, 0, "1", 1), B_BAD_DATA);
    unsetenv("DRAVO_NO_XATTR");
    EXPECT_EQ(testenv::ReadFile(sidecar), broken);
}

TEST(NodeSidecar, ValueTooLargeToKeepIsRefusedAndTheOthersStay)
{
    std::string path = NewFile();
    setenv("DRAVO_NO_XATTR", "1", 1);
    BNode node(path.c_str());
    // Four bytes, so the terminator is stored as well and the value can be compared as a C string
    // after it is read back.
    ASSERT_EQ(node.WriteAttr("keep", B_STRING_TYPE, 0, "yes", 4), 4);
    // More than a sidecar can be read back: refused, not half kept.
    std::string huge(64 * 1024 * 1024, 'h');
    EXPECT_EQ(node.WriteAttr("huge", B_RAW_TYPE, 0, huge.data(), huge.size()), B_FILE_TOO_LARGE);
    // A single byte at an offset of one tebibyte would need the whole gap padded, so the size has
    // to be judged from offset plus length before any memory is taken. The cast comes first
    // because a 32-bit int cannot be shifted by 40.
    EXPECT_EQ(node.WriteAttr("huge", B_RAW_TYPE, off_t(1) << 40, "x", 1), B_FILE_TOO_LARGE);
    char buffer[8] = "";
    EXPECT_EQ(node.ReadAttr("keep", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 4);
    EXPECT_STREQ(buffer, "yes");
    unsetenv("DRAVO_NO_XATTR");
}

TEST(Node, BadNamesAndNodes)
{
    std::string path = NewFile();
    BNode node(path.c_str());
    char buffer[4];
    EXPECT_EQ(node.WriteAttr("", B_STRING_TYPE, 0, "x", 1), B_BAD_VALUE);
    EXPECT_EQ(node.WriteAttr(nullptr, B_STRING_TYPE, 0, "x", 1), B_BAD_VALUE);
    // Linux allows 255 bytes for an attribute's name, and the "user." prefix takes 5 of them. That
    // leaves 250, so 251 is the shortest name that is too long.
    EXPECT_EQ(node.WriteAttr(std::string(251, 'n').c_str(), B_STRING_TYPE, 0, "x", 1),
              B_NAME_TOO_LONG);
    EXPECT_EQ(node.WriteAttr("x", B_STRING_TYPE, -1, "x", 1), B_BAD_VALUE);

    BNode missing((path + "-missing").c_str());
    EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
    // The result is a byte count or a negative error, so a caller must test for less than zero; a
    // node that failed to open gives an error here and never a count.
    EXPECT_LT(missing.ReadAttr("x", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 0);
    BNode unset;
    EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
    EXPECT_EQ(unset.WriteAttr("x", B_STRING_TYPE, 0, "x", 1), B_NO_INIT);

    // A link leads to the file it names.
    std::string link = path + ".link";
    // The attribute is written through the link and read through the node on the file itself,
    // which works only if both end up at the same inode or sidecar.
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    BNode viaLink(link.c_str());
    ASSERT_EQ(viaLink.WriteAttr("l", B_STRING_TYPE, 0, "yes", 3), 3);
    EXPECT_EQ(node.ReadAttr("l", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 3);
}

TEST(NodeInfo, FileWithoutTypeFails)
{
    // No database of types to guess from in this test program.
    std::string path = NewFile("plain words");
    BNode node(path.c_str());
    BNodeInfo info(&node);
    char type[B_MIME_TYPE_LENGTH] = "unchanged";
    // Only failure is required, not a certain error code.
    EXPECT_NE(info.GetType(type), B_OK);
    BNode empty(NewFile("").c_str());
    EXPECT_NE(BNodeInfo(&empty).GetType(type), B_OK);
    // Without a node there is nothing to ask, and this has an error of its own.
    EXPECT_EQ(BNodeInfo().GetType(type), B_NO_INIT);
    // Removing the type: SetType(null).
    ASSERT_EQ(info.SetType("text/plain"), B_OK);
    // Removing the type this way also removes BEOS:TYPE itself; it does not leave an empty value
    // behind.
    ASSERT_EQ(info.SetType(nullptr), B_OK);
    EXPECT_EQ(node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type, sizeof(type)),
              B_ENTRY_NOT_FOUND);
}

// A sidecar of the first form names no content: it is taken while it is not
// older than the file's content, and the next attribute written puts it in
// the second form.
TEST(NodeSidecar, OneOfTheFirstFormIsCheckedAgainstTheFileTimesAndConverted)
{
    setenv("DRAVO_NO_XATTR", "1", 1);
    const std::string path = NewFile("the content");
    const std::string side = NodeSidecarPath(path.c_str());
    // "dv_cell/ID0" = "old", as an earlier build wrote it
    const std::string firstForm("DVATTR1\n\0\0\0\x0b"
                                "dv_cell/ID0\0\0\0\x07"
                                "CSTR"
                                "old",
                                8 + 4 + 11 + 4 + 7);
    ASSERT_TRUE(testenv::WriteFile(side, firstForm));
    char buffer[8] = {};
    BNode node(path.c_str());
    EXPECT_EQ(node.ReadAttr("dv_cell/ID0", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 3);
    EXPECT_EQ(std::string(buffer, 3), "old");

    // older than the content: it belongs to other content
    struct timespec old[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, side.c_str(), old, 0), 0);
    EXPECT_EQ(CheckNodeAttributes(path.c_str()), B_MISMATCHED_VALUES);
    EXPECT_EQ(node.ReadAttr("dv_cell/ID0", B_STRING_TYPE, 0, buffer, sizeof(buffer)),
              B_MISMATCHED_VALUES);

    ASSERT_TRUE(testenv::WriteFile(side, firstForm));
    ASSERT_EQ(node.WriteAttr("dv_cell/ID1", B_STRING_TYPE, 0, "new", 3), 3);
    EXPECT_EQ(testenv::ReadFile(side).substr(0, 8), "DVATTR2\n");
    EXPECT_EQ(node.ReadAttr("dv_cell/ID0", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 3);
    unsetenv("DRAVO_NO_XATTR");
}

// While a file is renamed over another, the sidecar at the name names both
// contents; once done, only the new one's.
TEST(NodeSidecar, ARenameOverAFileLeavesTheNewContentWithItsOwnAttributesOnly)
{
    setenv("DRAVO_NO_XATTR", "1", 1);
    const std::string path = NewFile("old content");
    const std::string other = NewFile("new content, longer");
    ASSERT_EQ(BNode(path.c_str()).WriteAttr("dv_cell/ID0", B_STRING_TYPE, 0, "old", 3), 3);
    ASSERT_EQ(BNode(other.c_str()).WriteAttr("dv_cell/ID0", B_STRING_TYPE, 0, "new", 3), 3);
    ASSERT_EQ(RenameNode(other.c_str(), path.c_str()), B_OK);
    char buffer[8] = {};
    EXPECT_EQ(BNode(path.c_str()).ReadAttr("dv_cell/ID0", B_STRING_TYPE, 0, buffer, 8), 3);
    EXPECT_EQ(std::string(buffer, 3), "new");
    const std::string side = testenv::ReadFile(NodeSidecarPath(path.c_str()));
    EXPECT_EQ(side.find("old"), std::string::npos);
    EXPECT_FALSE(testenv::ReadFile(NodeSidecarPath(other.c_str())).size());
    unsetenv("DRAVO_NO_XATTR");
}

} // namespace
