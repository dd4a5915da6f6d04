// dravo-cli report on the real program: a job as the selector runs it.

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/storage/Node.h"
#include "tests/support/TestEnv.h"

namespace {

using Result = testenv::ProgramResult;

// Runs dravo-cli with the words and extra environment, no shell in between.
Result Cli(const std::vector<std::string>& words, const std::vector<std::string>& env = {})
{
    return testenv::RunProgram(DRAVO_CLI_PATH, words, env);
}

// Runs dravo-cli with its standard output on a full device; answers the exit
// status and what went to standard error.
std::pair<int, std::string> CliToFullOutput(const std::vector<std::string>& words,
                                            const std::vector<std::string>& env = {})
{
    // Named before the fork, so that the child can open the file and the parent can read it
    // afterwards.
    std::string err = testenv::MakeTempDir("full") + "/err";
    pid_t pid = fork();
    if (pid == 0) {
        // On Linux /dev/full opens normally and fails each write with "no space left", so the
        // program starts as usual and meets the error when its output is written.
        int out = open("/dev/full", O_WRONLY);
        int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit skips the exit handlers and stdio buffers that the child copied from the test
        // process. The 127 cannot be mistaken for the 1 that the tests expect.
        if (out < 0 || errFd < 0 || dup2(out, 1) < 0 || dup2(errFd, 2) < 0)
            _exit(127);
        for (const std::string& setting : env)
            putenv(strdup(setting.c_str()));
        std::vector<char*> argv = {const_cast<char*>(DRAVO_CLI_PATH)};
        for (const std::string& word : words)
            argv.push_back(const_cast<char*>(word.c_str()));
        // execv finds the end of the arguments by this null pointer. The other pointers lead into
        // words, which outlives the call.
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // Waiting first makes sure that the error text is complete when it is read. A child ended by a
    // signal gives -1.
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testenv::ReadFile(err)};
}

// FILE and SCREEN wrap the job in different text, so the output tells which section ran: html tags
// for the browser, square brackets for the default target. The two labels are the card templates
// that --template picks by name; without it the first one is used.
const char kBrowserReport[] = "# Adressen-report ! \n"
                              "#FILE:\n"
                              "SET$(TARGET$,\".html\")\n"
                              "SET$(JOB_INIT,\"<html><body>\")\n"
                              "SET$(JOB_EXIT,\"</body></html>\")\n"
                              "#SCREEN:\n"
                              "SET$(JOB_INIT,\"[\") SET$(JOB_EXIT,\"]\")\n"
                              "#LABEL:Address lines\n"
                              "ID0$ \" \" ID1$ \"<br>\" CR$\n"
                              "#LABEL:Numbers\n"
                              "REC_NR$ \";\"\n"
                              "\n"
                              "# -----------\n"
                              "# EndOfReport\n";

class ReportCli : public testing::Test
{
  protected:
    void SetUp() override
    {
        folder = testenv::MakeTempDir("cli") + "/";
        list = folder + "Adressen";
        // Three cards of two fields. The literals are split after \x01 because A, B and C are hex
        // digits and would be drawn into the escape.
        testenv::WriteFile(list, "\x01"
                                 "Ada\x02Rome\x02\x01"
                                 "Bob\x02Oslo\x02\x01"
                                 "Cy\x02Lima\x02");
        report = folder + "Adressen-report";
        testenv::WriteFile(report, kBrowserReport);
        record = folder + "opened";
        opener = folder + "opener";
        testenv::WriteFile(opener, "#!/bin/sh\nprintf '%s|' \"$@\" >> \"" + record + "\"\n");
        // Without the execute bit the program could not start the script.
        chmod(opener.c_str(), 0755);
    }
    std::vector<std::string> Env() { return {"DRAVO_OPENER=" + opener}; }

    std::string folder, list, report, record, opener;
};

TEST_F(ReportCli, BrowserReportIntoOutputHtml)
{
    Result r = Cli({"report", list, report, "--target", "browser"}, Env());
    ASSERT_EQ(r.status, 0) << r.err;
    // Without --results the file goes to a fixed place derived from the program's directory, not
    // to the test's temporary folder.
    std::string path = testenv::ProgramDir() + "_RESULTS/output.html";
    EXPECT_EQ(r.out, path + "\n");
    // CR$ shows up as \n\r, in that order, after each card.
    EXPECT_EQ(testenv::ReadFile(path),
              "<html><body>Ada Rome<br>\n\rBob Oslo<br>\n\rCy Lima<br>\n\r</body></html>");
    BNode node(path.c_str());
    char type[64] = {};
    attr_info info;
    ASSERT_EQ(node.GetAttrInfo("BEOS:TYPE", &info), B_OK);
    // The 9 characters of text/html and the terminating null, which is stored with the type.
    EXPECT_EQ(info.size, 10);
    node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type, sizeof(type) - 1);
    EXPECT_STREQ(type, "text/html");
    EXPECT_EQ(testenv::ReadFile(record), path + "|");
}

