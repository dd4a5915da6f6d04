// The CSV writer: the first input byte picks the separator, the rest are
// cards, each ended by a 0 byte, with 0x02 between fields as in a list.
// Writing them out and reading the file back must give every card back,
// field by field, in the form the reader's contract gives.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzFolder.h"
#include "import/Csv.h"
#include "platform/support/Diagnostics.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"

namespace {

std::string gOut;

// The card as read back: every field ends with 0x02, text after the last
// separator is one more field, a card without a field is one empty field,
// and the reader's blanks stand for bytes 0x01 (0x00 and 0x02 cannot be in
// a field).
std::string ReadBack(std::string card)
{
    if (card.empty() || card.back() != '\x02')
        card += '\x02';
    for (char& c : card) {
        if (c == '\x01')
            c = ' ';
    }
    return card;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (gOut.empty()) {
        gOut = fuzz::MakeFolder("csv_writer_fuzz") + "/out.csv";
        SetDiagnosticsStream(nullptr);
    }
    if (size < 1)
        return 0;
    const char separators[] = {',', ';', '\t', '|'};
    const char delimiter = separators[bytes[0] & 3];

    std::vector<std::string> cards;
    std::string card;
    for (size_t i = 1; i < size; i++) {
        if (bytes[i] == 0) {
            cards.push_back(card);
            card.clear();
        } else if (card.size() < 2000) { // well inside a card
            card += char(bytes[i]);
        }
    }
    if (!card.empty())
        cards.push_back(card);

    ListHead* list = ListCreate();
    for (const std::string& text : cards) {
        if (!ListInputC(list, text.c_str()))
            abort();
    }
    FILE* out = fopen(gOut.c_str(), "wb");
    if (out == nullptr || !WriteCsv(list, nullptr, delimiter, out))
        abort();
    fclose(out);

    ListHead* again = ListCreate();
    CsvOptions options;
    options.delimiter = delimiter;
    CsvResult result;
    if (!ReadCsv(gOut.c_str(), options, again, &result) || result.records != cards.size())
        abort();
    size_t i = 0;
    for (Knot* k = again->first; k != nullptr; k = k->next, i++) {
        if (ReadBack(cards[i]) != k->card->text)
            abort();
    }
    ListDelAll(again);
    ListDelAll(list);
    return 0;
}
