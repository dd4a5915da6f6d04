#include "cli/CardOutput.h"

#include <algorithm>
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
    for (int32 field : fFields)
        fLastField = std::max(fLastField, size_t(field));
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
        OutWrite(text, strlen(text));
        OutChar('\n');
        return true;
    }
    // the card split once, up to the last field wanted
    fSplit.clear();
    const char* start = text;
    while (fSplit.size() <= fLastField) {
        const char* end = strchr(start, 0x02);
        if (end == nullptr)
            break;
        fSplit.push_back(Cell{start, size_t(end - start)});
        start = end + 1;
    }
    fCells.clear();
    for (int32 field : fFields)
        fCells.push_back(size_t(field) < fSplit.size() ? fSplit[size_t(field)] : Cell{"", 0});
    if (fFormat != kFormatRaw)
        return fWriter->Row(fCells);
    for (const Cell& cell : fCells) {
        OutWrite(cell.bytes, cell.length);
        OutChar('\x02');
    }
    OutChar('\n');
    return true;
}

bool CardOutput::Finish()
{
    const bool written = fWriter == nullptr || fWriter->Finish();
    return OutFlush() && written;
}
