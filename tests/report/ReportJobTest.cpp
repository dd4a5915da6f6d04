// Report files and jobs: sections, card templates, card choices, progress.

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "platform/support/Locker.h"
#include "platform/tracker/Opener.h"
#include "platform/tracker/PrinterPort.h"
#include "report/ReportJob.h"
#include "store/Fields.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/Tagging.h"
#include "tests/report/ReportCapture.h"

namespace {

// Runs report jobs over small lists and compares the output, the store's variables, the status
// calls and the opened or printed results. The fixture's Run writes a report text to a file, picks
// a template position and lets RunReportJob write into memory. A job first runs the section of its
// target, then the template once per chosen card, with JOB_INIT and JOB_EXIT around the cards.
// List, store and status recorder live through a whole test, so several Run calls in one test
// build on each other.
std::vector<std::string> gOpened;
std::vector<std::string> gPrinted;

status_t RecordOpen(const char* path)
{
    gOpened.push_back(path);
    return B_OK;
}

// Copies the bytes by their size, so the data needs no terminating zero and need not outlive the
// call.
status_t RecordPrint(const void* data, size_t size)
{
    gPrinted.push_back(std::string(static_cast<const char*>(data), size));
    return B_OK;
}

// Keeps the calls in order as text, with both numbers cut to whole ones: a value of 1 with a
// maximum of 2 is kept as "1/2". Calls pile up over several jobs until a test clears them.
class RecordingStatus : public StatusReceiver
{
  public:
    void ShowStatusBar() override { calls.push_back("show"); }
    void UpdateStatusBar(float value, float max) override
    {
        calls.push_back(std::to_string(int(value)) + "/" + std::to_string(int(max)));
    }
    void HideStatusBar() override { calls.push_back("hide"); }
    std::vector<std::string> calls;
};

// The #FILE: section only sets variables: JOB_INIT and JOB_EXIT are written before and after the
// cards, TARGET$ is merely kept in the store. The template below it gives one line for each card.
const char kBrowserReport[] = "# Adressen-report ! \n"
                              "#FILE:\n"
                              "SET$(TARGET$,\".html\")\n"
                              "SET$(JOB_INIT,\"<html><body>\")\n"
                              "SET$(JOB_EXIT,\"</body></html>\")\n"
                              "#LABEL:Address lines\n"
                              "ID0$ \" \" ID1$ \"<br>\" CR$\n"
                              "\n"
                              "# -----------\n"
                              "# EndOfReport\n";

class ReportJob : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Keeps diagnostics off the test's own output; TearDown directs them to stdout again.
        SetDiagnosticsStream(nullptr);
        folder = testenv::MakeTempDir("job") + "/";
        list = ListCreate();
        // The last card is split into two literals because B and e are hex digits and would be
        // read as part of the escape "\x02".
        const char* cards[] = {"Ada\x02Rome\x02", "Bob\x02Oslo\x02", "Cy\x02Lima\x02",
                               "Di\x02Kiev\x02",
                               "Eve\x02"
                               "Bern\x02"};
        for (const char* card : cards)
            ListInputC(list, card);
        list->AnzCells = CountFelder(list);
        // Done once for a test and not for each Run, so variables set by one job are still there
        // for the next.
        InitJobStore(&store);
        store.SetDumpFolder(folder.c_str());
    }
    void TearDown() override
    {
        ListDelAll(list);
        SetDiagnosticsStream(stdout);
    }

    // Runs a job over the report text into memory; labelIndex picks the
    // template (-1: position 0).
    std::string Run(const std::string& reportText, int which, int target, int labelIndex = 0,
                    unsigned long current = 0)
    {
        std::string path = folder + "report";
        testenv::WriteFile(path, reportText);
        FileToRam report(path.c_str());
        std::vector<ReportTemplate> templates = ReportTemplates(report);
        // Stays 0, the start of the file, for -1 and for an index behind the last template.
        int32 pos = 0;
        if (labelIndex >= 0 && labelIndex < int(templates.size()))
            pos = templates[labelIndex].pos;
        MemoryStream out;
        ReportJobOptions options;
        options.output = out.File();
        options.lineLock = lineLock;
        // The result is kept in the fixture, so that tests can look at jobRan and cardsRun after
        // Run has returned only the text.
        result = RunReportJob(list, current, which, target, &report, pos, &store, &status, options);
        return out.Take();
    }

    std::string folder;
    ListHead* list = nullptr;
    VyVarRam store;
    RecordingStatus status;
    ReportJobResult result;
    // Null means the job gets no lock. A test that sets it has to reset it before its locker goes
    // out of scope.
    BLocker* lineLock = nullptr;
};

