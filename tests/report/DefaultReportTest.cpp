// The default report and the report a list gets from it when it enters the
// program.

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "import/CellFields.h"
#include "platform/storage/Node.h"
#include "platform/support/StringUtil.h"
#include "report/DefaultReport.h"
#include "report/ReportJob.h"
#include "report/ReportLookup.h"
#include "store/Fields.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include "tests/report/ReportCapture.h"

namespace {

// Checks how the default report, the file "-report" in the _DATA folder, is made and how a list's
// own report is derived from it. The fixture removes both report files and builds a list named
// Towns with two cards of two fields. EnsureDefaultReport has to come before EnsureReportOfList,
// unless a test writes the default itself, because a list gets no report without one. Results are
// compared as file text, as the node's type and, by running templates of the made report, as job
// output.
const std::string kEnd = "\n# -----------\n# EndOfReport";

class DefaultReport : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The program folder is not private to a test, so leftovers of an earlier run may be
        // there. The folder may exist already, and the report files are removed both here and in
        // TearDown.
        data = std::string(ProgramFolder()) + "_DATA/";
        mkdir(data.c_str(), 0755);
        unlink((data + "-report").c_str());
        unlink((data + "Towns-report").c_str());
        list = ListCreate();
        // The file name of the list's report is built from this name: "Towns" gives
        // "Towns-report".
        BoundedCopy(list->DFName, "Towns");
        // Byte 2 ends each field. The first literal is split because a hex escape takes in every
        // hex digit that follows: "\x9cber" would read "be" as part of the escape.
        for (const char* card : {"Ulm\x02\xc3\x9c"
                                 "ber\x02",
                                 "Rom\x02Tiber\x02"})
            ListInputC(list, card);
        list->AnzCells = CountFelder(list);
    }
    void TearDown() override
    {
        ListDelAll(list);
        unlink((data + "-report").c_str());
        unlink((data + "Towns-report").c_str());
    }
    std::string Own() { return testenv::ReadFile(data + "Towns-report"); }

    std::string data;
    ListHead* list = nullptr;
};

// Runs the template named label of the list's report over all cards.
std::string RunOwnReport(ListHead* list, const std::string& path, const char* label, int target)
{
    FileToRam report(path.c_str());
    int32 pos = -1;
    // The loop does not stop at a match, so of several templates with the same name the last would
    // be run. With no match pos stays -1, which the check below reports.
    for (const ReportTemplate& t : ReportTemplates(report))
        if (t.name == label)
            pos = t.pos;
    EXPECT_GE(pos, 0) << label;
    VyVarRam store;
    InitJobStore(&store);
    MemoryStream out;
    ReportJobOptions options;
    options.output = out.File();
    RunReportJob(list, 0, kCardsAll, target, &report, pos, &store, nullptr, options);
    return out.Take();
}

} // namespace

TEST_F(DefaultReport, IsWrittenOnceAndAnEditedOneIsKept)
{
    ASSERT_TRUE(EnsureDefaultReport());
    EXPECT_EQ(testenv::ReadFile(data + "-report"), BuiltInReportText(nullptr));
    EXPECT_TRUE(IsNodeTypeOk((data + "-report").c_str(), "text/x-dv_report"));
    // Any existing file counts as the default, whatever its text: the second call still succeeds
    // but must not write.
    ASSERT_TRUE(testenv::WriteFile(data + "-report", "edited\n"));
    EXPECT_TRUE(EnsureDefaultReport());
    EXPECT_EQ(testenv::ReadFile(data + "-report"), "edited\n");
}

