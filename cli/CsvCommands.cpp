// dravo-cli import-csv and export-csv: quoted CSV in and out, through the
// same code as the importer page.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ListFiles.h"
#include "import/Csv.h"
#include "platform/support/StringUtil.h"
#include "store/CardEdit.h"
#include "store/DataFile.h"
#include "store/FieldNames.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/SafeFile.h"

namespace {

// Points into path, so it lives as long as path does; a path without a slash is its own leaf.
const char* LeafOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

int ImportCsvUsage()
{
    fprintf(stderr, "usage: dravo-cli import-csv IN OUT [--delimiter C] [--encoding NAME] "
                    "[--no-header]\n"
                    "  C: one character, or TAB; IN and OUT may be - (standard input, output)\n");
    return 2;
}

int ExportCsvUsage()
{
    fprintf(stderr, "usage: dravo-cli export-csv FILE [--out OUT] [--delimiter C] "
                    "[--fields NAME,...] [--tagged]\n");
    return 2;
}

// The separator an option names: one byte, or "TAB"/"\t".
bool DelimiterOf(const char* text, char* delimiter)
{
    // The last form is a backslash and a "t", as the two characters arrive when the shell does not
    // turn them into a tab.
    if (strcmp(text, "TAB") == 0 || strcmp(text, "tab") == 0 || strcmp(text, "\\t") == 0) {
        *delimiter = '\t';
        return true;
    }
    // Quotes and line ends already have a meaning in CSV and cannot separate fields too. The
    // length is counted in bytes, so a character that takes two in UTF-8 is refused, as is an
    // empty text. On refusal the caller's delimiter keeps its value.
    if (strlen(text) != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n')
        return false;
    *delimiter = text[0];
    return true;
}

// Standard output is buffered, so a full disk may show only at this flush; ferror also catches a
// write that failed earlier. Either turns a status of 0 into 1, so both commands return through
// here once they have written their result.
int Finish(int status)
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "dravo-cli: cannot write the result\n");
        return 1;
    }
    return status;
}

// Reports a problem of the parser in the command's words; the exit status.
int ArgumentProblem(const char* command, const CliArguments& args, int (*usage)())
{
    // A missing value gets its own line and no usage text. An unknown option gets both, while a
    // repeated option or a word too many gets the usage alone.
    if (args.Problem() == kCliMissingValue) {
        fprintf(stderr, "dravo-cli %s: %s needs a value\n", command, args.ProblemWord());
        return 2;
    }
    if (args.Problem() == kCliUnknownOption)
        fprintf(stderr, "dravo-cli %s: unknown option %s\n", command, args.ProblemWord());
    return usage();
}

// Checks all options before touching a file, then lets WriteCsvAsDataFile do the whole import into
// dataPath, which is OUT itself or a file in a temporary folder that is copied to standard output
// afterwards.
int ImportCsvCommand(int argc, char** argv)
{
    CliArguments args(
        {{"--delimiter", kCliValue}, {"--encoding", kCliValue}, {"--no-header", kCliFlag}},
        CliRules{2});
    if (!args.Parse(argc, argv))
        return ArgumentProblem("import-csv", args, ImportCsvUsage);
    const char* in = args.Word(0);
    const char* out = args.Word(1);
    if (in == nullptr || out == nullptr)
        return ImportCsvUsage();
    CsvOptions options;
    options.header = !args.Has("--no-header");
    options.encoding = args.Value("--encoding");
    const char* delimiter = args.Value("--delimiter");
    if (delimiter != nullptr && !DelimiterOf(delimiter, &options.delimiter)) {
        fprintf(stderr, "dravo-cli import-csv: '%s' is no delimiter\n", delimiter);
        return 2;
    }

    const InputFile input(in, false);
    if (!input.Ready()) {
        fprintf(stderr, "dravo-cli import-csv: %s: %s\n", in, input.Problem().c_str());
        return 1;
    }
    // Bound for standard output, the data file is made in a folder of its
    // own first: the same save, captions and all, then copied out.
    const bool toStream = strcmp(out, "-") == 0;
    StreamFolder folder;
    if (toStream && !folder.Make()) {
        fprintf(stderr, "dravo-cli import-csv: no temporary folder: %s\n", strerror(errno));
        return 1;
    }
    // Kept in a named string because dataPath points into it. When OUT is a file, the folder was
    // never made and this path is not used.
    const std::string streamPath = folder.PathFor(IsStreamPath(in) ? "stdin" : LeafOf(in));
    const char* dataPath = toStream ? streamPath.c_str() : out;
    CsvImport result;
    // Failure comes in two ways: false ends the command here, while true may still carry
    // kCsvNotSaved, which is handled below once the cut records have been reported.
    if (!WriteCsvAsDataFile(input.Path(), dataPath, options, &result)) {
        fprintf(stderr, "dravo-cli import-csv: %s: %s\n", in, result.read.problem);
        return 1;
    }
    int status = 0;
    // Cut records are only a warning; the status stays 0.
    if (result.read.cutRecords > 0)
        fprintf(stderr, "dravo-cli import-csv: %u records cut to %d bytes, the first at line %u\n",
                unsigned(result.read.cutRecords), int(kMaxCardScan),
                unsigned(result.read.firstCutLine));
    if (result.status == kCsvNotSaved) {
        fprintf(stderr, "dravo-cli import-csv: %s\n", result.read.problem);
        status = 1;
    } else if (toStream) {
        // Standard output carries the data file here, so the counts go through CliTell; a printf
        // as in the other branch would mix them into the file's bytes.
        if (!StreamDataFile(dataPath)) {
            fprintf(stderr, "dravo-cli import-csv: cannot write to standard output\n");
            status = 1;
        }
        CliTell("cards: %u fields: %d", unsigned(result.cards), int(result.fields));
    } else {
        printf("cards: %u fields: %d\n", unsigned(result.cards), int(result.fields));
        // The cards are saved at this point, so missing captions are told but do not fail the
        // command. A CSV that gave no names has none to miss.
        if (!result.read.names.empty() && !result.layoutWritten)
            fprintf(stderr, "dravo-cli import-csv: the captions of %s were not written\n", out);
    }
    return Finish(status);
}

