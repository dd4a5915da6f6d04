#include "cli/CardOutput.h"

#include <cstdio>
#include <cstring>

#include "cli/ListFiles.h"
#include "store/FieldNames.h"

std::vector<CliOption> CardOutputOptions()
{
    return {{"--fields", kCliValueOnce}, {"--format", kCliValueOnce}, {"--no-header", kCliFlag}};
}

int CardOutput::Set(const char* command, const CliArguments& args, LoadedList& list)
{
    const char* format = args.Value("--format", "raw");
    if (!ParseFormat(format, &fFormat))
        return CommandFails(command, 2, "no format is named '%s' (raw, tsv, csv, json, table)",
                            format);
    const std::vector<std::string>& captions = list.Captions();
    if (const char* names = args.Value("--fields")) {
        std::string problem;
        std::vector<int32> fields;
        if (!FindFieldsByNames(captions, names, &fields, &problem))
            return CommandFails(command, 2, "%s",
                                problem.empty() ? "--fields names no field" : problem.c_str());
        fFields.assign(fields.begin(), fields.end());
        fAllFields = false;
    } else {
        for (size_t i = 0; i < captions.size(); i++)
            fFields.push_back(int32(i));
    }
    // Card lists can be long: written in large blocks.
    static char buffer[1 << 16];
    setvbuf(stdout, buffer, _IOFBF, sizeof(buffer));
    if (fFormat != kFormatRaw) {
        std::vector<std::string> names;
        for (int32 field : fFields)
            names.push_back(captions[size_t(field)]);
        fWriter = std::make_unique<RowWriter>(fFormat, std::move(names), !args.Has("--no-header"));
    }
    return 0;
}

bool CardOutput::Card(const char* text)
{
    if (fFormat == kFormatRaw && fAllFields) {
        size_t length = strlen(text);
        return fwrite_unlocked(text, 1, length, stdout) == length && putchar_unlocked('\n') != EOF;
    }
    fCells.clear();
    for (int32 field : fFields) {
        Cell cell;
        CardField(text, field, &cell.bytes, &cell.length);
        fCells.push_back(cell);
    }
    if (fFormat != kFormatRaw)
        return fWriter->Row(fCells);
    for (const Cell& cell : fCells) {
        fwrite_unlocked(cell.bytes, 1, cell.length, stdout);
        putchar_unlocked('\x02');
    }
    return putchar_unlocked('\n') != EOF;
}

bool CardOutput::Finish()
{
    return fWriter == nullptr || fWriter->Finish();
}