// The store every job of the selector and of dravo-cli starts with.
TEST(ReportJobStore, IsTheSelectorsStoreWithTheDefaultVariables)
{
    VyVarRam store;
    ASSERT_TRUE(InitJobStore(&store));
    EXPECT_TRUE(store.IsOk());
    EXPECT_EQ(store.Capacity(), 10240u);
    const std::pair<const char*, const char*> defaults[] = {{"_v__", "0.46"},
                                                            {"CR$", "\n\r"},
                                                            {"ID1$", "-Sample Author--"},
                                                            {"ID2$", "-Sample Street--"}};
    for (const auto& [name, value] : defaults) {
        ASSERT_TRUE(store.FindeID(name)) << name;
        EXPECT_STREQ(store.CurValue(), value);
    }
    // The four variables checked above are all there are: a new store holds nothing else.
    EXPECT_EQ(store.RecCount(), 4);
}

TEST_F(ReportJob, BrowserReportOverAllCards)
{
    // Index 3 twice is right: after "Di" is removed, "Eve" moves up from 4 to 3. Three cards
    // remain.
    for (int i = 0; i < 2; i++)
        ListRemoveIndex(list, 3);
    EXPECT_EQ(Run(kBrowserReport, kCardsAll, kTargetBrowser),
              "<html><body>Ada Rome<br>\n\rBob Oslo<br>\n\rCy Lima<br>\n\r</body></html>");
    EXPECT_TRUE(result.jobRan);
    EXPECT_EQ(result.cardsRun, 3u);
    ASSERT_TRUE(store.FindeID("TARGET$"));
    EXPECT_STREQ(store.CurValue(), ".html");
    // The bar counts from 0 to the last index, so three cards give 0/2, 1/2 and 2/2.
    EXPECT_EQ(status.calls, (std::vector<std::string>{"show", "0/2", "1/2", "2/2", "hide"}));
    EXPECT_EQ(list->progress, 0);
    // the card variables of the last card stay
    ASSERT_TRUE(store.FindeID("REC_NR$"));
    EXPECT_STREQ(store.CurValue(), "3");
}

TEST_F(ReportJob, SingleTaggedAndEmptyChoices)
{
    const char report[] = "#SCREEN:\n#LABEL:N\nREC_NR$ \":\" ID0$ \";\"\n";
    // Card indexes start at 0 but REC_NR$ starts at 1: index 4 is the fifth card, "Eve".
    EXPECT_EQ(Run(report, kCardsSingle, kTargetEditor, 0, 4), "5:Eve;");
    EXPECT_EQ(status.calls, (std::vector<std::string>{"show", "4/4", "hide"}));
    // a card number behind the end runs nothing
    EXPECT_EQ(Run(report, kCardsSingle, kTargetEditor, 0, 5), "");
    EXPECT_FALSE(result.jobRan);

    status.calls.clear();
    // Tagged in falling order on purpose or not, the cards must come out in list order, 2 before
    // 4.
    list->index[3]->tag = 1;
    list->index[1]->tag = 1;
    EXPECT_EQ(Run(report, kCardsTagged, kTargetEditor), "2:Bob;4:Di;");
    // the bar counts over all card numbers
    EXPECT_EQ(status.calls, (std::vector<std::string>{"show", "1/4", "3/4", "hide"}));

    DoWithTagger(list, kTagUntagAll, "");
    EXPECT_EQ(Run(report, kCardsTagged, kTargetEditor), "");
    EXPECT_FALSE(result.jobRan);

    ListHead* empty = ListCreate();
    // Run works on the fixture's list, so the empty one is swapped in. It is swapped back before
    // the delete, so that TearDown frees the original and the empty one is freed here.
    std::swap(empty, list);
    EXPECT_EQ(Run(report, kCardsAll, kTargetEditor), "");
    EXPECT_FALSE(result.jobRan);
    std::swap(empty, list);
    ListDelAll(empty);
}

