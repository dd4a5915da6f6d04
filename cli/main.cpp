// dravo-cli: the engine without windows. The first word names the command;
// the commands live in the other files of this folder and register there.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/ListFiles.h"
#include "platform/app/Application.h"
#include "platform/support/Diagnostics.h"
#include "store/NoticeReceiver.h"

namespace {

std::vector<CliCommand>& Registry()
{
    // Made on first use: other files register from their static initialisers.
    static std::vector<CliCommand> commands;
    return commands;
}

void PrintUsage(FILE* out)
{
    fprintf(out, "usage: dravo-cli [--verbose] [--debug] COMMAND [ARGUMENTS]\n");
    std::vector<CliCommand> commands = CliCommands();
    if (!commands.empty())
        fprintf(out, "commands:\n");
    for (const CliCommand& command : commands)
        fprintf(out, "  dravo-cli %s\n", command.usage);
    if (out == stdout)
        fprintf(out, "FILE, IN and OUT may be - for standard input or output; NAME is a\n"
                     "field's caption or its number from 0 (ID0, ID1, ... without captions).\n"
                     "--verbose tells what was read and how long it took, --debug the\n"
                     "engine's traces; search, tag and untag PATTERN exit 1 when no card\n"
                     "matches. See dravo-cli(1).\n");
}

int HelpCommand(int, char**)
{
    PrintUsage(stdout);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "dravo-cli: cannot write the result: %s\n", strerror(errno));
        return 1;
    }
    return 0;
}

// The engine's notices go to standard error as alerts without a display do;
// what a run did goes to the diagnostics, since each command reports its own
// result.
class ErrorStreamNotices : public NoticeReceiver
{
  public:
    void Notice(const char* text, notice_kind kind) override
    {
        if (kind == B_NOTICE_OUTCOME && !CliVerbose()) {
            DiagPrintf("%s: %s\n", NoticeTitle(kind), text);
            return;
        }
        fprintf(stderr, "%s: %s\n", NoticeTitle(kind), text);
        fflush(stderr);
    }
};

} // namespace

bool RegisterCliCommand(const char* name, const char* usage, CliCommandFunction run)
{
    if (name == nullptr || run == nullptr || FindCliCommand(name) != nullptr)
        return false;
    Registry().push_back(CliCommand{name, usage != nullptr ? usage : name, run});
    return true;
}

const CliCommand* FindCliCommand(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const CliCommand& command : Registry()) {
        if (strcmp(command.name, name) == 0)
            return &command;
    }
    return nullptr;
}

std::vector<CliCommand> CliCommands()
{
    std::vector<CliCommand> commands = Registry();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand& a, const CliCommand& b) { return strcmp(a.name, b.name) < 0; });
    return commands;
}

void EndWithProcess(ListHead* list)
{
    // never destroyed: the lists go with the process
    static std::vector<ListHead*>* lists = new std::vector<ListHead*>;
    if (list != nullptr)
        lists->push_back(list);
}

DRAVO_CLI_COMMAND("help", "help", HelpCommand);

int main(int argc, char** argv)
{
    // --verbose, --debug and --no-version may stand anywhere; everything else
    // belongs to the command.
    bool verbose = false;
    bool debug = false;
    std::vector<char*> words;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--verbose") == 0)
            verbose = true;
        else if (strcmp(argv[i], "--debug") == 0)
            debug = true;
        else if (strcmp(argv[i], "--no-version") == 0)
            SetNoVersion(true);
        else
            words.push_back(argv[i]);
    }
    // Standard output carries only results: the engine's traces go to
    // standard error when asked for, else nowhere.
    SetDiagnosticsStream(debug ? stderr : nullptr);
    SetCliVerbose(verbose);
    // A file-size limit is an ordinary write error, reported with the state
    // of the file, not a kill that leaves a temporary behind.
    signal(SIGXFSZ, SIG_IGN);
    static ErrorStreamNotices notices;
    SetNoticeReceiver(&notices);

    if (words.empty()) {
        PrintUsage(stderr);
        return 2;
    }
    if (strcmp(words[0], "--help") == 0 || strcmp(words[0], "-h") == 0)
        return HelpCommand(0, nullptr);
    if (strcmp(words[0], "--version") == 0 || strcmp(words[0], "-V") == 0) {
        printf("dravo-cli %s\n", DRAVO_VERSION);
        return 0;
    }
    const CliCommand* command = FindCliCommand(words[0]);
    if (command == nullptr) {
        fprintf(stderr, "dravo-cli: unknown command '%s'\n", words[0]);
        PrintUsage(stderr);
        return 2;
    }

    // The engine finds its program folder through the application's
    // executable; no display is needed.
    const char* const appArgs[] = {argv[0], nullptr};
    BApplication app("application/x-vnd.VY-Dravo", 1, appArgs, B_APP_WITHOUT_WINDOWS);
    std::vector<char*> rest(words.begin() + 1, words.end());
    rest.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const int status = command->run(int(rest.size()) - 1, rest.data());
    CliTell("%s done in %.3f s (exit status %d)", command->name,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            status);
    return status;
}
