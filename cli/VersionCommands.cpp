// Earlier versions of a data file from the command line: list them, put one
// back; and the version every command keeps before it replaces a file.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "store/Versions.h"

namespace {

// main takes --no-version out of the words and sets this before a command runs, so the parsers
// here never see the option.
bool sNoVersion = false;

int Usage(const char* form)
{
    fprintf(stderr, "usage: dravo-cli %s\n", form);
    return 2;
}

// A file without versions prints nothing and still gives 0.
int VersionsCommand(int argc, char** argv)
{
    CliArguments args({}, CliRules{.maxWords = 1});
    if (!args.Parse(argc, argv) || args.CountWords() != 1)
        return Usage("versions FILE");
    // One line a version, the newest first: number, time, cards, bytes.
    const std::vector<FileVersion> versions = ListVersions(args.Word(0));
    for (size_t i = 0; i < versions.size(); i++) {
        char when[40];
        struct tm local;
        localtime_r(&versions[i].time, &local);
        strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S", &local);
        // The printed number is the index plus 1 and is what restore expects as N, so 1 is the
        // newest. Another order here would make users restore the wrong version.
        printf("%zu\t%s\t%lu\t%lld\n", i + 1, when, static_cast<unsigned long>(versions[i].cards),
               static_cast<long long>(versions[i].size));
    }
    // The flush brings out write errors still hidden in the buffer, such as a full disk, while the
    // status can still report them.
    return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
}

int RestoreCommand(int argc, char** argv)
{
    CliArguments args({}, CliRules{.maxWords = 2});
    if (!args.Parse(argc, argv) || args.CountWords() != 2)
        return Usage("restore FILE N   (N from 1, the newest: see dravo-cli versions FILE)");
    char* end = nullptr;
    const unsigned long number = strtoul(args.Word(1), &end, 10);
    // Refuses an empty word, trailing text as in "2x", and 0, since the numbers begin at 1.
    if (*args.Word(1) == '\0' || *end != '\0' || number == 0)
        return Usage("restore FILE N   (N from 1, the newest: see dravo-cli versions FILE)");
    std::string reason;
    if (!RestoreVersion(args.Word(0), number, &reason, !sNoVersion)) {
        // The hint depends on how the reason begins, so that wording and the text compared here
        // must change together.
        fprintf(stderr, "dravo-cli restore: '%s' not restored: %s%s\n", args.Word(0),
                reason.c_str(),
                reason.rfind("the file now in place", 0) == 0
                    ? " (--no-version puts the version back all the same)"
                    : "");
        return 1;
    }
    return 0;
}

} // namespace

void SetNoVersion(bool noVersion)
{
    sNoVersion = noVersion;
}

bool KeepVersionBeforeReplace(const char* path)
{
    std::string reason;
    // With --no-version, KeepVersion is not called at all. False tells the caller not to write, as
    // the message promises.
    if (sNoVersion || KeepVersion(path, &reason))
        return true;
    fprintf(stderr,
            "dravo-cli: the earlier version of '%s' could not be kept: %s; nothing written "
            "(--no-version writes all the same)\n",
            path, reason.c_str());
    return false;
}

DRAVO_CLI_COMMAND("versions", "versions FILE", VersionsCommand);
DRAVO_CLI_COMMAND("restore", "restore FILE N [--no-version]", RestoreCommand);
