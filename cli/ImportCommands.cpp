// dravo-cli import-text and import-dbase: the importer's engine on files.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ListFiles.h"
#include "import/ImportDefs.h"
#include "import/ImportEngine.h"
#include "import/xBase.h"
#include "platform/support/StringUtil.h"
#include "store/DataFile.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/TextToData.h"

namespace {

// Returns a pointer into path, not a copy, so the result lives as long as path does. "a/b.txt"
// gives "b.txt", a path without a slash comes back whole, and one that ends in a slash gives an
// empty name.
const char* LeafOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Answers 2, the status for a bad command line. Work that fails after the arguments were accepted
// answers 1.
int ImportTextUsage()
{
    fprintf(stderr, "usage: dravo-cli import-text IN OUT --card-end B --field-end B --filter B "
                    "[--preview]\n"
                    "  B: a character, a name (LF, CR, TAB, ...) or a hex form (x0A)\n");
    return 2;
}

// A result that cannot be written is a failed command.
int Finish(int status)
{
    // ferror also catches a write that failed earlier, when the last flush has nothing left to
    // report. A failure here replaces even a status of 0 with 1.
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "dravo-cli: cannot write the result\n");
        return 1;
    }
    return status;
}

int ImportDBaseUsage()
{
    fprintf(stderr, "usage: dravo-cli import-dbase IN OUT [--info]\n");
    return 2;
}

