// Writes the inputs of the report benchmark, all from one fixed seed:
//   report_gendata DIR CARDS [wide]
// DIR/cards      the data file (each card 0x01, then its fields, each ended
//                by 0x02)
// DIR/cards.rec  the same cards as a rec file (fields ID0, ID1, ...)
// DIR/cards.txt  the same cards one per line, fields ended by 0x02
// DIR/report     a report writing one HTML table row per card
// DIR/row.tmpl   the same row as a recfmt template
// DIR/row.awk    the same row as an awk program
// The cards have four short fields (names, a street, a town, a number);
// "wide" makes twelve fields of other lengths instead: codes, names, a
// street, towns with letters beyond ASCII, mail addresses, dates, a note of
// up to 170 bytes, tags.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/GenData.h"

namespace {

gendata::XorShift gRandom(0x9E3779B9u);

uint32_t NextRandom()
{
    return gRandom.Next();
}

using gendata::kWordCount;
using gendata::kWords;

std::string Words(int count)
{
    std::string text;
    for (int i = 0; i < count; i++) {
        if (i > 0)
            text += ' ';
        text += kWords[NextRandom() % kWordCount];
    }
    return text;
}

bool WriteText(const std::string& path, const std::string& text)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && ok;
}

// The twelve fields of a wide card.
std::vector<std::string> WideFields()
{
    static const char* const kTowns[] = {
        "Z\xc3\xbcrich",    "Krak\xc3\xb3w", "Malm\xc3\xb6", "S\xc3\xa3o Paulo",
        "Reykjav\xc3\xadk", "Oslo",          "Lima"};
    char code[16];
    snprintf(code, sizeof(code), "K%06u", NextRandom() % 1000000);
    char date[16];
    snprintf(date, sizeof(date), "%02u.%02u.%04u", 1 + NextRandom() % 28, 1 + NextRandom() % 12,
             1950 + NextRandom() % 75);
    std::string note = Words(static_cast<int>(4 + NextRandom() % 26));
    if (note.size() > 170)
        note.resize(170);
    std::string first = Words(1);
    std::string last = Words(static_cast<int>(1 + NextRandom() % 2));
    std::string mail =
        first + "." + std::to_string(NextRandom() % 100) + "@" + Words(1) + ".example";
    return {code,
            first,
            last,
            std::to_string(NextRandom() % 300 + 1) + " " + Words(1) + " Road",
            std::to_string(NextRandom() % 90000 + 10000),
            kTowns[NextRandom() % (sizeof(kTowns) / sizeof(kTowns[0]))],
            "+" + std::to_string(NextRandom() % 90 + 10) + " " + std::to_string(NextRandom()),
            mail,
            date,
            note,
            std::to_string(NextRandom() % 100000) + "." + std::to_string(NextRandom() % 100),
            Words(static_cast<int>(1 + NextRandom() % 3))};
}

std::vector<std::string> ShortFields()
{
    return {Words(2), std::to_string(NextRandom() % 90000 + 10000) + " " + Words(1) + " Street",
            Words(1), std::to_string(NextRandom() % 1000000)};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 4 && strcmp(argv[3], "wide") == 0)) {
        fprintf(stderr, "usage: report_gendata DIR CARDS [wide]\n");
        return 2;
    }
    const bool wide = argc == 4;
    std::string dir = argv[1];
    long cards = strtol(argv[2], nullptr, 10);
    std::string data, rec, lines;
    size_t count = 0;
    for (long i = 0; i < cards; i++) {
        std::vector<std::string> fields = wide ? WideFields() : ShortFields();
        count = fields.size();
        data += '\x01';
        for (size_t f = 0; f < count; f++) {
            data += fields[f];
            data += '\x02';
            lines += fields[f];
            lines += '\x02';
            rec += "ID" + std::to_string(f) + ": " + fields[f] + "\n";
        }
        lines += '\n';
        rec += '\n';
    }
    if (count == 0)
        count = wide ? 12 : 4;
    // One cell a field: "<td>" ID0$ "</td><td>" ID1$ ... "</td></tr>\n".
    std::string reportRow = "\"<tr><td>\"";
    std::string tmpl = "<tr>";
    std::string awk = "BEGIN { FS = \"\\002\" }\n{ print \"<tr><td>\"";
    for (size_t f = 0; f < count; f++) {
        std::string id = "ID" + std::to_string(f);
        const char* between = f + 1 < count ? "</td><td>" : "</td></tr>";
        reportRow += " " + id + "$ \"" + between + (f + 1 < count ? "\"" : "\n\"");
        tmpl += "<td>{{" + id + "}}</td>";
        awk += " $" + std::to_string(f + 1) + " \"" + between + "\"";
    }
    tmpl += "</tr>\n";
    awk += " }\n";
    const std::string report = "# cards-report ! \n"
                               "#SCREEN:\n"
                               "#LABEL:Row\n" +
                               reportRow +
                               "\n"
                               "\n# -----------\n# EndOfReport\n";
    if (!WriteText(dir + "/cards", data) || !WriteText(dir + "/cards.rec", rec) ||
        !WriteText(dir + "/cards.txt", lines) || !WriteText(dir + "/report", report) ||
        !WriteText(dir + "/row.tmpl", tmpl) || !WriteText(dir + "/row.awk", awk)) {
        fprintf(stderr, "report_gendata: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
