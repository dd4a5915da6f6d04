// The recent files: newest first, each once, ten at most, kept in a file.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/RecentFiles.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Path.h"
#include "tests/support/TestEnv.h"

TEST(RecentFiles, NewestFirstEachOnceTenAtMost)
{
    BPath settings;
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &settings, true), B_OK);
    const std::string file = std::string(settings.Path()) + "/dravo/recent";
    unlink(file.c_str());
    EXPECT_TRUE(RecentFiles().empty());

    for (int i = 0; i < 12; i++)
        ASSERT_TRUE(NoteRecentFile(("/data/list" + std::to_string(i)).c_str()));
    ASSERT_TRUE(NoteRecentFile("/data/list5"));
    std::vector<std::string> expected = {"/data/list5"};
    for (int i = 11; i >= 2; i--)
        if (i != 5)
            expected.push_back("/data/list" + std::to_string(i));
    EXPECT_EQ(RecentFiles(), expected);
    EXPECT_EQ(testenv::ReadFile(file).substr(0, 24), "/data/list5\n/data/list11");

    // What cannot be a line of the file, or is no absolute path, is not kept.
    for (const char* bad : {"relative", "/two\nlines", ""})
        EXPECT_FALSE(NoteRecentFile(bad)) << bad;
    EXPECT_EQ(RecentFiles(), expected);

    // A file edited by hand: foreign lines are skipped.
    ASSERT_TRUE(testenv::WriteFile(file, "/a\nnot a path\n/a\n/b\n/unended"));
    EXPECT_EQ(RecentFiles(), (std::vector<std::string>{"/a", "/b"}));
    unlink(file.c_str());
}