// Turns a delimited text into a data file by one of two routes: WriteTextAsDataFile goes directly
// to a named OUT, and a list in memory serves standard output and the texts the direct route hands
// back. With --preview it prints a sample and writes no file.
int ImportTextCommand(int argc, char** argv)
{
    // The order matters: the parser, the loop that fetches the values and the three conversions
    // below share these indexes, 0 for the card end, 1 for the field end and 2 for the filter.
    const char* const options[3] = {"--card-end", "--field-end", "--filter"};
    CliArguments args({{options[0], kCliValue},
                       {options[1], kCliValue},
                       {options[2], kCliValue},
                       {"--preview", kCliFlag}},
                      CliRules{2});
    if (!args.Parse(argc, argv)) {
        // A missing value gets its own short message without the usage text, while an unknown
        // option gets both.
        if (args.Problem() == kCliMissingValue) {
            fprintf(stderr, "dravo-cli import-text: %s needs a byte\n", args.ProblemWord());
            return 2;
        }
        if (args.Problem() == kCliUnknownOption)
            fprintf(stderr, "dravo-cli import-text: unknown option %s\n", args.ProblemWord());
        return ImportTextUsage();
    }
    const char* in = args.Word(0);
    const char* out = args.Word(1);
    const bool preview = args.Has("--preview");
    // OUT may be left out with --preview, so out can be null until the preview branch has
    // returned. The strcmp on it further down relies on that.
    if (in == nullptr || (out == nullptr && !preview))
        return ImportTextUsage();
    const char* bytes[3];
    // The three bytes are required for a preview as well, since ImportPreviewText takes them too.
    for (int k = 0; k < 3; k++) {
        bytes[k] = args.Value(options[k]);
        if (bytes[k] == nullptr) {
            fprintf(stderr, "dravo-cli import-text: %s is missing\n", options[k]);
            return ImportTextUsage();
        }
    }
    const uint8 cardEnd = StrToUint8(bytes[0]);
    const uint8 fieldEnd = StrToUint8(bytes[1]);
    const uint8 filter = StrToUint8(bytes[2]);
    // The false says that a text does not begin with captions. Messages name the file by in,
    // because input.Path() may be a temporary copy of a stream.
    const InputFile input(in, false);
    if (!input.Ready()) {
        fprintf(stderr, "dravo-cli import-text: cannot read %s: %s\n", in, input.Problem().c_str());
        return 1;
    }

    if (preview) {
        // The file is checked before the preview is made, so an unreadable or too large one ends
        // with a message and status 1.
        switch (CheckPreviewFile(input.Path())) {
        case kPreviewUnreadable:
            fprintf(stderr, "dravo-cli import-text: cannot read %s\n", in);
            return 1;
        case kPreviewTooLarge:
            fprintf(stderr, "dravo-cli import-text: %s is too large (2 GB or more)\n", in);
            return 1;
        case kPreviewReadable:
            break;
        }
        // The size of this buffer is the limit of the preview, handed on through sizeof.
        char text[256];
        ImportPreviewText(input.Path(), kImportText, cardEnd, fieldEnd, filter, text, sizeof(text));
        printf("%s\n", text);
        return Finish(0);
    }

    const bool toStream = strcmp(out, "-") == 0;
    // The list is named after OUT, or after IN when the result goes to standard output. For
    // example, IN "/data/a.txt" with OUT "-" gives "a.txt", and IN "-" with OUT "-" gives "stdin".
    const char* name = toStream ? (IsStreamPath(in) ? "stdin" : LeafOf(in)) : LeafOf(out);
    // Checked before OUT is touched, so a name that is refused leaves the old file as it was.
    if (!IsPlainListName(name)) {
        fprintf(stderr, "dravo-cli import-text: '%s' cannot name a list\n", name);
        return 1;
    }
    ListFileProblem problem;
    if (!toStream) {
        // Straight from the text to the file where the list between would
        // change nothing.
        if (!KeepVersionBeforeReplace(out))
            return 1;
        TextToDataCounts counts;
        // Written and failed both end the command here. Only kTextToDataListsWay goes on, and the
        // same input is then read again through a list.
        switch (
            WriteTextAsDataFile(input.Path(), out, cardEnd, fieldEnd, filter, &counts, &problem)) {
        case kTextToDataWritten:
            printf("cards: %u fields: %d\n", unsigned(counts.cards), int(counts.fields));
            return Finish(0);
        case kTextToDataFailed:
            fprintf(stderr, "dravo-cli import-text: cannot write %s: %s\n", out, problem.text);
            return 1;
        case kTextToDataListsWay:
            break;
        }
    }
    // From here on each way out has to pass the list to EndWithProcess.
    ListHead* list = ListCreate();
    if (list == nullptr)
        return 1;
    if (!ImportDelimited(list, input.Path(), cardEnd, fieldEnd, filter, &problem)) {
        fprintf(stderr, "dravo-cli import-text: cannot read %s: %s\n", in, problem.text);
        EndWithProcess(list);
        return 1;
    }
    BoundedCopy(list->DFName, name, sizeof(list->DFName));
    int status = 0;
    // A text that yields no cards counts as a failure, and neither save below is reached.
    if (list->anzahl == 0) {
        fprintf(stderr, "dravo-cli import-text: %s gives no cards; %s not written\n", in, out);
        status = 1;
    } else if (toStream) {
        status = SaveListTo(list, out, "import-text") ? 0 : 1;
        // Standard output is taken by the data here, so the counts go to standard error, and only
        // with --verbose.
        CliTell("cards: %u fields: %d", unsigned(list->anzahl), int(list->AnzCells));
    } else if (!ListSave(list, out, &problem)) {
        fprintf(stderr, "dravo-cli import-text: cannot write %s: %s\n", out, problem.text);
        status = 1;
    } else {
        printf("cards: %u fields: %d\n", unsigned(list->anzahl), int(list->AnzCells));
    }
    // The list is finished with before Finish flushes, and the status it collected above can still
    // turn from 0 to 1 there.
    EndWithProcess(list);
    return Finish(status);
}

