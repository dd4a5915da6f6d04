// A save as the user sees it: how it ended, what was asked and what the
// user is told about the file.

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "store/DataFile.h"
#include "store/ListSave.h"
#include "store/NoticeReceiver.h"
#include "tests/store/StoreTestUtil.h"

using namespace storetest;

namespace {

// The user's answer to the question, and what was asked.
class Answer : public ReplaceQuestion
{
  public:
    explicit Answer(bool replace) : fReplace(replace) {}
    // Gives the same answer each time and keeps the text, so a test can tell a question answered
    // with no from one that was not asked.
    bool Replace(const char* text) override
    {
        asked.push_back(text);
        return fReplace;
    }
    std::vector<std::string> asked;

  private:
    bool fReplace;
};

// Keeps every notice with its kind while it lives.
class Notices : public NoticeReceiver
{
  public:
    // Only one may live at a time: the destructor leaves no receiver set rather than the one
    // before it.
    Notices() { SetNoticeReceiver(this); }
    ~Notices() override { SetNoticeReceiver(nullptr); }
    void Notice(const char* text, notice_kind kind) override
    {
        texts.push_back(std::string(kind == B_NOTICE_INFO ? "info: " : "error: ") + text);
    }
    std::vector<std::string> texts;
};

// Builds the bytes a save has to write: \x01 before each card and nothing else around them.
// {"a\x02", "b\x02"} gives 01 61 02 01 62 02, and no cards give an empty string.
std::string DataBytes(const std::vector<std::string>& cards)
{
    std::string bytes;
    for (const std::string& card : cards)
        bytes += "\x01" + card;
    return bytes;
}

// What stands at the path before the save.
enum Before { kNoFile, kLoadedFile, kChangedFile, kFolder, kOtherFile };

} // namespace

// Each case prepares the path, adds cards, saves once and checks the outcome together with the
// reason, the question and the file. The rule behind the table: a file ends up with either the
// whole list or the bytes it had before, not a part of the new ones.
TEST(ListSave, TheOutcomeSaysWhatStateTheFileIsIn)
{
    struct Case
    {
        const char* name;
        Before before;
        bool replace;
        // the file system refuses bytes beyond 100, as a full disk would
        bool full;
        SaveOutcome outcome;
        const char* reason;
    };
    const char* const kKeptReason = "it was changed by another program since the list was "
                                    "loaded, and is kept as that program left it";
    const Case cases[] = {
        {"a new file", kNoFile, false, false, kListSaved, ""},
        {"the file it was loaded from", kLoadedFile, false, false, kListSaved, ""},
        {"a file changed meanwhile, kept", kChangedFile, false, false, kListKept, kKeptReason},
        {"a file changed meanwhile, replaced", kChangedFile, true, false, kListSaved, ""},
        {"another list's file, kept", kOtherFile, false, false, kListKept,
         "it is not this list's file, and is kept as it is"},
        {"another list's file, replaced", kOtherFile, true, false, kListSaved, ""},
        {"a folder in the way", kFolder, false, false, kListNotSaved,
         "a folder of that name is in the way"},
        {"a full disk, old file", kLoadedFile, false, true, kListNotSaved,
         "write failed: File too large; the old file is unchanged"},
        {"a full disk, no file", kNoFile, false, true, kListNotSaved,
         "write failed: File too large; no file was made"},
    };
    // Each card takes 18 bytes in the file (17 and the leading \x01), so 40 make 720, far past the
    // limit of 100 that plays the full disk.
    const std::vector<std::string> cards(40, "walnut tree\x02Oslo\x02");
    const std::string old = DataBytes({"old\x02"});
    const std::string other = DataBytes({"written by another program\x02"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testenv::MakeTempDir("save") + "/Trees";
        ListHead* list = ListCreate();
        if (c.before == kLoadedFile || c.before == kChangedFile) {
            ASSERT_TRUE(testenv::WriteFile(path, old));
            ASSERT_EQ(LoadFileInList(list, path.c_str()), 1);
        }
        // Overwritten after the load, so the list has a file of its own that no longer matches.
        // kOtherFile is written without a load, which is what leads to the other question.
        if (c.before == kChangedFile) {
            ASSERT_TRUE(testenv::WriteFile(path, other));
        }
        if (c.before == kFolder) {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        }
        if (c.before == kOtherFile) {
            ASSERT_TRUE(testenv::WriteFile(path, other));
        }
        const std::string before = testenv::ReadFile(path);
        for (const std::string& card : cards)
            ListInputC(list, card.c_str());
        const std::string listBytes = DataBytes(Cards(list));

        // Made after the load, so that what is caught comes from the save.
        Notices notices;
        Answer answer(c.replace);
        std::string reason;
        struct rlimit limit;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with EFBIG, the "File too large" in the reasons.
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        if (c.full) {
            // Only the soft limit is lowered, because a process without privileges could not raise
            // the hard one again afterwards.
            const struct rlimit small = {100, limit.rlim_max};
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const SaveOutcome outcome = SaveList(list, path.c_str(), answer, &reason);
        // Put back before the checks, since the limit holds for the whole process and would also
        // cut off test output going to a file.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        signal(SIGXFSZ, previous);

        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(notices.texts.empty());
        if (c.before == kChangedFile)
            EXPECT_EQ(answer.asked, std::vector<std::string>{
                                        "'" + path +
                                        "' was changed by another program since the list was "
                                        "loaded.\nReplace it with this list?"});
        else if (c.before == kOtherFile)
            EXPECT_EQ(answer.asked,
                      std::vector<std::string>{
                          "'" + path +
                          "' was changed by another program or holds another list: it is not "
                          "the file this list was loaded from.\nReplace it with this list?"});
        else
            EXPECT_TRUE(answer.asked.empty());
        if (c.outcome == kListSaved) {
            EXPECT_EQ(testenv::ReadFile(path), listBytes);
            EXPECT_EQ(list->ismodify, 0);
        } else if (c.before != kFolder) {
            // A folder has no bytes to compare, so it is left out here.
            EXPECT_EQ(testenv::ReadFile(path), before);
            EXPECT_EQ(list->ismodify, 1);
        }
        ListDelAll(list);
    }
}

// Its pieces are saved as cards of their own: the user is told first.
TEST(ListSave, ACardReadAsPiecesIsToldBeforeTheSave)
{
    const std::string folder = testenv::MakeTempDir("long");
    const std::string from = folder + "/Long";
    ASSERT_TRUE(
        testenv::WriteFile(from, DataBytes({"short\x02", std::string(6000, 'x') + "\x02"})));
    ListHead* list = ListCreate();
    ASSERT_EQ(LoadFileInList(list, from.c_str()), 1);
    // Counted from 1: the card after "short" is the second.
    ASSERT_EQ(list->firstLongCard, 2u);

    Notices notices;
    Answer answer(false);
    std::string reason;
    // Nothing stands at the new path, so no question comes up; the notice names the file the list
    // was loaded from, not this one.
    EXPECT_EQ(SaveList(list, (folder + "/Pieces").c_str(), answer, &reason), kListSaved);
    EXPECT_EQ(notices.texts,
              std::vector<std::string>{"info: Card 2 of 'Long' was longer than 5119 bytes and was "
                                       "read as pieces:\nthey are saved as cards of their own."});
    EXPECT_EQ(testenv::ReadFile(folder + "/Pieces"), DataBytes(Cards(list)));
    // 6001 bytes against 5119 make at least two pieces, so with "short" there are three cards or
    // more.
    EXPECT_GT(list->anzahl, 2u);
    ListDelAll(list);
}
