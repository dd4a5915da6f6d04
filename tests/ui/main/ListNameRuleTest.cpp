// Every writer of a data file holds to the name rule the loader applies:
// a name no list can have is refused with nothing written, and what is
// written under the longest name there is loads again.

#include <dirent.h>
#include <functional>
#include <string>
#include <vector>

#include "app/Workspace.h"
#include "import/Csv.h"
#include "import/ImportEngine.h"
#include "store/DataFile.h"
#include "tests/import/DbfFixture.h"
#include "tests/ui/main/MainTestSupport.h"
#include "ui/MessageCodes.h"

using namespace maintest;

namespace {

// Counts what a folder holds besides "." and "..". A folder that cannot be opened gives 0 as well,
// so the callers pass one they have just made.
int EntriesIn(const std::string& folder)
{
    int n = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            n += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
        closedir(dir);
    }
    return n;
}

// A list of two cards, not loaded from any file.
ListHead* TwoCards()
{
    ListHead* list = ListCreate();
    ListInputC(list, "eins\x02");
    ListInputC(list, "zwei\x02");
    return list;
}

} // namespace

TEST_F(MainWindowTest, EveryWriterRefusesANameNoListCanHave)
{
    const std::string in = testenv::MakeTempDir("in");
    const std::string csv = in + "/t.csv";
    const std::string dbf = in + "/t.dbf";
    ASSERT_TRUE(testenv::WriteFile(csv, "name,town\nAda,London\n"));
    // The string named dbf does not hide the namespace here: before "::" the lookup passes over
    // variables.
    ASSERT_TRUE(testenv::WriteFile(dbf, dbf::ThreeRecords()));
    Open(DataFile(home, "Liste", Cards(2)));
    ListHead* loaded = TheWorkspace().liste();

    // Each writes into folder under name; true when it took the name.
    using Write = std::function<bool(const std::string& folder, const std::string& name)>;
    // The writers report success in different ways, as 1, as true with a status, or by a cleared
    // ismodify. Each wrapper turns its own into one bool, so a single loop can check them all.
    const std::vector<std::pair<const char*, Write>> writers = {
        {"ListSave",
         [](const std::string& folder, const std::string& name) {
             ListHead* list = TwoCards();
             const bool saved = ListSave(list, (folder + "/" + name).c_str()) == 1;
             ListDelAll(list);
             return saved;
         }},
        {"SaveEmptyDataFile",
         [](const std::string& folder, const std::string& name) {
             return SaveEmptyDataFile((folder + "/" + name).c_str(), nullptr, nullptr, nullptr) ==
                    1;
         }},
        {"ImportCsv",
         [&](const std::string& folder, const std::string& name) {
             CsvImport result;
             const bool taken =
                 ImportCsv(csv.c_str(), (folder + "/" + name).c_str(), CsvOptions(), &result);
             ListDelAll(result.list);
             return taken && result.status == kCsvImported;
         }},
        {"ImportDBase",
         [&](const std::string& folder, const std::string& name) {
             DBaseImport result;
             const bool taken = ImportDBase(dbf.c_str(), (folder + "/" + name).c_str(), &result);
             ListDelAll(result.list);
             return taken && result.status == kDBaseImported;
         }},
        {"Save... of the main window",
         [&](const std::string& folder, const std::string& name) {
             // The window gives no return value, so the flag stands in for it: a save clears it, a
             // refusal leaves it at 1. It is set anew each time, or the 0 of an earlier save would
             // pass for success.
             TheWorkspace().liste()->ismodify = 1;
             BMessage save(kMsgSaveAs);
             entry_ref dir(folder.c_str());
             save.AddRef("directory", &dir);
             save.AddString("name", name.c_str());
             Post(&save);
             return TheWorkspace().liste()->ismodify == 0;
         }},
    };
    struct Name
    {
        std::string name;
        bool plain;
    };
    // With the first three names the path ends at the folder itself or its parent. The last two
    // lie on either side of the limit: kDFNameSize letters are refused, one fewer is taken.
    const Name names[] = {
        {"", false},
        {".", false},
        {"..", false},
        {std::string(kDFNameSize, 'n'), false},
        {std::string(kDFNameSize - 1, 'n'), true},
    };
    for (const auto& [writer, write] : writers) {
        for (const Name& n : names) {
            SCOPED_TRACE(std::string(writer) + " '" + n.name + "'");
            // A new folder for every writer and name, so the count below sees only what this one
            // call left there.
            const std::string folder = testenv::MakeTempDir("out");
            EXPECT_EQ(write(folder, n.name), n.plain);
            if (!n.plain) {
                // Refusing is not enough: no empty, partial or temporary file may remain in the
                // folder.
                EXPECT_EQ(EntriesIn(folder), 0);
                continue;
            }
            ListHead* back = ListCreate();
            EXPECT_EQ(LoadFileInList(back, (folder + "/" + n.name).c_str()), 1);
            // The whole name must come back, which shows that neither the writer nor the loader
            // cut it short.
            EXPECT_STREQ(back->DFName, n.name.c_str());
            ListDelAll(back);
        }
    }
    // None of the writers, the window's own save included, may replace the current list, whether
    // the name was taken or refused.
    EXPECT_EQ(TheWorkspace().liste(), loaded);
}