// Reads a dBase table into a data file, or with --info only reports on the table. ImportDBase
// needs a path to write to, so for standard output it writes into a temporary folder and
// StreamDataFile copies the file out from there.
int ImportDBaseCommand(int argc, char** argv)
{
    CliArguments args({{"--info", kCliFlag}}, CliRules{2});
    if (!args.Parse(argc, argv)) {
        if (args.Problem() == kCliUnknownOption)
            fprintf(stderr, "dravo-cli import-dbase: unknown option %s\n", args.ProblemWord());
        return ImportDBaseUsage();
    }
    const char* in = args.Word(0);
    const char* out = args.Word(1);
    const bool info = args.Has("--info");
    if (in == nullptr || (out == nullptr && !info))
        return ImportDBaseUsage();

    // A table is read whole: from a stream, into a file of its own first.
    const InputFile input(in, false);
    if (!input.Ready()) {
        fprintf(stderr, "dravo-cli import-dbase: %s: %s\n", in, input.Problem().c_str());
        return 1;
    }
    if (info) {
        // CheckDBF runs before InfoText and Problem are asked. The description and the verdict are
        // printed for an invalid table too, and its problem follows on standard error with status
        // 1.
        xBase table(input.Path());
        bool valid = table.CheckDBF();
        printf("%s\n%s\n", table.InfoText(), valid ? "valid" : "invalid");
        if (!valid)
            fprintf(stderr, "dravo-cli import-dbase: %s: %s\n", in, table.Problem());
        return Finish(valid ? 0 : 1);
    }

    const bool toStream = strcmp(out, "-") == 0;
    // Declared at function level because its destructor deletes the folder: the file in it has to
    // last until StreamDataFile has read it. Without "-" no folder is made and the destructor has
    // nothing to do.
    StreamFolder folder;
    if (toStream && !folder.Make()) {
        fprintf(stderr, "dravo-cli import-dbase: no temporary folder\n");
        return 1;
    }
    // Worked out in both cases but used only for standard output. PathFor falls back to "list"
    // when the leaf is no plain list name.
    const std::string streamPath = folder.PathFor(IsStreamPath(in) ? "stdin" : LeafOf(in));
    const char* dataPath = toStream ? streamPath.c_str() : out;
    DBaseImport result;
    // False ends the command at once. After true the list is there, even when result.status says
    // it was not saved, and it has to be ended below.
    if (!ImportDBase(input.Path(), dataPath, &result)) {
        fprintf(stderr, "dravo-cli import-dbase: %s: %s\n", in, result.problem);
        return 1;
    }
    int status = 0;
    ListHead* list = result.list;
    // The warning and the count of cut records are notes on standard error and leave the status at
    // 0.
    if (result.warning[0] != '\0')
        fprintf(stderr, "dravo-cli import-dbase: %s: %s\n", in, result.warning);
    if (result.cutRecords > 0)
        fprintf(stderr, "dravo-cli import-dbase: %u records cut to %d bytes\n",
                unsigned(result.cutRecords), int(kMaxCardScan));
    // Tested first, because without a saved file there is nothing to stream and no count to
    // announce.
    if (result.status == kDBaseNotSaved) {
        fprintf(stderr, "dravo-cli import-dbase: %s\n", result.problem);
        status = 1;
    } else if (toStream) {
        if (!StreamDataFile(dataPath)) {
            fprintf(stderr, "dravo-cli import-dbase: cannot write to standard output\n");
            status = 1;
        }
        CliTell("cards: %u fields: %d", unsigned(list->anzahl), int(list->AnzCells));
    } else {
        printf("cards: %u fields: %d\n", unsigned(list->anzahl), int(list->AnzCells));
        // The cards are in place, so a layout that was not written is only mentioned and the
        // command still succeeds.
        if (!result.layoutWritten)
            fprintf(stderr, "dravo-cli import-dbase: the layout of %s was not written\n", out);
    }
    EndWithProcess(list);
    return Finish(status);
}

} // namespace

// The options are spelled here, in ImportTextUsage and in the parser's table, so a new one has to
// be added in all three.
DRAVO_CLI_COMMAND("import-text",
                  "import-text IN OUT --card-end B --field-end B --filter B [--preview]",
                  ImportTextCommand);
DRAVO_CLI_COMMAND("import-dbase", "import-dbase IN OUT [--info]", ImportDBaseCommand);
