// dravo-cli commands of the card store: info, cards, search, field, dedupe.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "cli/Arguments.h"
#include "cli/CardMatch.h"
#include "cli/CardOutput.h"
#include "cli/Commands.h"
#include "cli/ListFiles.h"
#include "platform/support/StringUtil.h"
#include "store/DataFile.h"
#include "store/Duplicates.h"
#include "store/FieldNames.h"
#include "store/FieldSearch.h"
#include "store/Fields.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/Search.h"
#include "store/Tagging.h"

namespace {

// The usage forms serve both the error paths of a command and the help list, which gets them
// through the registrations at the end. A new option has to be added here as well as to the
// command's option table.
const char kInfoUsage[] = "info FILE [--captions]";
const char kCardsUsage[] = "cards FILE [--tagged] [--fields NAME,...] "
                           "[--format raw|tsv|csv|json|table] [--no-header]";
const char kSearchUsage[] =
    "search FILE PATTERN [--lower] [--count] [--field NAME] [--where NAME=PATTERN]... "
    "[--invert] [--tagged] [--fields NAME,...] [--format raw|tsv|csv|json|table] "
    "[--no-header]";
const char kFieldUsage[] = "field FILE CARD NAME   (CARD a number from 0; NAME a caption or a "
                           "field number from 0)";
const char kDedupeUsage[] = "dedupe FILE [--out OUT] [--split-long]";

// Returns the status as well as printing, so a command can leave with one statement. A wrong call
// gives 2, while a run that fails or finds nothing gives 1.
int Usage(const char* form)
{
    fprintf(stderr, "usage: dravo-cli %s\n", form);
    return 2;
}

// Decides whether a NAME is a field number: "12" is one, "-1" and "1a" are taken as captions.
// Empty text gives false, so FieldCommand tests for it separately.
bool AllDigits(const char* text)
{
    if (*text == '\0')
        return false;
    for (; *text != '\0'; text++) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

// Whether the file begins as a data file does: with a card mark (or is empty).
bool LooksLikeDataFile(const char* path)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    // The answer only leads to a warning in InfoCommand, so a file that cannot be opened here
    // raises none.
    if (fd < 0)
        return true;
    char first = 0;
    const ssize_t got = read(fd, &first, 1);
    close(fd);
    // An empty file gives 0 and a failed read gives -1, and both pass. Only a byte that was really
    // read and is not 0x01 makes the answer false.
    return got <= 0 || first == '\x01';
}

int InfoCommand(int argc, char** argv)
{
    CliArguments args({{"--captions", kCliFlag}}, CliRules{4, true});
    if (!args.Parse(argc, argv))
        return ArgumentProblem("info", args, kInfoUsage);
    if (args.CountWords() != 1)
        return Usage(kInfoUsage);
    LoadedList list(args.Word(0));
    if (!list.Loaded())
        return list.CannotLoad();
    // Leaves before the summary and the warnings below, so a script gets captions and nothing
    // else.
    if (args.Has("--captions")) {
        // one a line, for scripts and the shell's completion
        for (const std::string& caption : list.Captions())
            printf("%s\n", caption.c_str());
        return FinishOutput(0);
    }
    printf("cards: %lu\nfields: %ld\n", static_cast<unsigned long>(list->anzahl),
           static_cast<long>(list->AnzCells));
    // only where there are tags, so that the lines of other lists stay
    if (const uint32 tagged = list->anzahl > 0 ? TaggerAnzahl(list.Get()) : 0)
        printf("tagged: %lu\n", static_cast<unsigned long>(tagged));
    if (DataFileAttributesLost(list.Path()))
        fprintf(stderr,
                "dravo-cli: warning: the type and layout beside '%s' belong to another version "
                "of it: not used\n",
                args.Word(0));
    // 0 means that no card was too long. This and the other warnings go to standard error and
    // leave the status at 0, as the summary is still valid.
    if (list->firstLongCard != 0)
        fprintf(stderr, "dravo-cli: card %lu of '%s' is longer than %d bytes: read as pieces\n",
                static_cast<unsigned long>(list->firstLongCard), args.Word(0),
                static_cast<int>(kMaxCardScan));
    if (!LooksLikeDataFile(list.Path()))
        fprintf(stderr,
                "dravo-cli: '%s' is not a data file (it does not begin with a card); "
                "a CSV file is read with import-csv, other delimited text with import-text\n",
                args.Word(0));
    return FinishOutput(0);
}

int CardsCommand(int argc, char** argv)
{
    std::vector<CliOption> options = CardOutputOptions();
    options.push_back({"--tagged", kCliFlag});
    CliArguments args(options, CliRules{4, true});
    if (!args.Parse(argc, argv))
        return ArgumentProblem("cards", args, kCardsUsage);
    if (args.CountWords() != 1)
        return Usage(kCardsUsage);
    LoadedList list(args.Word(0));
    if (!list.Loaded())
        return list.CannotLoad();
    // Set takes the loaded list, so it can only follow the load. A status other than 0 ends the
    // command before any card is printed.
    CardOutput output;
    int status = output.Set("cards", args, list);
    if (status != 0)
        return status;
    // One entry for each card in list order, 1 for tagged and 0 for not. Without --tagged a null
    // pointer is passed instead, since this vector is then empty and has no entry for any card.
    std::vector<uint8> tagged;
    if (args.Has("--tagged")) {
        tagged.reserve(list->anzahl);
        for (Knot* node = list->first; node != nullptr; node = node->next)
            tagged.push_back(node->tag != 0);
    }
    output.Cards(list.Get(), args.Has("--tagged") ? &tagged : nullptr);
    output.Finish();
    return FinishOutput(0);
}

int SearchCommand(int argc, char** argv)
{
    std::vector<CliOption> options = CardOutputOptions();
    for (const CliOption& option : CardMatchOptions())
        options.push_back(option);
    options.push_back({"--count", kCliFlag});
    CliArguments args(options, CliRules{4, true});
    if (!args.Parse(argc, argv))
        return ArgumentProblem("search", args, kSearchUsage);
    // Two forms are allowed: FILE PATTERN, or FILE alone when --where gives the condition. FILE
    // with neither is a usage error.
    const bool hasPattern = args.CountWords() == 2;
    if (!(hasPattern || (args.CountWords() == 1 && args.Has("--where"))))
        return Usage(kSearchUsage);
    // Checked before the load, so a call that cannot work fails without reading the file.
    if (!hasPattern && args.Has("--field"))
        return CommandFails("search", 2, "--field needs a PATTERN");
    const bool onlyCount = args.Has("--count");
    LoadedList list(args.Word(0));
    if (!list.Loaded())
        return list.CannotLoad();
    CardMatch match;
    if (int status =
            SetCardMatch("search", args, list, hasPattern ? args.Word(1) : nullptr, &match))
        return status;

    // With --count the output is never set up, so every later use of it has to stay behind a test
    // of onlyCount.
    CardOutput output;
    if (!onlyCount) {
        int status = output.Set("search", args, list);
        if (status != 0)
            return status;
    }
    // The list itself carries the state of the search. The plain branch reads its hit count back
    // from treffer, so that is cleared before the search starts.
    list->casesense = match.lower ? 1 : 0;
    list->treffer = 0;
    uint32 hits = 0;
    // A plain match prints each card as the search hands it over. Any other match first marks the
    // matching cards in a vector and prints them in a second pass.
    if (match.Plain()) {
        // The table page's search, on several threads for a long list.
        struct Hits
        {
            CardOutput* output;
            bool onlyCount;
        } state{&output, onlyCount};
        // Captures nothing: the output and the flag arrive through data, which points to state.
        // With --count it returns true without touching the output, otherwise it passes on what
        // Card returns.
        auto write = [](void* data, uint32, char* text) {
            Hits* hits = static_cast<Hits*>(data);
            return hits->onlyCount || hits->output->Card(text);
        };
        ZeigeWildSrchAll(list.Get(), match.cardPattern.c_str(), match.lower, write, &state);
        hits = list->treffer;
    } else {
        std::vector<uint8> matched;
        hits = MatchList(list.Get(), match, &matched);
        if (!onlyCount)
            output.Cards(list.Get(), &matched);
    }
    if (onlyCount)
        printf("%lu\n", static_cast<unsigned long>(hits));
    else
        output.Finish();
    CliTell("%lu of %lu cards match", static_cast<unsigned long>(hits),
            static_cast<unsigned long>(list->anzahl));
    // As grep: nothing found is status 1.
    return FinishOutput(hits > 0 ? 0 : 1);
}

int FieldCommand(int argc, char** argv)
{
    CliArguments args({}, CliRules{4, true});
    if (!args.Parse(argc, argv))
        return ArgumentProblem("field", args, kFieldUsage);
    uint32 card = 0;
    uint32 id = 0;
    const char* name = args.Word(2);
    // The order of the tests matters: the word count comes first, so the card and the name are
    // examined only when all three words are there. A NAME of digits is converted here, while a
    // caption has to wait for the loaded list.
    if (args.CountWords() != 3 || !ParseCardNumber(args.Word(1), &card) ||
        (AllDigits(name) && !ParseCardNumber(name, &id)) || name[0] == '\0')
        return Usage(kFieldUsage);
    LoadedList list(args.Word(0));
    if (!list.Loaded())
        return list.CannotLoad();
    // Digits always mean a field number, so a field whose caption is "2024" cannot be reached by
    // that caption, only by its number.
    if (!AllDigits(name)) {
        std::string problem;
        // A negative result means not found, with the reason in problem. It must be caught before
        // the cast below, which would turn -1 into 4294967295.
        int32 found = FindFieldByName(list.Captions(), name, &problem);
        if (found < 0)
            return CommandFails("field", 2, "%s", problem.c_str());
        id = uint32(found);
    }
    // Cards count from 0: in a list of 5 the last is 4, and an empty list refuses every number.
    if (card >= list->anzahl) {
        fprintf(stderr, "dravo-cli: card %lu is not in '%s' (%lu cards)\n",
                static_cast<unsigned long>(card), args.Word(0),
                static_cast<unsigned long>(list->anzahl));
        return 1;
    }
    printf("%s\n", GetFieldFromIndex(list.Get(), card, id));
    return FinishOutput(0);
}

int DedupeCommand(int argc, char** argv)
{
    CliArguments args({{"--out", kCliValueOnce}, {"--split-long", kCliFlag}}, CliRules{4, true});
    if (!args.Parse(argc, argv))
        return ArgumentProblem("dedupe", args, kDedupeUsage);
    if (args.CountWords() != 1)
        return Usage(kDedupeUsage);
    const char* file = args.Word(0);
    // A list read from a stream goes back to standard output.
    const char* out = args.Value("--out", IsStreamPath(file) ? "-" : file);
    LoadedList list(file);
    if (!list.Loaded())
        return list.CannotLoad();
    // Leaves before SaveListTo, so an empty list never replaces the output file.
    if (list->anzahl == 0) {
        fprintf(stderr, "dravo-cli: '%s' holds no cards; nothing saved\n", file);
        return 1;
    }
    // Its pieces would be saved as cards, and equal pieces deleted as
    // duplicates: the long card would not come back.
    if (list->firstLongCard != 0 && !args.Has("--split-long")) {
        fprintf(stderr,
                "dravo-cli: card %lu of '%s' is longer than %d bytes and was read as pieces; "
                "nothing saved (--split-long saves the pieces as cards)\n",
                static_cast<unsigned long>(list->firstLongCard), file,
                static_cast<int>(kMaxCardScan));
        return 1;
    }
    // Taken first because ListChkDupl shrinks the list itself: 10 cards before and 7 after give 3
    // deleted.
    const unsigned long before = list->anzahl;
    // On failure the command ends before the save, so a half-checked list is not written.
    if (!ListChkDupl(list.Get())) {
        fprintf(stderr,
                "dravo-cli: not enough memory to find the duplicates in '%s'; nothing saved\n",
                file);
        return 1;
    }
    const unsigned long deleted = before - list->anzahl;
    // Runs even when nothing was deleted, so --out gets its file for a list without duplicates
    // too.
    if (!SaveListTo(list.Get(), out, "dedupe"))
        return 1;
    // The count goes with the diagnostics when the list itself is the output.
    if (strcmp(out, "-") == 0)
        fprintf(stderr, "%lu deleted\n", deleted);
    else
        printf("%lu deleted\n", deleted);
    return FinishOutput(0);
}

} // namespace

// Registration happens before main starts. main compares the first word exactly with these names,
// and a name that is already registered is refused.
DRAVO_CLI_COMMAND("info", kInfoUsage, InfoCommand);
DRAVO_CLI_COMMAND("cards", kCardsUsage, CardsCommand);
DRAVO_CLI_COMMAND("search", kSearchUsage, SearchCommand);
// A shorter form than kFieldUsage, without the note on CARD and NAME, which would lengthen the
// help list.
DRAVO_CLI_COMMAND("field", "field FILE CARD NAME", FieldCommand);
DRAVO_CLI_COMMAND("dedupe", kDedupeUsage, DedupeCommand);
