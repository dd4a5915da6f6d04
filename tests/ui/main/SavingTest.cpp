// Saving from the main window: a file another program changed is replaced
// only when the user says so, and a failed save says what state the file
// is in.

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "app/Workspace.h"
#include "platform/interface/Alert.h"
#include "platform/storage/Node.h"
#include "tests/ui/main/MainTestSupport.h"
#include "ui/MessageCodes.h"

using namespace maintest;

namespace {

// Answers every alert with one button and keeps its text, while it lives.
class AlertAnswers
{
  public:
    explicit AlertAnswers(int32 button)
    {
        Button() = button;
        Texts().clear();
        BAlert::SetGoHook(&Answer);
    }
    ~AlertAnswers() { BAlert::SetGoHook(nullptr); }
    AlertAnswers(const AlertAnswers&) = delete;
    AlertAnswers& operator=(const AlertAnswers&) = delete;

    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    // The alerts that hold the text.
    static int Count(const char* text)
    {
        int n = 0;
        for (const std::string& alert : Texts())
            n += alert.find(text) != std::string::npos;
        return n;
    }

  private:
    static int32& Button()
    {
        static int32 button = 0;
        return button;
    }
    static int32 Answer(const BAlert& alert)
    {
        Texts().push_back(alert.Text());
        return Button();
    }
};

std::string LayoutOf(const std::string& path)
{
    char text[16] = "";
    BNode node(path.c_str());
    ssize_t got = node.ReadAttr("dv_cell/ID0", B_STRING_TYPE, 0, text, sizeof(text) - 1);
    return got > 0 ? std::string(text, size_t(got)) : std::string();
}

} // namespace

TEST_F(MainWindowTest, AFileAnotherProgramChangedIsReplacedOnlyWhenTheUserSaysSo)
{
    const std::string data = std::string(ProgramFolder()) + "_DATA";
    const std::string path = DataFile(data, "Geaendert", Cards(3));
    ASSERT_EQ(BNode(path.c_str()).WriteAttr("dv_cell/ID0", B_STRING_TYPE, 0, "layout", 6), 6);
    Open(path);
    ASSERT_STREQ(TheWorkspace().liste()->DFName, "Geaendert");
    ListHead* list = TheWorkspace().liste();
    list->ismodify = 1;
    // Another program writes the file meanwhile (in place: its layout stays).
    const std::string other = "\x01written by another program\x02";
    ASSERT_TRUE(testenv::WriteFile(path, other));

    {
        AlertAnswers cancel(1);
        // The quit asks, keeps the file and the window with its list.
        EXPECT_FALSE(window->QuitRequested());
        EXPECT_EQ(AlertAnswers::Count("' was changed by another program since the list was "
                                      "loaded.\nReplace it with this list?"),
                  1);
        EXPECT_EQ(AlertAnswers::Count("kept as that program left it"), 1);
        EXPECT_EQ(testenv::ReadFile(path), other);
        EXPECT_TRUE(list->ismodify);
        // "Save..." under its own name asks too; kept, it says so in the info line only.
        AlertAnswers::Texts().clear();
        BMessage save(kMsgSaveAs);
        entry_ref dir(data.c_str());
        save.AddRef("directory", &dir);
        save.AddString("name", "Geaendert");
        Post(&save);
        EXPECT_EQ(AlertAnswers::Count("Replace it with this list?"), 1);
        EXPECT_EQ(AlertAnswers::Count("Not Saved"), 0);
        EXPECT_EQ(Info(), " not saved: the file is kept");
        EXPECT_EQ(testenv::ReadFile(path), other);
        EXPECT_TRUE(list->ismodify);
    }
    AlertAnswers replace(0);
    EXPECT_TRUE(window->QuitRequested());
    EXPECT_EQ(testenv::ReadFile(path), testenv::ReadFile(DataFile(home, "Erwartet", Cards(3))));
    EXPECT_EQ(LayoutOf(path), "layout");
}

// Files bigger than the limit cannot be written (an ordinary write error).
TEST_F(MainWindowTest, AFailedSaveSaysWhatStateTheFileIsIn)
{
    Open(DataFile(home, "Gross", Cards(40)));
    ListHead* list = TheWorkspace().liste();
    const std::string old = "\x01old\x02";
    ASSERT_TRUE(testenv::WriteFile(home + "/Alt", old));
    ASSERT_EQ(mkdir((home + "/Ordner").c_str(), 0755), 0);
    struct Case
    {
        const char* name;
        const char* state;
    };
    const Case cases[] = {
        {"Alt", "write failed: File too large; the old file is unchanged"},
        {"Neu", "write failed: File too large; no file was made"},
        {"Ordner", "a folder of that name is in the way"},
    };
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const struct rlimit small = {100, limit.rlim_max};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        list->ismodify = 1;
        BMessage save(kMsgSaveAs);
        entry_ref dir(home.c_str());
        save.AddRef("directory", &dir);
        save.AddString("name", c.name);
        // a folder is in the way without the limit
        if (strcmp(c.name, "Ordner") != 0) {
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        Post(&save);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const std::string expected = "Not Saved!\n\t'" + home + "/" + c.name + "': " + c.state;
        EXPECT_EQ(AlertsWith("Not Saved").size(), 1u);
        EXPECT_EQ(AlertsWith(expected.c_str()).size(), 1u)
            << ::testing::PrintToString(alerts.texts());
        EXPECT_TRUE(list->ismodify);
    }
    signal(SIGXFSZ, previous);
    EXPECT_EQ(testenv::ReadFile(home + "/Alt"), old);
    struct stat st;
    EXPECT_NE(stat((home + "/Neu").c_str(), &st), 0);
    // no temporary left beside them
    std::vector<std::string> entries;
    if (DIR* folder = opendir(home.c_str())) {
        while (dirent* entry = readdir(folder))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                entries.push_back(entry->d_name);
        closedir(folder);
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Alt", "Gross", "Ordner"}));
}
