/*
 * Writes cards in the chosen format and fields. Set comes first and once, then Card or Cards, then
 * Finish. Raw output has no RowWriter, and a null fWriter is how Emit and Finish tell it apart;
 * the other formats pass their cells through the writer. Whole raw cards skip the splitting
 * altogether.
 */
#include "cli/CardOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cli/ListFiles.h"
#include "store/FieldNames.h"
#include "store/ListOps.h"
#include "store/ParallelWork.h"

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
        std::vector<int32> fields;
        if (!FieldsOfList(command, list, names, &fields))
            return 2;
        fFields.assign(fields.begin(), fields.end());
        fAllFields = false;
    } else {
        for (size_t i = 0; i < captions.size(); i++)
            fFields.push_back(int32(i));
    }
    // The highest field wanted bounds the splitting in Format: for fields 0 and 3 it is 3, so four
    // cells are split and the rest of the card is left unread.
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

// Runs on several threads at once, so it is const and takes its scratch vectors from the caller
// instead of using fSplit and fCells. The cells point into text and hold no bytes of their own.
// For a table only the cells are filled and out is not touched, so Card may pass null.
void CardOutput::Format(const char* text, std::vector<Cell>* split, std::vector<Cell>* cells,
                        std::string* out) const
{
    if (fFormat == kFormatRaw && fAllFields) {
        out->append(text);
        out->push_back('\n');
        return;
    }
    // the card split once, up to the last field wanted
    split->clear();
    const char* start = text;
    while (split->size() <= fLastField) {
        const char* end = strchr(start, 0x02);
        if (end == nullptr)
            break;
        split->push_back(Cell{start, size_t(end - start)});
        start = end + 1;
    }
    cells->clear();
    // A card with fewer fields gets empty cells, so every row has the same number of columns.
    for (int32 field : fFields)
        cells->push_back(size_t(field) < split->size() ? (*split)[size_t(field)] : Cell{"", 0});
    if (fFormat == kFormatTable)
        return; // the table is laid out at the end, from the cells
    if (fFormat != kFormatRaw) {
        fWriter->FormatRow(*cells, out);
        return;
    }
    for (const Cell& cell : *cells) {
        out->append(cell.bytes, cell.length);
        out->push_back('\x02');
    }
    out->push_back('\n');
}

bool CardOutput::Card(const char* text)
{
    if (fFormat == kFormatRaw && fAllFields) {
        OutWrite(text, strlen(text));
        OutChar('\n');
        return true;
    }
    if (fFormat == kFormatTable) {
        Format(text, &fSplit, &fCells, nullptr);
        return fWriter->Row(fCells);
    }
    fText.clear();
    Format(text, &fSplit, &fCells, &fText);
    Emit(fText);
    return true;
}

void CardOutput::Emit(const std::string& text)
{
    // A piece in which no card was picked comes here empty. Going on would count it as written,
    // and for json the skip of 1 would wrap the length below zero.
    if (text.empty())
        return;
    size_t skip = 0;
    if (fWriter != nullptr) {
        // AnyRow must be asked before Written, or the first json row would keep its comma. Written
        // is called once per text, even when the text holds a whole piece of rows.
        fWriter->Begin();
        // the first json row has no comma before it
        if (fFormat == kFormatJson && !fWriter->AnyRow())
            skip = 1;
        fWriter->Written(1);
    }
    OutWrite(text.data() + skip, text.size() - skip);
}

bool CardOutput::Cards(ListHead* list, const std::vector<uint8_t>* hits)
{
    const size_t count = list->anzahl;
    // A table stays on one thread because its rows go to the writer as cells, not as text. The
    // threads reach cards by number, so they need the index.
    const uint32 threads =
        fFormat != kFormatTable && list->index != nullptr ? WorkThreads(count, 32768) : 1;
    if (threads > 1) {
        WorkGroup group(threads);
        if (IndexListsChain(group, list)) {
            // Pieces formatted on all threads, written in their order.
            const size_t kPiece = 8192;
            // The batch bounds the text held in memory: with 4 threads it is 8192 * 4 * 4 = 131072
            // cards in 16 texts, whose buffers the next batch uses again.
            const size_t batch = kPiece * group.Threads() * 4;
            std::vector<std::string> texts((batch + kPiece - 1) / kPiece);
            for (size_t from = 0; from < count; from += batch) {
                const size_t to = std::min(count, from + batch);
                auto format = [&](size_t begin, size_t end) {
                    std::vector<Cell> split, cells;
                    // Each piece has its own slot, so the threads need no lock: in the batch from
                    // 131072, the piece that begins at 139264 fills slot 1.
                    std::string& out = texts[(begin - from) / kPiece];
                    out.clear();
                    for (size_t i = begin; i < end; i++) {
                        if (hits == nullptr || (*hits)[i])
                            Format(list->index[i]->card->text, &split, &cells, &out);
                    }
                };
                group.Run(from, to, kPiece, format);
                // The last batch may fill fewer slots. 20000 cards make 3 pieces, and the slots
                // after them still hold the text of the batch before.
                for (size_t p = 0; p < (to - from + kPiece - 1) / kPiece; p++)
                    Emit(texts[p]);
            }
            return OutFlush();
        }
    }
    size_t i = 0;
    for (Knot* node = list->first; node != nullptr; node = node->next, i++) {
        if ((hits == nullptr || (*hits)[i]) && !Card(node->card->text))
            return false;
    }
    return true;
}

bool CardOutput::Finish()
{
    const bool written = fWriter == nullptr || fWriter->Finish();
    // OutFlush stands first so that it runs even when the writer has failed.
    return OutFlush() && written;
}
