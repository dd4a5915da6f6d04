// Earlier versions of data files: kept by every save that replaces one, with
// their attributes, pruned oldest first, put back whole.

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include "platform/storage/Node.h"
#include "store/DataFile.h"
#include "store/ListSave.h"
#include "store/Versions.h"
#include "tests/store/StoreTestUtil.h"

using namespace storetest;

namespace {

class Answer : public ReplaceQuestion
{
  public:
    explicit Answer(bool yes) : fYes(yes) {}
    bool Replace(const char* text) override
    {
        asked.push_back(text);
        return fYes;
    }
    std::vector<std::string> asked;

  private:
    bool fYes;
};

std::string Attr(const std::string& path, const char* name)
{
    char value[256];
    BNode node(path.c_str());
    ssize_t n = node.ReadAttr(name, 'CSTR', 0, value, sizeof(value));
    return n > 0 ? std::string(value, size_t(n)) : "";
}

struct VersionsTest : public ::testing::Test
{
    std::string data;
    void SetUp() override
    {
        data = UseProgramFolder() + "_DATA";
        setenv("DRAVO_VERSIONS_KEPT", "3", 1);
    }
    void TearDown() override { unsetenv("DRAVO_VERSIONS_KEPT"); }

    // Saves a list of n cards over the file at path, as the window does.
    SaveOutcome Save(const std::string& path, int n, Answer& answer)
    {
        ListHead* list = ListCreate();
        if (access(path.c_str(), F_OK) == 0)
            LoadFileInList(list, path.c_str());
        while (list->anzahl > 0)
            ListRemoveIndex(list, 0);
        for (int i = 0; i < n; i++)
            ListInputC(list, ("card " + std::to_string(i) + "\x02").c_str());
        std::string reason;
        SaveOutcome outcome = SaveList(list, path.c_str(), answer, &reason);
        ListDelAll(list);
        return outcome;
    }
};

} // namespace

TEST_F(VersionsTest, EachSaveKeepsTheOldFileAndRestoringPutsItBackWhole)
{
    NoticeRecorder notices;
    DiagCapture quiet;
    const std::string path = data + "/Karten";
    Answer yes(true);
    ASSERT_EQ(Save(path, 1, yes), kListSaved);
    EXPECT_TRUE(ListVersions(path.c_str()).empty()); // nothing was replaced
    BNode(path.c_str()).WriteAttr("note", 'CSTR', 0, "first", 5);

    for (int n = 2; n <= 5; n++)
        ASSERT_EQ(Save(path, n, yes), kListSaved);
    EXPECT_TRUE(yes.asked.empty());
    // Three kept, newest first: the files of 4, 3 and 2 cards; the first went.
    std::vector<FileVersion> versions = ListVersions(path.c_str());
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(versions[0].cards, 4u);
    EXPECT_EQ(versions[2].cards, 2u);
    EXPECT_EQ(versions[0].size, int64_t(testenv::ReadFile(versions[0].path).size()));
    EXPECT_EQ(Attr(versions[0].path, "note"), "first"); // attributes travel with saves
    // Hidden in the program folder, one folder per data file.
    EXPECT_EQ(versions[0].path.find(std::string(ProgramFolder()) + ".versions/Karten/"), 0u);

    const std::string third = testenv::ReadFile(versions[1].path);
    const std::string now = testenv::ReadFile(path);
    std::string reason;
    ASSERT_TRUE(RestoreVersion(path.c_str(), 2, &reason)) << reason;
    EXPECT_EQ(testenv::ReadFile(path), third);
    EXPECT_EQ(Attr(path, "note"), "first");
    char type[64] = "";
    getxattr(path.c_str(), "user.mime_type", type, sizeof(type) - 1);
    EXPECT_STREQ(type, "text/x-dv_data");
    // What was in place is the newest version now.
    versions = ListVersions(path.c_str());
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(testenv::ReadFile(versions[0].path), now);

    EXPECT_FALSE(RestoreVersion(path.c_str(), 4, &reason));
    EXPECT_EQ(reason, "there is no version 4 (3 kept)");
}

TEST_F(VersionsTest, AVersionThatCannotBeKeptIsAskedAbout)
{
    NoticeRecorder notices;
    DiagCapture quiet;
    const std::string path = data + "/Voll";
    Answer yes(true);
    ASSERT_EQ(Save(path, 1, yes), kListSaved);
    // Something in the way of the versions' folder, as a full disk would be.
    const std::string root = std::string(ProgramFolder()) + ".versions";
    ASSERT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);
    ASSERT_TRUE(testenv::WriteFile(root, "not a folder"));
    const std::string before = testenv::ReadFile(path);

    Answer no(false);
    EXPECT_EQ(Save(path, 2, no), kListKept);
    ASSERT_EQ(no.asked.size(), 1u);
    EXPECT_EQ(no.asked[0].rfind("The earlier version of '" + path + "' could not be kept:", 0), 0u);
    EXPECT_EQ(testenv::ReadFile(path), before);

    Answer go(true);
    EXPECT_EQ(Save(path, 2, go), kListSaved);
    EXPECT_EQ(go.asked.size(), 1u);
    EXPECT_NE(testenv::ReadFile(path), before);
    unlink(root.c_str());
}