// Reads the data file into a list, narrows it to the tagged cards and then to the chosen fields,
// and hands what is left to WriteCsv. The captions come from a file named by layout, so narrowing
// the fields must replace both list and layout. Once the list exists, each return passes it to
// EndWithProcess.
int ExportCsvCommand(int argc, char** argv)
{
    CliArguments args({{"--out", kCliValue},
                       {"--delimiter", kCliValue},
                       {"--fields", kCliValueOnce},
                       {"--tagged", kCliFlag}},
                      CliRules{1});
    if (!args.Parse(argc, argv))
        return ArgumentProblem("export-csv", args, ExportCsvUsage);
    const char* file = args.Word(0);
    const char* out = args.Value("--out");
    char delimiter = ',';
    const char* given = args.Value("--delimiter");
    if (given != nullptr && !DelimiterOf(given, &delimiter)) {
        fprintf(stderr, "dravo-cli export-csv: '%s' is no delimiter\n", given);
        return 2;
    }
    // An empty --out is a usage error, not another way to ask for standard output; that is a
    // missing --out or "-".
    if (file == nullptr || (out != nullptr && out[0] == '\0'))
        return ExportCsvUsage();

    const InputFile input(file, true);
    ListHead* list = ListCreate();
    if (list == nullptr)
        return 1;
    // Ready is asked first, so an input that could not be prepared is never opened. Only the
    // answer 1 means the list was read.
    if (!input.Ready() || OpenFileInList(list, input.Path(), 0) != 1) {
        fprintf(stderr, "dravo-cli export-csv: cannot read %s\n", file);
        EndWithProcess(list);
        return 1;
    }
    if (args.Has("--tagged")) {
        // the list only goes to the writer: the untagged cards leave it
        std::vector<bool> untagged;
        // One mark per card in list order, true for a card that goes: tags 1, 0, 1 give false,
        // true, false, and two cards stay.
        for (Knot* node = list->first; node != nullptr; node = node->next)
            untagged.push_back(node->tag == 0);
        RemoveCards(list, untagged);
    }
    // The fields chosen: a list of those fields alone, beside a data file
    // without cards that carries their captions, for the one CSV writer.
    const char* layout = input.Path();
    // The folder and chosenPath are declared outside the block below because layout points into
    // chosenPath until WriteCsv has run.
    StreamFolder folder;
    std::string chosenPath;
    if (const char* names = args.Value("--fields")) {
        std::vector<std::string> captions = ReadFieldCaptions(input.Path(), list->AnzCells);
        std::vector<int32> fields;
        std::string problem;
        if (!FindFieldsByNames(captions, names, &fields, &problem)) {
            EndWithProcess(list);
            return CommandFails("export-csv", 2, "%s", problem.c_str());
        }
        ListHead* chosen = ListCreate();
        std::vector<std::string> chosenCaptions;
        // Captions and cells are both gathered by walking fields in the same order, which keeps
        // each caption above its own column.
        for (int32 field : fields)
            chosenCaptions.push_back(captions[size_t(field)]);
        ListFileProblem saved;
        // The order matters: the path can only be formed once the folder is made, and the captions
        // are written to a data file that must exist by then. That is why chosenPath is assigned
        // in the middle of the condition.
        if (!folder.Make() || chosen == nullptr ||
            !SaveEmptyDataFile((chosenPath = folder.PathFor("fields")).c_str(), &saved, nullptr,
                               nullptr) ||
            !WriteCaptionLayout(chosenPath.c_str(), chosenCaptions)) {
            EndWithProcess(list);
            EndWithProcess(chosen);
            return CommandFails("export-csv", 1, "no room for the chosen fields");
        }
        std::string text;
        for (Knot* node = list->first; node != nullptr; node = node->next) {
            text.clear();
            // Every field is closed by 0x02, the last one too, as in a stored card: fields 2 and 0
            // of "7", "oak table", "Oslo" give "Oslo", 0x02, "7", 0x02.
            for (int32 field : fields) {
                const char* start;
                size_t length;
                CardField(node->card->text, field, &start, &length);
                text.append(start, length);
                text += '\x02';
            }
            if (!ListInputC(chosen, text.c_str())) {
                EndWithProcess(list);
                EndWithProcess(chosen);
                return CommandFails("export-csv", 1, "not enough memory");
            }
        }
        // All cards are copied by now, so the full list is let go and the chosen one takes its
        // place for both ways of writing below.
        EndWithProcess(list);
        list = chosen;
        layout = chosenPath.c_str();
    }
    int status = 0;
    if (out == nullptr || strcmp(out, "-") == 0) {
        if (!WriteCsv(list, layout, delimiter, stdout))
            status = 1;
        EndWithProcess(list);
        return Finish(status);
    }
    // into memory first: the file is then written safely, whole or not at all
    char* bytes = nullptr;
    size_t length = 0;
    // bytes and length are only settled once the stream is flushed or closed, so fclose must come
    // before the writer reads them. It can also fail for want of memory, which counts as a failed
    // export.
    FILE* memory = open_memstream(&bytes, &length);
    bool ok = memory != nullptr && WriteCsv(list, layout, delimiter, memory);
    if (memory != nullptr && fclose(memory) != 0)
        ok = false;
    EndWithProcess(list);
    // A CSV file is text: what a data file at that name carried (its type,
    // its cell layout) does not belong to it.
    safe_write_options options;
    options.attributes = B_SAFE_FRESH_ATTRIBUTES;
    options.type = "text/csv";
    // Asked before the writer opens the file, since the message below must tell what was there
    // beforehand.
    const bool existed = FileIdentityOf(out).exists;
    SafeFileWriter writer;
    // The chain stops at the first failure: if the CSV could not be made in memory, the writer is
    // never opened and the file at out is not touched.
    if (!ok || !writer.Open(out, options) || !writer.Write(bytes, length) || !writer.Commit()) {
        // Commit can fail after the new file has taken the old one's place, so Replaced is asked
        // before existed; otherwise the message would call the old file unchanged.
        const char* state = writer.Replaced() ? "the new file is in place, but may not last a crash"
                            : existed         ? "the old file is unchanged"
                                              : "no file was made";
        fprintf(stderr, "dravo-cli export-csv: cannot write %s%s%s (%s)\n", out, ok ? ": " : "",
                ok ? writer.Error() : "", state);
        status = 1;
    }
    // The memory stream allocates this buffer with malloc and leaves it to the caller; it is still
    // null if the stream could not be opened, which free accepts.
    free(bytes);
    return Finish(status);
}

} // namespace

// Registration happens while static objects are set up, before main runs. The macro builds its
// variable's name from the line number, so two registrations cannot share a line.
DRAVO_CLI_COMMAND("import-csv", "import-csv IN OUT [--delimiter C] [--encoding NAME] [--no-header]",
                  ImportCsvCommand);
DRAVO_CLI_COMMAND("export-csv",
                  "export-csv FILE [--out OUT] [--delimiter C] [--fields NAME,...] [--tagged]",
                  ExportCsvCommand);
