// The quoted CSV reader: the first input byte picks the separator and
// whether a header is read, the rest is the file. Every card must fit a
// card and end with its separator, and writing the cards out and reading
// them back must give the same cards.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/FuzzFolder.h"
#include "import/Csv.h"
#include "platform/support/Diagnostics.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"

namespace {

std::string gIn, gOut;

void Prepare()
{
    const std::string made = fuzz::MakeFolder("csv_fuzz");
    gIn = made + "/input.csv";
    gOut = made + "/output.csv";
    SetDiagnosticsStream(nullptr);
}

std::vector<std::string> Cards(ListHead* list)
{
    std::vector<std::string> cards;
    for (Knot* k = list->first; k != nullptr; k = k->next)
        cards.emplace_back(k->card->text);
    return cards;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (gIn.empty())
        Prepare();
    if (size < 1)
        return 0;
    const char separators[] = {',', ';', '\t', '|'};
    CsvOptions options;
    options.delimiter = separators[bytes[0] & 3];
    options.header = (bytes[0] & 4) != 0;
    FILE* file = fopen(gIn.c_str(), "wb");
    if (file == nullptr || (size > 1 && fwrite(bytes + 1, 1, size - 1, file) != size - 1))
        abort();
    fclose(file);

    ListHead* list = ListCreate();
    CsvResult result;
    if (!ReadCsv(gIn.c_str(), options, list, &result))
        abort();
    for (const std::string& card : Cards(list)) {
        if (card.size() > size_t(kMaxCardScan) || card.empty() || card.back() != '\x02' ||
            card.find('\x01') != std::string::npos)
            abort();
    }
    if (result.records != list->anzahl)
        abort();

    // out and in again: the same cards (records cut to a card stay cut)
    FILE* out = fopen(gOut.c_str(), "wb");
    if (out == nullptr || !WriteCsv(list, nullptr, options.delimiter, out))
        abort();
    fclose(out);
    ListHead* again = ListCreate();
    CsvOptions back = options;
    back.header = true;
    back.encoding = nullptr;
    CsvResult second;
    if (!ReadCsv(gOut.c_str(), back, again, &second) || Cards(again) != Cards(list))
        abort();
    ListDelAll(again);
    ListDelAll(list);
    return 0;
}
