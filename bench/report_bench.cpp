// The report job alone, in memory: one HTML table row for every card of a
// list of N cards with four fields, written to /dev/null.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/support/Diagnostics.h"
#include "report/ReportJob.h"
#include "report/VyVarRam.h"
#include "store/Fields.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"

namespace {

// Times RunReportJob by itself: the list, the report and the output stream are set up before the
// timed loop. MakeList fills the list card by card from memory, while the report text goes through
// a temporary file because FileToRam is given a path. The label position is looked up once, and
// the passes share it along with the list and the loaded report.
const char kReport[] = "#SCREEN:\n"
                       "#LABEL:Row\n"
                       "\"<tr><td>\" ID0$ \"</td><td>\" ID1$ \"</td><td>\" ID2$ "
                       "\"</td><td>\" ID3$ \"</td></tr>\n\"\n"
                       "# EndOfReport\n";

ListHead* MakeList(int64_t cards)
{
    ListHead* list = ListCreate();
    char text[256];
    for (int64_t i = 0; i < cards; i++) {
        // The second field starts with a number from 10000 to 99999 that repeats after 90000
        // cards. The last field stays below 1000000: card 127 gets 1005713 % 1000000 = 5713.
        snprintf(text, sizeof(text), "Walnut Oslo %lld\x02%lld Birch Street\x02Lima\x02%lld\x02",
                 static_cast<long long>(i), static_cast<long long>(10000 + i % 90000),
                 static_cast<long long>(i * 7919 % 1000000));
        ListInputWhileLoading(list, text);
    }
    ListBuildIndexAfterLoading(list);
    list->AnzCells = CountFelder(list);
    return list;
}

void BM_ReportJob(benchmark::State& state)
{
    SetDiagnosticsStream(nullptr);
    ListHead* list = MakeList(state.range(0));
    char path[] = "/tmp/report_bench.XXXXXX";
    int fd = mkstemp(path);
    // sizeof counts the closing zero byte, so 1 is taken off to keep it out of the file.
    if (fd < 0 || write(fd, kReport, sizeof(kReport) - 1) != sizeof(kReport) - 1) {
        state.SkipWithError("cannot write the report");
        return;
    }
    close(fd);
    FileToRam report(path);
    int32 labelPos = 0;
    FindReportTemplate(report, nullptr, &labelPos);
    FILE* sink = fopen("/dev/null", "wb");
    for (auto _ : state) {
        // A new store in each pass keeps one run's variables out of the next; setting it up is
        // part of the measured time.
        VyVarRam store;
        InitJobStore(&store);
        ReportJobOptions options;
        options.output = sink;
        ReportJobResult result = RunReportJob(list, 0, kCardsAll, kTargetEditor, &report, labelPos,
                                              &store, nullptr, options);
        benchmark::DoNotOptimize(result.cardsRun);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    fclose(sink);
    unlink(path);
    ListDelAll(list);
}
BENCHMARK(BM_ReportJob)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