// A long range tells the status line about every thousandth card, always the
// first and the last card run, in rising order, over all card numbers.
TEST_F(ReportJob, LongRangesTellTheStatusInCoarseSteps)
{
    // Together with the five cards of SetUp this makes 5000.
    for (int i = 0; i < 4995; i++)
        ListInputC(list, "more\x02");
    ASSERT_EQ(list->anzahl, 5000u);
    const char report[] = "#SCREEN:\n#LABEL:N\nID0$\n";
    BLocker xop("xop");
    lineLock = &xop;
    for (int which : {kCardsAll, kCardsTagged}) {
        SCOPED_TRACE(which);
        status.calls.clear();
        // tagged: every third card up to 4000
        for (uint32 i = 0; i < list->anzahl; i++)
            list->index[i]->tag = i % 3 == 1 && i <= 4000 ? 1 : 0;
        Run(report, which, kTargetEditor);
        ASSERT_GE(status.calls.size(), 4u);
        EXPECT_EQ(status.calls.front(), "show");
        EXPECT_EQ(status.calls.back(), "hide");
        std::vector<int> told;
        for (size_t c = 1; c + 1 < status.calls.size(); c++) {
            ASSERT_EQ(status.calls[c].substr(status.calls[c].find('/')), "/4999");
            // stoi stops at the slash, so "12/4999" gives 12.
            told.push_back(std::stoi(status.calls[c]));
        }
        EXPECT_EQ(told.front(), which == kCardsAll ? 0 : 1);
        EXPECT_EQ(told.back(), which == kCardsAll ? 4999 : 4000);
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        // Telling every fifth of 5000 cards gives about 1000 calls. With tags, only every third
        // card can be told, so fewer calls come from the smaller range up to 4000.
        EXPECT_GE(told.size(), which == kCardsAll ? 1000u : 600u);
        EXPECT_LE(told.size(), 1100u);
        // A step of 5 may have to go up to 2 cards further to reach a tagged one, so no gap is
        // larger than 7.
        for (size_t t = 1; t < told.size(); t++)
            EXPECT_LE(told[t] - told[t - 1], 7) << t;
        // The job must have given the lock back; a caller waiting for it would otherwise hang.
        EXPECT_FALSE(xop.IsLocked());
    }
    // The locker is a local variable of this test, so the fixture must not keep pointing to it.
    lineLock = nullptr;
}

TEST_F(ReportJob, SectionsAndTemplates)
{
    const std::string report = "# head\n"
                               "#PRINTER:\n\"printer\"\n"
                               "#SCREEN:\n\"screen \"\n\n\"two\" \"#FILE: inside\"\n\"never\"\n"
                               "#FILE:\n\"file\"\n"
                               "#LABEL:Short\r\n\"S\" ID0$\n"
                               "#LABEL:Long\n\"L\" ID0$ \"-\" ID1$\n\"last\"";
    ASSERT_TRUE(testenv::WriteFile(folder + "r", report));
    FileToRam buffer((folder + "r").c_str());
    std::vector<ReportTemplate> templates = ReportTemplates(buffer);
    ASSERT_EQ(templates.size(), 2u);
    // The label line ends in "\r\n", and the carriage return is not part of the name.
    EXPECT_EQ(templates[0].name, "Short");
    EXPECT_EQ(templates[1].name, "Long");
    // The position is that of the newline ending the label line, not of the template's first
    // character.
    EXPECT_EQ(report[templates[0].pos], '\n');

    // a label line longer than the line buffer is cut there; the scan goes on
    // behind it
    std::string longName(2000, 'n');
    ASSERT_TRUE(testenv::WriteFile(folder + "long", "#LABEL:" + longName + "\nx\n#LABEL:B\ny\n"));
    FileToRam longBuffer((folder + "long").c_str());
    std::vector<ReportTemplate> cut = ReportTemplates(longBuffer);
    ASSERT_EQ(cut.size(), 2u);
    // The line holds at most 1023 characters, and "#LABEL:" takes 7 of them, which leaves 1016 for
    // the name.
    EXPECT_EQ(cut[0].name, longName.substr(0, 1023 - 7));
    EXPECT_EQ(cut[1].name, "B");

    // a line holding a label keyword ends the section before it, and the
    // first line holding the keyword of a target starts its section
    EXPECT_EQ(Run(report, kCardsSingle, kTargetEditor), "screen SAda");
    EXPECT_EQ(Run(report, kCardsSingle, kTargetPrinter), "printerSAda");
    // The browser's section starts at that same line, the first to contain "#FILE:". So "never" is
    // run, and the real #FILE: line then ends the section before "file".
    EXPECT_EQ(Run(report, kCardsSingle, kTargetBrowser), "neverSAda");
    // the second template, last in a file without end marker, runs to the end
    EXPECT_EQ(Run(report, kCardsSingle, kTargetBrowser, 1, 1), "neverLBob-Oslolast");
    // any other target number is the editor
    EXPECT_EQ(Run(report, kCardsSingle, 7), "screen SAda");
}