TEST_F(DefaultReport, AListGetsTheBuiltInOneForItsOwnFieldsAndRunsIt)
{
    ASSERT_TRUE(EnsureDefaultReport());
    EXPECT_EQ(EnsureReportOfList(list), kReportMade);
    const std::string own = Own();
    // The default is still the built-in text, so the list gets the version made for its own
    // fields, under its head line.
    EXPECT_EQ(own, "# Towns-report ! \n" + BuiltInReportText(list));
    EXPECT_TRUE(IsNodeTypeOk((data + "Towns-report").c_str(), "text/x-dv_report"));
    // found as the list's own from now on, and left as it is
    char path[B_PATH_NAME_LENGTH];
    EXPECT_EQ(FindReportOfList(list, true, path, sizeof(path)), kReportOfList);
    ASSERT_TRUE(testenv::WriteFile(data + "Towns-report", "mine\n"));
    EXPECT_EQ(EnsureReportOfList(list), kReportWasThere);
    EXPECT_EQ(Own(), "mine\n");
    // The generated text is put back because the jobs below are to run it, not the "mine" text.
    ASSERT_TRUE(testenv::WriteFile(data + "Towns-report", own));

    EXPECT_EQ(RunOwnReport(list, data + "Towns-report", "Card", kTargetEditor),
              "ID0: Ulm\nID1: \xc3\x9c"
              "ber\n\nID0: Rom\nID1: Tiber\n\n");
    const std::string html = RunOwnReport(list, data + "Towns-report", "Table row", kTargetBrowser);
    EXPECT_NE(html.find("<tr><th>ID0</th><th>ID1</th></tr>"), std::string::npos) << html;
    EXPECT_NE(html.find("<tr><td>Rom</td><td>Tiber</td></tr>\n</table></body></html>"),
              std::string::npos)
        << html;
}

TEST_F(DefaultReport, CaptionsComeFromTheCellLayoutOfTheListsFile)
{
    const std::string file = data + "Towns";
    ASSERT_TRUE(testenv::WriteFile(file, "x"));
    BNode node(file.c_str());
    fields town;
    // The quotes and the section keyword in this caption would break a report line if copied as
    // they are. Each quote and the # become a space, giving "Town <  FILE: >"; in the HTML header
    // the angle brackets are escaped as well.
    BoundedCopy(town.id, "Town <\"#FILE:\">");
    // Only cell 0 gets a layout, so the second column must fall back to "ID1".
    ASSERT_TRUE(WriteCellLayout(node, 0, town));
    // The captions are looked up through this path; the list itself holds none.
    BoundedCopy(list->loadedFrom, file.c_str());
    const std::string text = BuiltInReportText(list);
    EXPECT_NE(text.find("\"<th>Town &lt;  FILE: &gt;</th>\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"<th>ID1</th>\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Town <  FILE: >: \" ID0$"), std::string::npos) << text;
    unlink(file.c_str());
}

TEST_F(DefaultReport, AnEditedDefaultGivesItsTextUnderTheListsHead)
{
    struct Case
    {
        const char* name;
        std::string defaultText;
        std::string own;
    };
    // An edited default is taken over as text, and the head line and end marker are added only if
    // they are not there yet. kEnd starts with a newline, so the first case ends up with an empty
    // line before the marker.
    const Case cases[] = {
        {"plain text", "#LABEL:Mine\nID0$\n", "# Towns-report ! \n#LABEL:Mine\nID0$\n" + kEnd},
        {"head and end already there", "# Towns-report ! \nID0$" + kEnd,
         "# Towns-report ! \nID0$" + kEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A report left by the case before would be kept and answered with kReportWasThere.
        unlink((data + "Towns-report").c_str());
        ASSERT_TRUE(testenv::WriteFile(data + "-report", c.defaultText));
        EXPECT_EQ(EnsureReportOfList(list), kReportMade);
        EXPECT_EQ(Own(), c.own);
    }
}

TEST_F(DefaultReport, NoDefaultMakesNoReport)
{
    // SetUp has removed the default and this test does not make one.
    EXPECT_EQ(EnsureReportOfList(list), kReportNoDefault);
    struct stat st;
    EXPECT_NE(stat((data + "Towns-report").c_str(), &st), 0);
}