TEST_F(ReportCli, CardsTemplatesTagsAndStdout)
{
    struct Case
    {
        std::vector<std::string> options;
        const char* out;
    };
    // Card numbers start at 1, so 2 is Bob. A tag pattern narrows the job to the cards it matches:
    // ?y* fits Cy alone. With --cards all the pattern does not narrow it: Cy Lima has no o and
    // still gives 3;. A job without cards still writes its start and exit text, "[]".
    const Case cases[] = {
        {{}, "[Ada Rome<br>\n\rBob Oslo<br>\n\rCy Lima<br>\n\r]"},
        {{"--cards", "2"}, "[Bob Oslo<br>\n\r]"},
        {{"--template", "Numbers"}, "[1;2;3;]"},
        {{"--template", "Numbers", "--tag", "?y*"}, "[3;]"},
        {{"--template", "Numbers", "--tag", "x*"}, "[]"},
        {{"--template", "Numbers", "--tag", "*o*", "--cards", "all"}, "[1;2;3;]"},
        {{"--template", "Numbers", "--tag", "x*", "--cards", "tagged"}, "[]"},
        {{"--template", "Numbers", "--target", "browser"}, "<html><body>1;2;3;</body></html>"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"report", list, report, "--stdout"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        Result r = Cli(words, Env());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << words.back();
    }
    // the stream on standard output is not finished: nothing opened or renamed
    EXPECT_FALSE(testenv::ReadFile(record).size());
}

TEST_F(ReportCli, ResultsFolderPrinterAndPlainReport)
{
    std::string results = testenv::MakeTempDir("results");
    Result r = Cli({"report", list, report, "--results", results, "--cards", "3"}, Env());
    ASSERT_EQ(r.status, 0) << r.err;
    // The default target names its file "edit" inside the given folder, and that path is what the
    // opener receives.
    EXPECT_EQ(testenv::ReadFile(results + "/edit"), "[Cy Lima<br>\n\r]");
    EXPECT_EQ(testenv::ReadFile(record), results + "/edit|");

    std::string printer = folder + "printer";
    // The printer job leaves the same text in two places, the file named by DRAVO_PRINTER and
    // "toprint" in the results folder. The report has no section that wraps it, so there are no
    // brackets.
    r = Cli({"report", list, report, "--results", results, "--target", "printer", "--template",
             "Numbers"},
            {"DRAVO_OPENER=" + opener, "DRAVO_PRINTER=" + printer});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testenv::ReadFile(printer), "1;2;3;");
    EXPECT_EQ(testenv::ReadFile(results + "/toprint"), "1;2;3;");

    // no template: every card runs the lines from the start of the file
    std::string plain = folder + "plain";
    testenv::WriteFile(plain, "# plain\n\"<\" ID1$ \">\"\n#SCREEN:\n\"s\"\n");
    // The line under #SCREEN: comes out once and first, although it stands last in the file; the
    // lines above it then run for each card.
    r = Cli({"report", list, plain, "--stdout"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "s<Rome><Oslo><Lima>");
}

TEST_F(ReportCli, ErrorsAreClear)
{
    struct Case
    {
        std::vector<std::string> words;
        int status;
        const char* message;
    };
    // Status 2 comes with words that are wrong in themselves, status 1 with words that are well
    // formed but do not fit the list, report or folder. The list has 3 cards, so 0 and 4 lie just
    // outside it on either side.
    const Case cases[] = {
        {{"report", list}, 2, "usage: dravo-cli report FILE REPORT"},
        {{"report", list, report, "--target", "tv"}, 2, "--target is"},
        {{"report", list, report, "--cards", "some"}, 2, "--cards is"},
        {{"report", list, report, "--template"}, 2, "needs a value"},
        {{"report", list, report, "--results", ""}, 2, "--results needs a folder"},
        {{"report", list, report, "--cards", "4"}, 1, "no card 4"},
        {{"report", list, report, "--cards", "0"}, 1, "no card 0"},
        {{"report", list, report, "--template", "Nope"}, 1, "no card template 'Nope'"},
        {{"report", list, folder + "missing"}, 1, "cannot read the report"},
        {{"report", folder + "missing", report}, 1, "cannot read the list"},
        {{"report", list, report, "--results", folder + "nowhere"}, 1, "not created"},
    };
    for (const Case& c : cases) {
        Result r = Cli(c.words, Env());
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.message;
    }
    // The record is shared by all the cases, so one check at the end covers them: no failed job
    // reached the opener.
    EXPECT_EQ(testenv::ReadFile(record), "");
}

TEST_F(ReportCli, AResultPathThatCannotBeWrittenFails)
{
    std::string results = testenv::MakeTempDir("results");
    // The results folder is writable; what fails is standard output, where the path of the result
    // is printed. That alone must turn the status to 1.
    auto [status, err] = CliToFullOutput({"report", list, report, "--results", results}, Env());
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("cannot write the result"), std::string::npos) << err;
    // The same holds for a command that makes no file at all.
    auto [helpStatus, helpErr] = CliToFullOutput({"help"});
    EXPECT_EQ(helpStatus, 1);
    EXPECT_NE(helpErr.find("cannot write the result"), std::string::npos) << helpErr;
}

} // namespace
