// Load, search (both cases) and duplicate removal on generated data files.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/interface/Alert.h"
#include "platform/support/Diagnostics.h"
#include "store/DataFile.h"
#include "store/Duplicates.h"
#include "store/Fields.h"
#include "store/ListOps.h"
#include "store/Search.h"
#include "store/Tagging.h"

namespace {

// Measures the list operations on files that the program generates for itself in one temporary
// folder. DataFile writes a file of a given card count once and hands out the same path
// afterwards, and Load turns such a path into a new list that the caller must free with
// ListDelAll. Paths of generated inputs collect in Made, which RemoveDataFiles works through after
// the last benchmark. The long-card pair uses files from LongCardFile instead, one benchmark
// loading them as a list and the other only reading the bytes.
const char* const kWoods[] = {"oak", "birch", "beech", "maple", "cherry", "ash", "pine", "elm"};
const char* const kWalnut[] = {"walnut", "Walnut", "WALNUT", "WalNut"};
const char* const kCities[] = {"Oslo", "Lima", "Bergen", "Graz", "Basel", "Lyon", "Porto"};

// The lambda runs on the first call only, so all callers get the same folder. An unset or empty
// TMPDIR means /tmp. mkdtemp replaces the X's in place and therefore needs the writable buffer of
// pattern; if it fails, the base folder itself is used.
std::string Folder()
{
    static std::string folder = [] {
        const char* tmp = getenv("TMPDIR");
        std::string base = tmp != nullptr && *tmp ? tmp : "/tmp";
        std::string pattern = base + "/store-bench-XXXXXX";
        char* made = mkdtemp(pattern.data());
        return std::string(made != nullptr ? made : base.c_str());
    }();
    return folder;
}

std::vector<std::string>& Made()
{
    static std::vector<std::string> paths;
    return paths;
}

// A data file of count cards of six fields, a tenth of them copies of earlier
// ones, "walnut" in mixed case in about one card of twelve.
std::string DataFile(int count)
{
    // The benchmark library may call a benchmark function several times while it looks for a
    // fitting iteration count, and several benchmarks use the same sizes. Remembering the path
    // saves writing the file again each time.
    static std::map<int, std::string> made;
    auto found = made.find(count);
    if (found != made.end())
        return found->second;
    // Seeding with the count gives the same cards for the same size in every run of one build.
    // Another compiler may evaluate the random() arguments below in a different order and so
    // spread the numbers differently.
    std::mt19937 random(static_cast<unsigned>(count));
    std::vector<std::string> cards;
    cards.reserve(count);
    char card[256];
    for (int i = 0; i < count; i++) {
        // The empty test comes first so that the first card is always a new one and the modulo
        // below never divides by zero. A copy may itself be copied later.
        if (!cards.empty() && random() % 10 == 0) {
            cards.push_back(cards[random() % cards.size()]);
            continue;
        }
        // The moduli 4 and 8, and the 7 for kCities below, are the lengths of the arrays and must
        // change with them.
        const char* wood = random() % 12 == 0 ? kWalnut[random() % 4] : kWoods[random() % 8];
        // The longest possible card has 69 characters with its six end marks, well within the
        // buffer.
        snprintf(card, sizeof(card),
                 "Name %u\x02Street %u\x02%u %s\x02%u m3 %s\x02+%u %u\x02note %u\x02",
                 static_cast<unsigned>(random() % 100000), static_cast<unsigned>(random() % 200),
                 static_cast<unsigned>(random() % 90000 + 10000), kCities[random() % 7],
                 static_cast<unsigned>(random() % 500), wood,
                 static_cast<unsigned>(random() % 90 + 10),
                 static_cast<unsigned>(random() % 9000000), static_cast<unsigned>(random() % 50));
        cards.emplace_back(card);
    }
    std::string path = Folder() + "/cards-" + std::to_string(count);
    FILE* file = fopen(path.c_str(), "wb");
    for (const std::string& text : cards) {
        fputc(1, file);
        fwrite(text.data(), 1, text.size(), file);
    }
    fclose(file);
    made[count] = path;
    Made().push_back(path);
    return path;
}

// rmdir removes only an empty folder, so the files have to go first, including the one BM_Save
// writes and unlinks itself.
void RemoveDataFiles()
{
    for (const std::string& path : Made())
        unlink(path.c_str());
    rmdir(Folder().c_str());
}

ListHead* Load(const std::string& path)
{
    ListHead* list = ListCreate();
    OpenFileInList(list, path.c_str(), 0);
    return list;
}

int32 IgnoreAlert(const BAlert&)
{
    return 0;
}

void Quiet()
{
    SetDiagnosticsStream(nullptr);
    BAlert::SetGoHook(&IgnoreAlert);
}

// Freeing the list is inside the timed loop here, unlike in BM_Dedupe, so the result covers load
// and release together.
void BM_Load(benchmark::State& state)
{
    Quiet();
    std::string path = DataFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ListHead* list = Load(path);
        benchmark::DoNotOptimize(list->anzahl);
        ListDelAll(list);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The table page's search: every card, with or without the case button.
void BM_Search(benchmark::State& state)
{
    Quiet();
    ListHead* list = Load(DataFile(static_cast<int>(state.range(0))));
    const bool lower = state.range(1) != 0;
    for (auto _ : state) {
        // Starting from zero in each pass makes the "hits" counter show the hits of one pass, not
        // the sum over all iterations.
        list->treffer = 0;
        for (uint32 i = 0; i < list->anzahl; i++)
            benchmark::DoNotOptimize(ZeigeWildSrch(list, i, "*walnut*", lower));
    }
    state.counters["hits"] = list->treffer;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ListDelAll(list);
}

// The command line's search: every card at once, on as many threads as
// pay (DRAVO_THREADS=n sets them).
void BM_SearchAll(benchmark::State& state)
{
    Quiet();
    ListHead* list = Load(DataFile(static_cast<int>(state.range(0))));
    const bool lower = state.range(1) != 0;
    auto hit = [](void*, uint32, char* text) {
        benchmark::DoNotOptimize(text);
        return true;
    };
    for (auto _ : state) {
        list->treffer = 0;
        ZeigeWildSrchAll(list, "*walnut*", lower, hit, nullptr);
    }
    state.counters["hits"] = list->treffer;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ListDelAll(list);
}

// The field count that ends every load.
void BM_CountFields(benchmark::State& state)
{
    Quiet();
    ListHead* list = Load(DataFile(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(CountFelder(list));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ListDelAll(list);
}

void BM_TagWildcard(benchmark::State& state)
{
    Quiet();
    ListHead* list = Load(DataFile(static_cast<int>(state.range(0))));
    list->casesense = 1;
    // The list is loaded once and not reset between passes, so later passes meet whatever tags the
    // earlier ones left.
    for (auto _ : state)
        DoWithTagger(list, kTagWildcard, "*WALNUT*");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ListDelAll(list);
}

void BM_Dedupe(benchmark::State& state)
{
    Quiet();
    std::string path = DataFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Removing duplicates changes the list, so each pass needs a newly loaded one. Loading and
        // freeing are kept off the clock, leaving only ListChkDupl.
        state.PauseTiming();
        ListHead* list = Load(path);
        state.ResumeTiming();
        ListChkDupl(list);
        state.PauseTiming();
        ListDelAll(list);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Save(benchmark::State& state)
{
    Quiet();
    ListHead* list = Load(DataFile(static_cast<int>(state.range(0))));
    std::string out = Folder() + "/saved-" + std::to_string(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ListSave(list, out.c_str()));
    // The byte rate assumes a flat 80 bytes a card and is not taken from the size of the saved
    // file.
    state.SetBytesProcessed(state.iterations() * state.range(0) * 80);
    ListDelAll(list);
    // This path is not in Made, so it must be removed here.
    unlink(out.c_str());
}

// One card of megabytes MB: the load (read, scan into 5119-byte pieces,
// index) against reading the same file alone, its peer.
std::string LongCardFile(int megabytes)
{
    std::string path = Folder() + "/long-" + std::to_string(megabytes);
    std::string bytes(1, '\x01');
    // Whole ten-byte blocks are added until the size is reached: for 10 megabytes that is the mark
    // plus 1000000 blocks, 10000001 bytes, and the end mark below makes 10000002.
    while (bytes.size() < size_t(megabytes) * 1000000)
        bytes += "abcdefghij";
    bytes += '\x02';
    FILE* file = fopen(path.c_str(), "wb");
    if (file != nullptr) {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    Made().push_back(path);
    return path;
}

void BM_LoadOneLongCard(benchmark::State& state)
{
    Quiet();
    std::string path = LongCardFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ListHead* list = Load(path);
        benchmark::DoNotOptimize(list->anzahl);
        ListDelAll(list);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 1000000);
}

void BM_ReadOneLongCardFile(benchmark::State& state)
{
    std::string path = LongCardFile(static_cast<int>(state.range(0)));
    // The extra 16 bytes hold the marks and any overshoot of the last block, so one fread takes
    // the whole file. The buffer is allocated before the loop and its cost is not measured.
    std::vector<char> buffer(size_t(state.range(0)) * 1000000 + 16);
    for (auto _ : state) {
        FILE* file = fopen(path.c_str(), "rb");
        size_t got = file != nullptr ? fread(buffer.data(), 1, buffer.size(), file) : 0;
        if (file != nullptr)
            fclose(file);
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 1000000);
}

} // namespace

BENCHMARK(BM_LoadOneLongCard)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOneLongCardFile)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// ArgsProduct runs all four pairs of card count and lower; the names label state.range(0) and
// state.range(1) in the output.
BENCHMARK(BM_Search)
    ->ArgsProduct({{10000, 1000000}, {0, 1}})
    ->ArgNames({"cards", "lower"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAll)
    ->ArgsProduct({{10000, 1000000}, {0, 1}})
    ->ArgNames({"cards", "lower"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountFields)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagWildcard)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dedupe)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Written out instead of using BENCHMARK_MAIN so that the generated files can be removed at the
// end. Initialize takes the library's own flags out of argv, and anything left over ends the
// program before a file has been made.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RemoveDataFiles();
    return 0;
}
