// Entries, paths, files and folders.

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/File.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Path.h"
#include "tests/support/TestEnv.h"

namespace {

TEST(EntryRef, NamesAFileByItsAbsolutePath)
{
    std::string dir = testenv::MakeTempDir("ref");
    // The path holds a "." and a "sub/.." pair, and this test never creates "sub", so the clean-up
    // has to work on the text alone. Quotes and spaces in the leaf must come through unchanged.
    entry_ref ref((dir + "/./sub/../it's a \"file\"").c_str());
    EXPECT_EQ(ref.Path(), dir + "/it's a \"file\"");
    EXPECT_STREQ(ref.name, "it's a \"file\"");
    // Copied before ref is pointed elsewhere, so the last comparison in this block shows that
    // SetTo("/") on the original leaves the copy alone.
    entry_ref copy = ref;
    EXPECT_EQ(copy, ref);
    EXPECT_STREQ(copy.name, ref.name);
    ref.SetTo("/");
    // The root has no leaf after its slash, so its name is the slash itself rather than an empty
    // string.
    EXPECT_STREQ(ref.name, "/");
    EXPECT_NE(copy, ref);

    entry_ref unset;
    EXPECT_FALSE(unset.IsValid());
    EXPECT_STREQ(unset.name, "");

    // Relative paths are taken against the current folder.
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    EXPECT_EQ(entry_ref("x/y").Path(), std::string(cwd) + "/x/y");
}

TEST(Entry, LinksFollowedOrNot)
{
    std::string dir = testenv::MakeTempDir("entry");
    std::string target = dir + "/real program";
    std::string link = dir + "/link";
    testenv::WriteFile(target, "12345");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    // With false as the second argument the entry stays on the link, so GetPath gives the link's
    // own path and IsSymLink holds.
    BEntry asItself(link.c_str(), false);
    ASSERT_EQ(asItself.InitCheck(), B_OK);
    EXPECT_TRUE(asItself.IsSymLink());
    BPath path;
    ASSERT_EQ(asItself.GetPath(&path), B_OK);
    EXPECT_STREQ(path.Path(), link.c_str());

    entry_ref ref(link.c_str());
    // The same link opened with true resolves to the target. Everything read from this entry
    // below, such as the size of 5 for "12345", the name, the parent and the ref, must therefore
    // describe "real program" and not "link".
    BEntry followed(&ref, true);
    ASSERT_EQ(followed.GetPath(&path), B_OK);
    EXPECT_STREQ(path.Path(), target.c_str());
    off_t size = 0;
    ASSERT_EQ(followed.GetSize(&size), B_OK);
    EXPECT_EQ(size, 5);
    char name[B_FILE_NAME_LENGTH];
    ASSERT_EQ(followed.GetName(name), B_OK);
    EXPECT_STREQ(name, "real program");

    BEntry parent;
    ASSERT_EQ(followed.GetParent(&parent), B_OK);
    ASSERT_EQ(parent.GetPath(&path), B_OK);
    EXPECT_STREQ(path.Path(), dir.c_str());
    entry_ref back;
    ASSERT_EQ(followed.GetRef(&back), B_OK);
    EXPECT_EQ(back.Path(), target);

    // A dangling link cannot be followed.
    std::string dangling = dir + "/dangling";
    // symlink() does not check that its target exists, so the link itself is created. Opening it
    // unfollowed works, while following it must end in an error.
    ASSERT_EQ(symlink((dir + "/nothing").c_str(), dangling.c_str()), 0);
    EXPECT_EQ(BEntry(dangling.c_str(), false).InitCheck(), B_OK);
    EXPECT_NE(BEntry(dangling.c_str(), true).InitCheck(), B_OK);
}

TEST(Entry, ExistsAndMissingFolders)
{
    std::string dir = testenv::MakeTempDir("entry");
    // An entry may name a file that does not exist yet, as long as its folder does. InitCheck is
    // then B_OK, and absence only shows in Exists and GetSize. With the folder missing too, as in
    // "no folder/file", InitCheck itself fails.
    BEntry missing((dir + "/not yet").c_str());
    EXPECT_EQ(missing.InitCheck(), B_OK);
    EXPECT_FALSE(missing.Exists());
    off_t size;
    EXPECT_EQ(missing.GetSize(&size), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BEntry((dir + "/no folder/file").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_TRUE(BEntry(dir.c_str()).IsDirectory());
    EXPECT_EQ(BEntry().InitCheck(), B_NO_INIT);
    entry_ref ref;
    EXPECT_EQ(get_ref_for_path((dir + "/x").c_str(), &ref), B_OK);
    EXPECT_STREQ(ref.name, "x");
}

TEST(Entry, RenameAndRemoveTakeSideAttributesAlong)
{
    std::string dir = testenv::MakeTempDir("entry");
    std::string path = dir + "/a";
    testenv::WriteFile(path, "a");
    testenv::WriteFile(dir + "/b", "b");
    // Must be set before the attribute is written, so that it lands in a side file next to the
    // node, which is what the rename and removal below are checked against.
    setenv("DRAVO_NO_XATTR", "1", 1);
    BNode(path.c_str()).WriteAttr("dv_cell/ID0", B_STRING_TYPE, 0, "x", 1);
    BEntry entry(path.c_str());
    // "b" already exists, so the rename is refused rather than replacing it. The entry must still
    // stand for "a" afterwards, or the next rename could not succeed.
    EXPECT_EQ(entry.Rename("b"), B_FILE_EXISTS);
    ASSERT_EQ(entry.Rename("c"), B_OK);
    char buffer[4];
    // The attribute was written under "a" and is read through "c", so it must have moved with the
    // file. The result is the 1 byte stored, not the 4 bytes asked for.
    EXPECT_EQ(BNode((dir + "/c").c_str()).ReadAttr("dv_cell/ID0", B_STRING_TYPE, 0, buffer, 4), 1);
    // The same entry object is used after its rename, so it has to have taken on the new name "c"
    // for this to succeed.
    ASSERT_EQ(entry.Remove(), B_OK);
    struct stat st;
    EXPECT_NE(stat(NodeSidecarPath((dir + "/c").c_str()).c_str(), &st), 0);
    unsetenv("DRAVO_NO_XATTR");
}

TEST(Path, LeafParentAppend)
{
    BPath path("/home/user/", "VYDB.settings");
    ASSERT_EQ(path.InitCheck(), B_OK);
    EXPECT_STREQ(path.Path(), "/home/user/VYDB.settings");
    EXPECT_STREQ(path.Leaf(), "VYDB.settings");
    BPath parent;
    ASSERT_EQ(path.GetParent(&parent), B_OK);
    EXPECT_STREQ(parent.Path(), "/home/user");
    ASSERT_EQ(parent.Append("_DATA/list"), B_OK);
    EXPECT_STREQ(parent.Path(), "/home/user/_DATA/list");
    // Only relative parts can be appended. A refused append must leave the path as it was, which
    // the next line checks.
    EXPECT_EQ(parent.Append("/absolute"), B_BAD_VALUE);
    EXPECT_STREQ(parent.Path(), "/home/user/_DATA/list");
    BPath root("/");
    EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);

    // An unset path has no path.
    BPath unset;
    EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
    EXPECT_EQ(unset.Path(), nullptr);
    EXPECT_EQ(unset.Leaf(), nullptr);
    BPath copy = path;
    EXPECT_EQ(copy, path);
    EXPECT_EQ(BPath(std::string(2000, 'a').c_str()).InitCheck(), B_NAME_TOO_LONG);
}

TEST(File, OpenModes)
{
    std::string dir = testenv::MakeTempDir("file");
    std::string path = dir + "/data";

    // Opening without B_CREATE_FILE must not leave a file behind, or the B_FAIL_IF_EXISTS open
    // below would fail.
    EXPECT_EQ(BFile(path.c_str(), B_READ_ONLY).InitCheck(), B_ENTRY_NOT_FOUND);
    {
        BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
        ASSERT_EQ(file.InitCheck(), B_OK);
        EXPECT_FALSE(file.IsReadable());
        EXPECT_EQ(file.Write("hello world", 11), 11);
        // Overwrites the first byte in place, turning "hello world" into "Hello world" with the
        // length still 11.
        EXPECT_EQ(file.WriteAt(0, "H", 1), 1);
    }
    EXPECT_EQ(BFile(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS).InitCheck(),
              B_FILE_EXISTS);
    {
        BFile file(path.c_str(), B_READ_WRITE | B_OPEN_AT_END);
        ASSERT_EQ(file.InitCheck(), B_OK);
        EXPECT_TRUE(file.IsReadable());
        // B_OPEN_AT_END puts the first write at offset 11, so the size becomes 12 and nothing is
        // overwritten.
        EXPECT_EQ(file.Write("!", 1), 1);
        off_t size;
        ASSERT_EQ(file.GetSize(&size), B_OK);
        EXPECT_EQ(size, 12);
        // Zeroed because the read fills only 12 of the 32 bytes, and the string comparison needs a
        // terminator after them.
        char buffer[32] = {};
        // The whole file in one call.
        EXPECT_EQ(file.ReadAt(0, buffer, sizeof(buffer)), 12);
        EXPECT_STREQ(buffer, "Hello world!");
        ASSERT_EQ(file.SetSize(5), B_OK);
        // The write left the position at 12, beyond the new end at 5, so without going back to the
        // start the read would find nothing.
        EXPECT_EQ(file.Seek(0, SEEK_FROM_START), 0);
        EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 5);
    }
    {
        BFile file(path.c_str(), B_READ_WRITE | B_ERASE_FILE);
        off_t size;
        ASSERT_EQ(file.GetSize(&size), B_OK);
        EXPECT_EQ(size, 0);
    }

    // Write access to a file that may not be written fails, for root too.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(BFile(path.c_str(), B_READ_WRITE).InitCheck(), B_PERMISSION_DENIED);
    EXPECT_EQ(BFile(path.c_str(), B_READ_ONLY).InitCheck(), B_OK);
    EXPECT_EQ(BFile(dir.c_str(), B_READ_ONLY).InitCheck(), B_IS_A_DIRECTORY);
    BFile unset;
    char c;
    EXPECT_EQ(unset.Read(&c, 1), B_NO_INIT);
    EXPECT_FALSE(unset.IsReadable());
}

TEST(Directory, SetToAndCreate)
{
    std::string dir = testenv::MakeTempDir("dir");
    testenv::WriteFile(dir + "/file", "x");
    EXPECT_EQ(BDirectory(dir.c_str()).InitCheck(), B_OK);
    EXPECT_EQ(BDirectory((dir + "/missing").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BDirectory((dir + "/file").c_str()).InitCheck(), B_NOT_A_DIRECTORY);
    BDirectory folder(dir.c_str());
    EXPECT_TRUE(folder.Contains("file"));
    EXPECT_FALSE(folder.Contains("missing"));
    BDirectory made;
    ASSERT_EQ(folder.CreateDirectory("new", &made), B_OK);
    EXPECT_EQ(made.InitCheck(), B_OK);
    EXPECT_EQ(folder.CreateDirectory("new"), B_FILE_EXISTS);
    // Creates "a", "b" and "c" in one call, unlike the member function above, which is given a
    // single name.
    EXPECT_EQ(create_directory((dir + "/a/b/c").c_str(), 0755), B_OK);
    // "file" is a regular file in the middle of the path, so no folder can be made below it.
    EXPECT_EQ(create_directory((dir + "/file/x").c_str(), 0755), B_NOT_A_DIRECTORY);
}

TEST(FindDirectory, FollowsTheXdgFolders)
{
    std::string config = testenv::MakeTempDir("xdg") + "/config home";
    // XDG_CONFIG_HOME must already be set when this test starts, since a std::string cannot be
    // built from a null pointer. The value is put back further down for later tests.
    std::string old = getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    BPath path;
    // With false the path is only reported and the folder is not made. The same call with true
    // then creates it.
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, false), B_OK);
    EXPECT_STREQ(path.Path(), config.c_str());
    EXPECT_NE(BDirectory(config.c_str()).InitCheck(), B_OK);
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
    EXPECT_EQ(BDirectory(config.c_str()).InitCheck(), B_OK);

    // A relative value does not count.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
    EXPECT_EQ(std::string(path.Path()), std::string(getenv("HOME")) + "/.config");
    setenv("XDG_CONFIG_HOME", old.c_str(), 1);

    char buffer[1024];
    ASSERT_EQ(find_directory(B_USER_DATA_DIRECTORY, 0, false, buffer, sizeof(buffer)), B_OK);
    EXPECT_STREQ(buffer, getenv("XDG_DATA_HOME"));
    // Three bytes cannot hold the path and its terminator, so the call reports an error instead of
    // cutting the path short.
    EXPECT_EQ(find_directory(B_USER_DATA_DIRECTORY, 0, false, buffer, 3), B_NAME_TOO_LONG);

    ASSERT_EQ(map_system_path("/boot/home/config/settings", buffer, sizeof(buffer)), B_OK);
    EXPECT_EQ(std::string(buffer), std::string(getenv("HOME")) + "/config/settings");
    // "/boot/home" is replaced by HOME only as whole path components. "/boot/homework" merely
    // shares its first letters and comes back unchanged.
    ASSERT_EQ(map_system_path("/boot/homework", buffer, sizeof(buffer)), B_OK);
    EXPECT_STREQ(buffer, "/boot/homework");
}

} // namespace