// dravo-cli's --template NAME and the selector's menu choose from the same
// list: the first template of that name, the first one without a name.
TEST_F(ReportJob, ATemplateIsFoundByItsName)
{
    const std::string report = "#SCREEN:\n\"s\"\n#LABEL:Short\r\nA\n#LABEL:Long\nB\n"
                               "#LABEL:Short\nC\n#LABEL:\nD\n# EndOfReport\n";
    const std::string none = "#SCREEN:\n\"s\"\n# EndOfReport\n";
    struct Case
    {
        const std::string& report;
        const char* name;
        bool found;
        int index; // of the template found in ReportTemplates, -1: position 0
    };
    // Names must match in full: "Lon" does not find "Long", and "Short\r" fails because the
    // carriage return was cut from the name. An empty name asks for the unnamed template, whereas
    // null takes the first one, or the start of a report that has none.
    const Case cases[] = {
        {report, nullptr, true, 0}, {report, "Short", true, 0}, {report, "Long", true, 1},
        {report, "", true, 3},      {report, "Lon", false, -1}, {report, "Short\r", false, -1},
        {none, nullptr, true, -1},  {none, "Short", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name != nullptr ? c.name : "(null)") +
                     (&c.report == &none ? " without templates" : ""));
        ASSERT_TRUE(testenv::WriteFile(folder + "r", c.report));
        FileToRam buffer((folder + "r").c_str());
        const std::vector<ReportTemplate> templates = ReportTemplates(buffer);
        // Starts at -1 so that the comparison with 0 below proves that the position is set even
        // when no template is found.
        int32 pos = -1;
        EXPECT_EQ(FindReportTemplate(buffer, c.name, &pos), c.found);
        EXPECT_EQ(pos, c.index < 0 ? 0 : templates.at(c.index).pos);
    }
    ASSERT_TRUE(testenv::WriteFile(folder + "r", report));
    FileToRam buffer((folder + "r").c_str());
    std::vector<std::string> names;
    for (const ReportTemplate& found : ReportTemplates(buffer))
        names.push_back(found.name);
    // Both templates named "Short" are listed, in file order; a search by name takes the first.
    EXPECT_EQ(names, (std::vector<std::string>{"Short", "Long", "Short", ""}));
}

