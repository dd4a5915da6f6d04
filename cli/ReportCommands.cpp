// dravo-cli report: one report job run as the report selector runs it.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ListFiles.h"
#include "report/ReportJob.h"
#include "report/VyVarRam.h"
#include "store/DataFile.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include "store/Tagging.h"

namespace {

const char kUsage[] = "usage: dravo-cli report FILE REPORT [--template NAME] "
                      "[--cards all|tagged|N] [--tag PATTERN] "
                      "[--target editor|browser|printer] [--results DIR] [--stdout]\n";

// The pointers are used after the parser inside ParseArgs is gone, so they have to point into argv
// or to constants, not into the parser.
struct ReportArgs
{
    const char* file = nullptr;
    const char* report = nullptr;
    const char* templateName = nullptr;
    const char* cards = nullptr;
    const char* tag = nullptr;
    const char* target = "editor";
    const char* results = nullptr;
    bool toStdout = false;
};

// A null problem prints the usage alone. The status is 2 in both cases.
int Usage(const char* problem)
{
    if (problem != nullptr)
        fprintf(stderr, "dravo-cli report: %s\n", problem);
    fputs(kUsage, stderr);
    return 2;
}

bool ParseArgs(int argc, char** argv, ReportArgs* args, std::string* problem)
{
    CliArguments parsed({{"--template", kCliValue},
                         {"--cards", kCliValue},
                         {"--tag", kCliValue},
                         {"--target", kCliValue},
                         {"--results", kCliValue},
                         {"--stdout", kCliFlag}});
    if (!parsed.Parse(argc, argv)) {
        if (parsed.Problem() == kCliMissingValue)
            *problem = std::string(parsed.ProblemWord()) + " needs a value";
        else
            *problem = std::string("unknown option ") + parsed.ProblemWord();
        return false;
    }
    args->templateName = parsed.Value("--template");
    args->cards = parsed.Value("--cards");
    args->tag = parsed.Value("--tag");
    // The default "editor" set in ReportArgs is passed as the fallback, so the target is never
    // null when it is compared.
    args->target = parsed.Value("--target", args->target);
    args->results = parsed.Value("--results");
    args->toStdout = parsed.Has("--stdout");
    // An empty folder would put the results at the root of the file system.
    if (args->results != nullptr && args->results[0] == '\0') {
        *problem = "--results needs a folder";
        return false;
    }
    // Checked after the options, so a bad option is reported before a missing or extra word.
    if (parsed.CountWords() != 2) {
        *problem = "FILE and REPORT are needed";
        return false;
    }
    args->file = parsed.Word(0);
    args->report = parsed.Word(1);
    return true;
}

// The card number of --cards N: 1 up to count.
bool ParseCardNumber(const char* text, uint32 count, unsigned long* index)
{
    char* end = nullptr;
    errno = 0;
    unsigned long long n = strtoull(text, &end, 10);
    // strtoull turns "-1" into a huge number instead of failing, hence the test for the sign.
    // Users count from 1 and the list from 0: with 10 cards "3" gives index 2, while "0" and "11"
    // are refused.
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || n < 1 || n > count)
        return false;
    *index = static_cast<unsigned long>(n - 1);
    return true;
}

