// The report of a list: its own, under the older name where asked for, else
// the default report.

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <utility>

#include "platform/support/StringUtil.h"
#include "report/ReportLookup.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include "tests/support/TestEnv.h"

// Places up to three report files for a list named Trees and checks which one FindReportOfList
// picks and what path it hands back. Each case first sets the files on disk to its own
// combination, then compares the returned kind and the path. The second half repeats the lookup
// with a buffer too short for the paths. The files lie in the program's _DATA folder, so the test
// removes them after use.
TEST(ReportLookup, FindsTheOwnReportThenTheOlderNameThenTheDefault)
{
    const std::string data = std::string(ProgramFolder()) + "_DATA/";
    mkdir(data.c_str(), 0755);
    const std::string own = data + "Trees-report";
    const std::string older = data + "Trees-reports";
    const std::string byDefault = data + "-report";
    struct Case
    {
        const char* name;
        bool hasOwn, hasOlder, hasDefault, olderName, noList;
        ReportFound found;
        const std::string& path;
    };
    // With no report on disk the path still names the default report, so only the return value
    // tells a missing report from a found one.
    const Case cases[] = {
        {"all three", true, true, true, true, false, kReportOfList, own},
        {"older name asked for", false, true, true, true, false, kReportOlderName, older},
        {"older name not asked for", false, true, true, false, false, kReportDefault, byDefault},
        {"only the default", false, false, true, true, false, kReportDefault, byDefault},
        {"only the older name, not asked for", false, true, false, false, false, kReportMissing,
         byDefault},
        {"none", false, false, false, true, false, kReportMissing, byDefault},
        {"no list", false, true, true, true, true, kReportDefault, byDefault},
    };
    ListHead* list = ListCreate();
    BoundedCopy(list->DFName, "Trees");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [file, there] :
             {std::pair{&own, c.hasOwn}, {&older, c.hasOlder}, {&byDefault, c.hasDefault}}) {
            // Removing the file first keeps a report of the case before from being found; a file
            // that is not there is no error here.
            unlink(file->c_str());
            ASSERT_TRUE(!there || testenv::WriteFile(*file, "report\n"));
        }
        char path[B_PATH_NAME_LENGTH] = "before";
        EXPECT_EQ(FindReportOfList(c.noList ? nullptr : list, c.olderName, path, sizeof(path)),
                  c.found);
        EXPECT_EQ(path, c.path);
    }
    for (const std::string* file : {&own, &older, &byDefault})
        unlink(file->c_str());

    // A path that would be cut names no report.
    ASSERT_TRUE(testenv::WriteFile(own, "own\n"));
    ASSERT_TRUE(testenv::WriteFile(byDefault, "default\n"));
    // Seven characters and the final zero fit, fewer than "_DATA/-report" alone needs. Both files
    // exist, so the miss comes from the length only, and the buffer is emptied instead of keeping
    // "before".
    char cut[8] = "before";
    EXPECT_EQ(FindReportOfList(list, true, cut, sizeof(cut)), kReportMissing);
    EXPECT_STREQ(cut, "");
    char path[B_PATH_NAME_LENGTH];
    ASSERT_TRUE(ReportPathOfList(list, path, sizeof(path)));
    EXPECT_EQ(path, own);
    EXPECT_FALSE(ReportPathOfList(list, cut, sizeof(cut)));
    unlink(own.c_str());
    unlink(byDefault.c_str());
    ListDelAll(list);
}
