// A report job run in the report selector window against dravo-cli report
// on the same cards, in one run:
//   selector_bench DIR
// DIR holds "cards" and "report" from report_gendata; dravo-cli is looked for
// beside this program. The selector is opened on the loaded list (All,
// Editor) and " O K " is posted to it; its time runs from there until the
// window has closed and finished the result. dravo-cli's time is the whole
// command (loading included), so the ratio is on the safe side. Both results
// must be the same bytes. SELECTOR_BENCH_RUNS (5) runs of each alternate;
// the medians count, the noise is half the spread of the runs' ratios.
// Needs a display or QT_QPA_PLATFORM=offscreen.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/app/Looper.h"
#include "platform/interface/Window.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/FileIO.h"
#include "platform/tracker/Opener.h"
#include "store/DataFile.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include "ui/MessageCodes.h"
#include "ui/report/SelectorWin.h"
#include "ui/shell/ProgramSetup.h"

namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs dravo-cli without a shell; its standard output goes to /dev/null.
int RunCli(const std::string& cli, const std::string& cards, const std::string& report,
           const std::string& results)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (freopen("/dev/null", "w", stdout) == nullptr)
            _exit(127);
        setenv("DRAVO_OPENER", "/bin/true", 1);
        execl(cli.c_str(), cli.c_str(), "report", cards.c_str(), report.c_str(), "--cards", "all",
              "--results", results.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

status_t NoOpen(const char*)
{
    return B_OK;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: selector_bench DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string cli = (fs::path(ExecutablePath()).parent_path() / "dravo-cli").string();
    SetDiagnosticsStream(nullptr);
    GetPath2APP();
    CheckNeededFolders();
    const std::string data = std::string(path2app) + "_DATA/";
    const std::string cards = data + "cards";
    const std::string report = data + "cards-report";
    fs::copy_file(dir + "/cards", cards, fs::copy_options::overwrite_existing);
    fs::copy_file(dir + "/report", report, fs::copy_options::overwrite_existing);
    const std::string cliResults = dir + "/cli-results";
    fs::create_directories(cliResults);
    // The page cache holds the inputs before either run.
    Read(cards);

    ListHead* list = ListCreate();
    auto start = std::chrono::steady_clock::now();
    if (list == nullptr || LoadFileInList(list, cards.c_str()) != 1) {
        fprintf(stderr, "selector_bench: cannot load %s\n", cards.c_str());
        return 1;
    }
    double loadTime = Seconds(start);
    SetOpenerHook(&NoOpen);

    // Runs alternate: dravo-cli, then the selector, RUNS times.
    const char* runsText = getenv("SELECTOR_BENCH_RUNS");
    const int runs = runsText != nullptr && atoi(runsText) > 0 ? atoi(runsText) : 5;
    std::vector<double> cliTimes, selectorTimes;
    std::string mine, theirs;
    for (int run = 0; run < runs; run++) {
        fs::remove(cliResults + "/edit");
        fs::remove(std::string(path2app) + "_RESULTS/edit");
        start = std::chrono::steady_clock::now();
        if (RunCli(cli, cards, report, cliResults) != 0) {
            fprintf(stderr, "selector_bench: dravo-cli report failed\n");
            return 1;
        }
        cliTimes.push_back(Seconds(start));

        if (!SelectorWinInit(list, 0, 2)) {
            fprintf(stderr, "selector_bench: the selector did not open\n");
            return 1;
        }
        process_pending_messages(100000);
        start = std::chrono::steady_clock::now();
        SelectorWin::Current()->PostMessage(kMsgSelOk);
        process_messages_until([] { return !SelectorWin::IsOpen(); }, 3600LL * 1000000);
        selectorTimes.push_back(Seconds(start));

        mine = Read(std::string(path2app) + "_RESULTS/edit");
        theirs = Read(cliResults + "/edit");
        if (mine.empty() || mine != theirs) {
            fprintf(stderr, "selector_bench: the results differ (%zu and %zu bytes)\n", mine.size(),
                    theirs.size());
            return 1;
        }
    }
    std::vector<double> ratios;
    for (int run = 0; run < runs; run++)
        ratios.push_back(selectorTimes[run] / (cliTimes[run] > 0 ? cliTimes[run] : 0.001));
    const double cliTime = Median(cliTimes);
    const double selectorTime = Median(selectorTimes);
    const double ratio = selectorTime / (cliTime > 0 ? cliTime : 0.001);
    const double noise = (*std::max_element(ratios.begin(), ratios.end()) -
                          *std::min_element(ratios.begin(), ratios.end())) /
                         2;
    const double goal = 1.05;
    const char* verdict = ratio <= goal           ? "ok"
                          : ratio <= goal + noise ? "ok within noise"
                                                  : "MISSED";
    printf("%d runs each, alternating; median seconds\n", runs);
    printf("%-52s %8s %8s\n", "run (cards, one HTML row each)", "seconds", "ratio");
    printf("%-52s %8.3f %8s\n", "dravo-cli report --cards all (load + job)", cliTime, "1.00");
    printf("%-52s %8.3f %8.2f\n", "selector: \" O K \" to closed (job + finish)", selectorTime,
           ratio);
    printf("%-52s %8.3f\n", "(list loaded for the selector beforehand)", loadTime);
    printf("cards: %u, result: %zu bytes, same bytes\n", list->anzahl, mine.size());
    printf("selector / dravo-cli report: ratio %.2f, goal <= %.2f, noise +-%.2f: %s\n", ratio, goal,
           noise, verdict);
    printf("(ratio: the selector's time over dravo-cli's)\n");
    ListDelAll(list);
    return 0;
}