// Checks the arguments, loads the list, finds the template, tags and chooses the cards, then runs
// the job. Once the list is loaded a failure sets status instead of returning, the later steps are
// skipped, and the cleanup at the end is reached each time.
int ReportCommand(int argc, char** argv)
{
    ReportArgs args;
    std::string problem;
    if (!ParseArgs(argc, argv, &args, &problem))
        return Usage(problem.c_str());

    // -1 stands for a name that matched nothing, so the target constants must not be negative.
    int target = -1;
    if (strcmp(args.target, "editor") == 0)
        target = kTargetEditor;
    else if (strcmp(args.target, "browser") == 0)
        target = kTargetBrowser;
    else if (strcmp(args.target, "printer") == 0)
        target = kTargetPrinter;
    if (target < 0)
        return Usage("--target is editor, browser or printer");
    // Only the form is checked here, before any file is read. Whether the number fits has to wait
    // until the list is loaded and its number of cards is known.
    if (args.cards != nullptr && strcmp(args.cards, "all") != 0 &&
        strcmp(args.cards, "tagged") != 0 && (args.cards[0] < '0' || args.cards[0] > '9'))
        return Usage("--cards is all, tagged or a card number");

    // Standard input can be read to its end only once, so the second reader would get nothing.
    if (strcmp(args.file, "-") == 0 && strcmp(args.report, "-") == 0)
        return Usage("only one of FILE and REPORT can be standard input");
    // Either may come from a stream: read whole first.
    const InputFile listInput(args.file, true);
    // False, because captions in front of the data belong to lists and not to reports.
    const InputFile reportInput(args.report, false);
    if (!listInput.Ready() || !reportInput.Ready()) {
        // When both failed, only the list is reported.
        const InputFile& failed = listInput.Ready() ? reportInput : listInput;
        fprintf(stderr, "dravo-cli report: cannot read '%s': %s\n", failed.Name(),
                failed.Problem().c_str());
        return 1;
    }
    GetPath2APP();
    ListHead* list = ListCreate();
    if (list == nullptr)
        return 1;
    ListFileProblem loadProblem;
    if (!LoadFileInList(list, listInput.Path(), &loadProblem)) {
        fprintf(stderr, "dravo-cli report: cannot read the list '%s': %s\n", args.file,
                loadProblem.text);
        // The list exists although loading failed, so it is ended here before the early return.
        EndWithProcess(list);
        return 1;
    }

    int status = 0;
    FileToRam report(reportInput.Path());
    // Filled by FindReportTemplate and handed to RunReportJob, which therefore runs only after the
    // template was found.
    int32 labelPos = 0;
    int which = kCardsAll;
    unsigned long current = 0;
    if (report.flag != 1) {
        fprintf(stderr, "dravo-cli report: cannot read the report '%s'\n", args.report);
        status = 1;
    } else if (!FindReportTemplate(report, args.templateName, &labelPos)) {
        fprintf(stderr, "dravo-cli report: the report has no card template '%s'\n",
                args.templateName);
        status = 1;
    }
    // Tagging comes before the choice of cards, because "tagged" and DefaultCardChoice depend on
    // the tags.
    if (status == 0 && args.tag != nullptr)
        DoWithTagger(list, kTagWildcard, args.tag);
    if (status == 0) {
        // Without --cards the choice is left to DefaultCardChoice, which is told whether a pattern
        // was given. The other cases set which directly, and current stays 0 unless a single card
        // was named.
        if (args.cards == nullptr) {
            which = DefaultCardChoice(list, args.tag != nullptr);
        } else if (strcmp(args.cards, "all") == 0) {
            which = kCardsAll;
        } else if (strcmp(args.cards, "tagged") == 0) {
            which = kCardsTagged;
        } else if (ParseCardNumber(args.cards, list->anzahl, &current)) {
            which = kCardsSingle;
        } else {
            fprintf(stderr, "dravo-cli report: no card %s (the list has %u)\n", args.cards,
                    static_cast<unsigned>(list->anzahl));
            status = 1;
        }
    }

    std::string results;
    if (status == 0 && !args.toStdout) {
        if (args.results != nullptr) {
            // The folder is used as a prefix for file names, so it has to end in a slash: "out"
            // becomes "out/", and "out/" stays as it is. Unlike the default folder below, it is
            // not created here.
            results = args.results;
            if (results.empty() || results.back() != '/')
                results += '/';
        } else {
            results = std::string(ProgramFolder()) + "_RESULTS/";
            // The result is not looked at, because mkdir also fails when the folder exists from an
            // earlier run.
            mkdir(results.c_str(), 0755);
        }
    }

    // Made even when status is already 1, so that one delete at the end serves each path.
    // InitJobStore is skipped in that case.
    VyVarRam* store = new VyVarRam;
    if (status == 0 && !InitJobStore(store)) {
        fprintf(stderr, "dravo-cli report: no memory for the report store\n");
        status = 1;
    }
    if (status == 0) {
        // Either the output stream or the results folder is set, never both. results has to live
        // until the job is done, since the options hold only a pointer to its text.
        ReportJobOptions options;
        if (args.toStdout)
            options.output = stdout;
        else
            options.resultsFolder = results.c_str();
        ReportJobResult result =
            RunReportJob(list, current, which, target, &report, labelPos, store, nullptr, options);
        // With --stdout no path is printed, since it would mix with the report. The flush, the
        // state of stdout and the job's own write flag are checked together, as a failure may show
        // in one of them alone.
        if (args.toStdout) {
            if (fflush(stdout) != 0 || ferror(stdout) ||
                (result.resultErrors & kResultWriteFailed)) {
                fprintf(stderr, "dravo-cli report: standard output not written\n");
                status = 1;
            }
        } else {
            // The stream is closed before its path is printed, so errors found while closing still
            // count. CloseStream is also told whether the job ran.
            if (!store->CloseStream(target, result.jobRan)) {
                fprintf(stderr, "dravo-cli report: %s\n", store->ResultErrorText());
                status = 1;
            }
            // The path is withheld only if the file was not created or not fully written. After
            // another error it is still printed, although the status is 1.
            if (!(store->ResultErrors() & (kResultNotCreated | kResultWriteFailed))) {
                printf("%s\n", store->StreamPath());
                if (fflush(stdout) != 0 || ferror(stdout)) {
                    fprintf(stderr, "dravo-cli report: cannot write the result: %s\n",
                            strerror(errno));
                    status = 1;
                }
            }
        }
    }
    delete store;
    EndWithProcess(list);
    return status;
}

} // namespace

// The options are listed here, in kUsage and in the table in ParseArgs, and a new one belongs in
// all three.
DRAVO_CLI_COMMAND("report",
                  "report FILE REPORT [--template NAME] [--cards all|tagged|N] [--tag PATTERN] "
                  "[--target editor|browser|printer] [--results DIR] [--stdout]",
                  ReportCommand);
