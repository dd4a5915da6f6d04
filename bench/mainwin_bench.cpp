// The table page of a shown main window at scale, in one run:
//   mainwin_bench [--cards N]... [--file PATH]...
//                                     (default: 100000 and 1000000 cards)
// For each size a list of N cards that all match "v*" is written (or each
// data file given is taken as it is, and searched for "*"), opened in
// the main window, and searched as a user does (Enter in the find field);
// the time runs from the key to the first paint of the text that follows.
// Then the text is cleared, scrolled to its end, and the card of the last
// line is found as "Edit" finds it. Peak memory is read after the search
// and set against the file's size, whole and above what the program took
// before any list was loaded; the list's and the shown text's shares are
// the resident memory they added; "load x" is the peak after the load. dravo-cli search (looked for
// beside this program) runs on the same file in the same run as the peer. Needs a display or
// QT_QPA_PLATFORM=offscreen.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "GenData.h"
#include "app/Workspace.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/interface/TabView.h"
#include "platform/interface/TestInput.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "platform/storage/Entry.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/FileIO.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include "ui/MessageCodes.h"
#include "ui/editor/SingleEdit.h"
#include "ui/main/FormTView.h"
#include "ui/main/VyDbWindow.h"
#include "ui/shell/ProgramSetup.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Peak and current resident memory in KiB.
long Status(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return atol(line.c_str() + strlen(key));
    return -1;
}

// Cards of three or four fields, about 40 bytes each, all starting with "v".
size_t WriteCards(const std::string& path, uint32_t count)
{
    gendata::XorShift random(count);
    std::string bytes;
    bytes.reserve(size_t(count) * 44);
    for (uint32_t i = 0; i < count; i++) {
        bytes += '\x01';
        bytes += 'v';
        bytes += gendata::kWords[random.Next() % gendata::kWordCount];
        bytes += '\x02';
        bytes += gendata::kWords[random.Next() % gendata::kWordCount];
        bytes += ' ';
        bytes += std::to_string(i);
        bytes += '\x02';
        bytes += gendata::kWords[random.Next() % gendata::kWordCount];
        bytes += '\x02';
        if (i % 2 == 0) {
            bytes += std::to_string(random.Next() % 100000);
            bytes += '\x02';
        }
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return bytes.size();
}

// dravo-cli search on the file, its output thrown away.
double CliSearch(const std::string& cli, const std::string& file, const char* pattern)
{
    fflush(stdout);
    Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout))
            _exit(126);
        execl(cli.c_str(), cli.c_str(), "search", file.c_str(), pattern,
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    double ms = Ms(start, Clock::now());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "dravo-cli search failed\n");
        return -1;
    }
    return ms;
}

// When the text view last went to the screen.
const BView* sWatched = nullptr;
Clock::time_point sShownAt;
bool sShown = false;
// Paints before the search has counted this many hits are not its own.
uint32 sHits = 0;
void OnScreen(const BView* view)
{
    const ListHead* list = TheWorkspace().liste();
    if (view == sWatched && (list == nullptr || list->treffer >= sHits)) {
        sShownAt = Clock::now();
        sShown = true;
    }
}

// Serves the loop until the watched view has gone to the screen.
Clock::time_point UntilShown()
{
    process_messages_until([] { return sShown; }, 60000000);
    return sShownAt;
}

