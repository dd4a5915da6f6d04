// dravo-cli sort and count: a list ordered by fields, the values of fields
// counted.

#include <clocale>
#include <cstdio>
#include <cstring>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/Formats.h"
#include "cli/ListFiles.h"
#include "store/FieldNames.h"
#include "store/FileToRam.h"
#include "store/ListSort.h"

namespace {

// Used both for a bad call, through ArgumentProblem, and for the command's entry at the end, so
// the two texts cannot drift apart.
const char kSortUsage[] =
    "sort FILE --by NAME[,NAME...] [--numeric] [--reverse] [--locale] [--out OUT]";
const char kCountUsage[] =
    "count FILE --by NAME[,NAME...] [--format raw|tsv|csv|json|table] [--no-header]";

// Loads the list, sorts it in memory and saves it, by default over the file it came from. The
// checks between loading and saving return early, so a refused sort leaves the file as it was.
int SortCommand(int argc, char** argv)
{
    CliArguments args({{"--by", kCliValueOnce},
                       {"--numeric", kCliFlag},
                       {"--reverse", kCliFlag},
                       {"--locale", kCliFlag},
                       {"--out", kCliValueOnce}},
                      CliRules{1, true});
    if (!args.Parse(argc, argv))
        return ArgumentProblem("sort", args, kSortUsage);
    const char* file = args.Word(0);
    // The parser found no problem here, so ArgumentProblem prints only the usage line.
    if (file == nullptr || !args.Has("--by"))
        return ArgumentProblem("sort", args, kSortUsage);
    // Both choose the one sort_order handed to SortList. Without this test --locale would silently
    // win, as it is looked at last.
    if (args.Has("--numeric") && args.Has("--locale"))
        return CommandFails("sort", 2, "--numeric and --locale exclude each other");
    // A list read from a stream goes back to standard output.
    const char* out = args.Value("--out", IsStreamPath(file) ? "-" : file);
    LoadedList list(file);
    if (!list.Loaded())
        return list.CannotLoad();
    std::vector<int32> fields;
    if (!FieldsOfList("sort", list, args.Value("--by"), &fields))
        return 2;
    // An empty list is refused before SortList, so SaveListTo is never asked to write a list
    // without cards over a file.
    if (list->anzahl == 0)
        return CommandFails("sort", 1, "'%s' holds no cards; nothing saved", file);
    // Zero means that no card was too long. Otherwise the pieces of one card are cards of their
    // own in the list, and sorting could move them apart for good.
    if (list->firstLongCard != 0)
        return CommandFails("sort", 1,
                            "card %lu of '%s' is longer than %d bytes and was read as pieces, "
                            "which a sort would part; nothing saved",
                            static_cast<unsigned long>(list->firstLongCard), file,
                            int(kMaxCardScan));
    sort_order order = kSortBytes;
    if (args.Has("--numeric"))
        order = kSortNumeric;
    if (args.Has("--locale")) {
        // A C program starts in the "C" locale. The empty name takes the collation from the user's
        // environment, and LC_COLLATE alone leaves number formats unchanged.
        setlocale(LC_COLLATE, "");
        order = kSortLocale;
    }
    if (!SortList(list.Get(), fields, order, args.Has("--reverse")))
        return CommandFails("sort", 1, "not enough memory to sort '%s'; nothing saved", file);
    if (!SaveListTo(list.Get(), out, "sort"))
        return 1;
    CliTell("sorted %lu cards", static_cast<unsigned long>(list->anzahl));
    return FinishOutput(0);
}

// Counts how often each combination of values occurs in the named fields. The raw format is
// written directly, the others pass through a RowWriter with one column per field and a last one
// for the count.
int CountCommand(int argc, char** argv)
{
    CliArguments args(
        {{"--by", kCliValueOnce}, {"--format", kCliValueOnce}, {"--no-header", kCliFlag}},
        CliRules{1, true});
    if (!args.Parse(argc, argv))
        return ArgumentProblem("count", args, kCountUsage);
    const char* file = args.Word(0);
    if (file == nullptr || !args.Has("--by"))
        return ArgumentProblem("count", args, kCountUsage);
    cli_format format = kFormatRaw;
    if (!ParseFormat(args.Value("--format", "raw"), &format))
        return CommandFails("count", 2, "no format is named '%s' (raw, tsv, csv, json, table)",
                            args.Value("--format"));
    LoadedList list(file);
    if (!list.Loaded())
        return list.CannotLoad();
    std::vector<int32> fields;
    if (!FieldsOfList("count", list, args.Value("--by"), &fields))
        return 2;
    const std::vector<FieldValueCount> counts = CountFieldValues(list.Get(), fields);
    if (format == kFormatRaw) {
        for (const FieldValueCount& entry : counts) {
            // A combined value holds its fields with 0x02 between them. As tabs they line up with
            // the tab before the count: "a", 0x02, "b" counted 3 times gives a, b and 3 in three
            // columns.
            for (char c : entry.value)
                OutChar(c == '\x02' ? '\t' : c);
            const std::string number = "\t" + std::to_string(entry.count) + "\n";
            OutWrite(number.data(), number.size());
        }
        return FinishOutput(0);
    }
    std::vector<std::string> names;
    for (int32 field : fields)
        names.push_back(list.Captions()[size_t(field)]);
    names.push_back("count");
    RowWriter writer(format, names, !args.Has("--no-header"));
    // Columns count from 0, so with two fields the names sit at 0 and 1 and the count at 2, which
    // is fields.size().
    writer.SetNumberColumn(fields.size());
    std::vector<Cell> cells;
    for (const FieldValueCount& entry : counts) {
        cells.clear();
        size_t start = 0;
        for (size_t k = 0; k < fields.size(); k++) {
            // The last field takes the rest of the value. For "a", 0x02, "b" the first cell ends
            // at 1 and the second runs from 2 to 3. When the separators run out, start stays at
            // the end and the remaining cells are empty.
            size_t end =
                k + 1 < fields.size() ? entry.value.find('\x02', start) : std::string::npos;
            if (end == std::string::npos)
                end = entry.value.size();
            cells.push_back(Cell{entry.value.data() + start, end - start});
            start = end + 1 <= entry.value.size() ? end + 1 : entry.value.size();
        }
        // The cells hold pointers into entry.value and this string, so both have to live until Row
        // has been called.
        std::string number = std::to_string(entry.count);
        cells.push_back(Cell{number.data(), number.size()});
        writer.Row(cells);
    }
    writer.Finish();
    return FinishOutput(0);
}

} // namespace

DRAVO_CLI_COMMAND("sort", kSortUsage, SortCommand);
DRAVO_CLI_COMMAND("count", kCountUsage, CountCommand);