// The template is read once and run for every card: the output, the
// variables and the report buffer end as reading it again for each card
// leaves them, also with diagnostics in the result's own stream.
TEST_F(ReportJob, EveryCardRunsTheTemplateAsReadForIt)
{
    // Each card prints N$ before setting it anew, so a card shows what the card before it left
    // behind and the first shows "0". The template also has an empty line, an unknown word, a
    // comment and a string that runs over two lines.
    const std::string report = "#SCREEN:\nSET$(N$,\"0\")\n"
                               "#LABEL:T\n\"<\" REC_NR$ N$ ID1$ \">\"\n"
                               "SET$(N$,LEN(ID0$)) CALC$(ID0$) \"a b\";L\n\n"
                               "LEFT$(ID1$,2) foo # rest\n"
                               "\"multi\nline\"\n# -----------\n# EndOfReport\n";
    std::string path = folder + "report";
    ASSERT_TRUE(testenv::WriteFile(path, report));
    // a field cut for the card variables writes a diagnostic between cards
    ListInputC(list, ("Fay\x02" + std::string(200, 'f') + "\x02").c_str());
    ListInputC(list, "Gus\x02Oslo\x02");
    // With a shared stream, diagnostics land between the pieces of output, so the comparison also
    // covers the order in which they are written.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "diagnostics in the result" : "diagnostics apart");
        // by hand: the template read again for every card
        VyVarRam byHand;
        InitJobStore(&byHand);
        byHand.SetDumpFolder(folder.c_str());
        FileToRam handBuffer(path.c_str());
        int32 pos = ReportTemplates(handBuffer)[0].pos;
        MemoryStream handOut;
        if (shared)
            SetDiagnosticsStream(handOut.File());
        byHand.SetStreamToHandle(0, handOut.File());
        FindLabel(handBuffer, "#SCREEN:", 0);
        while (GetLinesToNextLabel(handBuffer))
            byHand.ZerlegeLine(handBuffer.line);
        // The job variables are set after the target's section has run and before JOB_INIT is
        // written. The order matters, because the used sizes and the stored records are compared
        // at the end.
        byHand.SetJobVars(list);
        if (byHand.FindeID("JOB_INIT"))
            byHand.OUT(byHand.CurValue());
        for (unsigned long i = 0; i < list->anzahl; i++) {
            byHand.SetIdVarsB(list, i);
            // Reading has moved the position to the end of the template, so every card has to set
            // it back to the start.
            handBuffer.pos = pos;
            while (GetLinesToNextLabel(handBuffer))
                byHand.ZerlegeLine(handBuffer.line);
        }
        // The job writes this diagnostic between the last card and JOB_EXIT. In the shared run it
        // is part of the expected text, at exactly this place.
        DiagPrintf("Saved and Open..\n");
        if (byHand.FindeID("JOB_EXIT"))
            byHand.OUT(byHand.CurValue());
        std::string want = handOut.Take();

        // A buffer of its own, because the position and last line of both buffers are compared
        // afterwards.
        FileToRam buffer(path.c_str());
        MemoryStream out;
        if (shared)
            SetDiagnosticsStream(out.File());
        ReportJobOptions options;
        options.output = out.File();
        RunReportJob(list, 0, kCardsAll, kTargetEditor, &buffer, pos, &store, nullptr, options);
        // The memory streams close their files at the end of this round, so diagnostics must no
        // longer point to one of them.
        SetDiagnosticsStream(nullptr);
        EXPECT_EQ(out.Take(), want);
        // the job's time variables may differ by a second: compare the rest
        EXPECT_EQ(store.Used(), byHand.Used());
        ASSERT_TRUE(store.FindeID("N$") && byHand.FindeID("N$"));
        // Compares the raw bytes from the record of N$ to the end of the store, so the order and
        // layout of the later records count as well as their values.
        EXPECT_EQ(std::string(store.Data() + store.LastPos(), store.Used() - store.LastPos()),
                  std::string(byHand.Data() + byHand.LastPos(), byHand.Used() - byHand.LastPos()));
        EXPECT_EQ(buffer.pos, handBuffer.pos);
        EXPECT_STREQ(buffer.line, handBuffer.line);
        // The second round uses the same store again and must not start with the variables of the
        // first.
        InitJobStore(&store);
    }
}

TEST_F(ReportJob, ReportWithoutTemplatesRunsFromTheStart)
{
    const char report[] = "# plain report ! \n\"<\" ID0$ \">\"\n#SCREEN:\n\"x\"\n";
    // The template is read from position 0: the comment line writes nothing, the next line writes
    // the card, and #SCREEN: ends it. The section itself is run once, before the cards, and gives
    // the "x".
    EXPECT_EQ(Run(report, kCardsAll, kTargetEditor, -1), "x<Ada><Bob><Cy><Di><Eve>");
    // a target without a section writes only the cards
    EXPECT_EQ(Run(report, kCardsSingle, kTargetBrowser, -1), "<Ada>");
}