int32 Quiet(const BAlert&)
{
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<uint32_t> sizes;
    std::vector<std::string> files;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--cards") == 0)
            sizes.push_back(uint32_t(strtoul(argv[i + 1], nullptr, 10)));
        else if (strcmp(argv[i], "--file") == 0)
            files.push_back(fs::absolute(argv[i + 1]).string());
    }
    if (sizes.empty() && files.empty())
        sizes = {100000, 1000000};
    // Sizes first, then files; a file's count is known once it is loaded.
    struct Run
    {
        uint32_t cards;
        std::string file;
    };
    std::vector<Run> runs;
    for (uint32_t count : sizes)
        runs.push_back({count, ""});
    for (const std::string& file : files)
        runs.push_back({0, file});

    fs::path root = fs::temp_directory_path() / ("mainwin_bench." + std::to_string(getpid()));
    fs::create_directories(root / "program");
    setenv("DRAVO_PROGRAM_DIR", (root / "program").string().append("/").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").string().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").string().c_str(), 1);
    SetDiagnosticsStream(nullptr);
    BAlert::SetGoHook(Quiet);
    CheckNeededFolders();
    GetPath2APP();
    std::string cli = (fs::path(ExecutablePath()).parent_path() / "dravo-cli").string();

    VyDbWindow* window = new VyDbWindow(BRect(100, 100, 780, 520));
    window->Show();
    testinput::Settle(window);
    FormTView* page = window->TablePage();
    BTextView* text = page->TextView();
    sWatched = text;
    BView::SetScreenHook(OnScreen);

    // What the program takes before any list, so the list's own share shows.
    const long base = Status("VmRSS:");
    printf("%-9s %9s %10s %9s %9s %9s %9s %10s %9s %7s %7s %7s %8s %8s\n", "cards", "file MiB",
           "search ms", "clear ms", "end ms", "edit ms", "cli ms", "ratio", "peak MiB", "load x",
           "x file", "+x file", "list MiB", "text MiB");
    for (const Run& run : runs) {
        uint32_t count = run.cards;
        std::string file = run.file;
        const char* pattern = file.empty() ? "v*" : "*";
        size_t bytes = 0;
        if (file.empty()) {
            file = (root / ("cards" + std::to_string(count))).string();
            bytes = WriteCards(file, count);
        } else {
            std::error_code error;
            bytes = size_t(fs::file_size(file, error));
            count = 0;
        }

        BMessage open(kMsgOpenFile);
        entry_ref ref(file.c_str());
        open.AddRef("refs", &ref);
        window->PostMessage(&open);
        process_messages_until(
            [&] {
                const ListHead* list = TheWorkspace().liste();
                return list != nullptr && (count == 0 ? list->anzahl > 0 : list->anzahl == count);
            },
            120000000);
        testinput::Settle(window);
        if (TheWorkspace().liste() == nullptr) {
            fprintf(stderr, "%s was not loaded\n", file.c_str());
            return 1;
        }
        count = TheWorkspace().liste()->anzahl;
        const long loadPeak = Status("VmHWM:");

        const long loaded = Status("VmRSS:");
        // Enter in the find field, to the first paint of the matches.
        page->FindField()->SetText(pattern);
        page->FindField()->MakeFocus(true);
        // The list's selection ran a search already: this one counts anew.
        TheWorkspace().liste()->treffer = 0;
        sHits = count;
        sShown = false;
        Clock::time_point start = Clock::now();
        testinput::Type(page->FindField(), "\n");
        process_messages_until([&] { return TheWorkspace().liste()->treffer == count; }, 120000000);
        double search = Ms(start, UntilShown());
        sHits = 0;
        long peak = Status("VmHWM:");
        long shown = Status("VmRSS:");
        if (page->GetLines() != int32(count) + 1)
            fprintf(stderr, "shown %d lines for %u cards\n", int(page->GetLines()), count);

        // Scrolled to the end, then the card of the last line.
        sShown = false;
        start = Clock::now();
        text->ScrollToOffset(text->TextLength());
        double end = Ms(start, UntilShown());
        // The last card's line, read in place (Text() would copy the text).
        int32 last = text->OffsetAt(text->CountLines() - 2);
        text->Select(last, last);
        start = Clock::now();
        uint32 card = CardOfSelectedLine(TheWorkspace().liste(), text);
        double edit = Ms(start, Clock::now());
        if (card != count - 1)
            fprintf(stderr, "the last line gave card %u\n", card);

        sShown = false;
        start = Clock::now();
        page->EraseText();
        double clear = Ms(start, UntilShown());

        double peer = CliSearch(cli, file, pattern);
        printf("%-9u %9.1f %10.1f %9.1f %9.1f %9.2f %9.1f %10.2f %9.1f %7.2f %7.2f %7.2f %8.1f "
               "%8.1f\n",
               count, double(bytes) / 1048576.0, search, clear, end, edit, peer, search / peer,
               double(peak) / 1024.0, double(loadPeak) * 1024.0 / double(bytes),
               double(peak) * 1024.0 / double(bytes), double(peak - base) * 1024.0 / double(bytes),
               double(loaded - base) / 1024.0, double(shown - loaded) / 1024.0);
        fflush(stdout);

        // The next size starts on its own.
        window->PostMessage(kMsgClose);
        testinput::Settle(window);
    }
    BView::SetScreenHook(nullptr);
    if (window->Lock())
        window->Quit();
    fs::remove_all(root);
    return 0;
}