TEST_F(ReportJob, UnreadableReportGivesEmptySections)
{
    FileToRam missing((folder + "none").c_str());
    MemoryStream out;
    ReportJobOptions options;
    options.output = out.File();
    result = RunReportJob(list, 0, kCardsAll, kTargetEditor, &missing, 0, &store, nullptr, options);
    EXPECT_EQ(out.Take(), "");
    // jobRan tells that cards were chosen and run, not that anything was written.
    EXPECT_TRUE(result.jobRan);
}

TEST_F(ReportJob, FirstJobVariablesWin)
{
    const char report[] = "#SCREEN:\nSET$(JOB_INIT,\"[\") SET$(JOB_EXIT,\"]\")\n#LABEL:x\nID0$\n";
    EXPECT_EQ(Run(report, kCardsSingle, kTargetEditor), "[Ada]");
    const char other[] = "#SCREEN:\nSET$(JOB_INIT,\"<\") SET$(JOB_EXIT,\">\")\n#LABEL:x\nID0$\n";
    // The store still holds JOB_INIT and JOB_EXIT from the first job, and these win over the
    // second report's. A job that is to use its own needs a store set up anew with InitJobStore.
    EXPECT_EQ(Run(other, kCardsSingle, kTargetEditor), "[Ada]");
}

TEST_F(ReportJob, TagWithoutTaggedCardsLeavesTheResultUnopened)
{
    // The hooks record instead of starting a program or printing.
    SetOpenerHook(RecordOpen);
    SetPrinterHook(RecordPrint);
    std::string results = folder + "results/";
    mkdir(results.c_str(), 0755);
    const std::string report = "#FILE:\nSET$(JOB_INIT,\"<p>\")\n#PRINTER:\nSET$(JOB_INIT,\"P\")\n"
                               "#LABEL:x\nID0$\n";
    testenv::WriteFile(folder + "tagged", report);
    for (int target : {kTargetBrowser, kTargetPrinter}) {
        for (bool tagged : {false, true}) {
            SCOPED_TRACE(std::to_string(target) + (tagged ? " tagged" : " none"));
            gOpened.clear();
            gPrinted.clear();
            list->index[2]->tag = tagged ? 1 : 0;
            FileToRam buffer((folder + "tagged").c_str());
            // A new store for each round, as JOB_INIT of the browser round would otherwise stay in
            // force for the printer.
            VyVarRam job;
            InitJobStore(&job);
            ReportJobOptions options;
            // No output stream is given here, so the browser's result becomes a file in this
            // folder.
            options.resultsFolder = results.c_str();
            ReportJobResult ran =
                RunReportJob(list, 0, kCardsTagged, target, &buffer, ReportTemplates(buffer)[0].pos,
                             &job, nullptr, options);
            EXPECT_EQ(ran.jobRan, tagged);
            // Whether a job ran is passed on to the closing step, which uses it to leave a result
            // without cards unopened.
            EXPECT_TRUE(job.CloseStream(target, ran.jobRan)) << job.ResultErrorText();
            if (target == kTargetBrowser) {
                // The file is written in both cases: without a tagged card it holds just the
                // JOB_INIT text, and only the opening is left out.
                EXPECT_EQ(testenv::ReadFile(results + "output.txt"), tagged ? "<p>Cy" : "<p>");
                EXPECT_EQ(gOpened.size(), tagged ? 1u : 0u);
            } else {
                // the printer gets its result either way
                EXPECT_TRUE(gOpened.empty());
                EXPECT_EQ(gPrinted, std::vector<std::string>{tagged ? "PCy" : "P"});
            }
        }
    }
    // The hooks are global and would go on recording in the tests that follow.
    SetOpenerHook(nullptr);
    SetPrinterHook(nullptr);
}

} // namespace
