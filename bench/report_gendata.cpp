// Writes the inputs of the report benchmark, all from one fixed seed:
//   report_gendata DIR CARDS
// DIR/cards      the data file (each card 0x01, then four fields ended by 0x02)
// DIR/cards.rec  the same cards as a rec file (fields ID0 to ID3)
// DIR/cards.txt  the same cards one per line, fields ended by 0x02
// DIR/report     a report writing one HTML table row per card
// DIR/row.tmpl   the same row as a recfmt template
// DIR/row.awk    the same row as an awk program

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: report_gendata DIR CARDS\n");
        return 2;
    }
    std::string dir = argv[1];
    long cards = strtol(argv[2], nullptr, 10);
    std::string data, rec, lines;
    for (long i = 0; i < cards; i++) {
        std::string fields[4] = {
            Words(2), std::to_string(NextRandom() % 90000 + 10000) + " " + Words(1) + " Street",
            Words(1), std::to_string(NextRandom() % 1000000)};
        data += '\x01';
        for (int f = 0; f < 4; f++) {
            data += fields[f];
            data += '\x02';
            lines += fields[f];
            lines += '\x02';
            rec += "ID" + std::to_string(f) + ": " + fields[f] + "\n";
        }
        lines += '\n';
        rec += '\n';
    }
    const std::string report = "# cards-report ! \n"
                               "#SCREEN:\n"
                               "#LABEL:Row\n"
                               "\"<tr><td>\" ID0$ \"</td><td>\" ID1$ \"</td><td>\" ID2$ "
                               "\"</td><td>\" ID3$ \"</td></tr>\n\"\n"
                               "\n# -----------\n# EndOfReport\n";
    const std::string tmpl = "<tr><td>{{ID0}}</td><td>{{ID1}}</td><td>{{ID2}}</td>"
                             "<td>{{ID3}}</td></tr>\n";
    const std::string awk = "BEGIN { FS = \"\\002\" }\n"
                            "{ print \"<tr><td>\" $1 \"</td><td>\" $2 \"</td><td>\" $3 "
                            "\"</td><td>\" $4 \"</td></tr>\" }\n";
    if (!WriteText(dir + "/cards", data) || !WriteText(dir + "/cards.rec", rec) ||
        !WriteText(dir + "/cards.txt", lines) || !WriteText(dir + "/report", report) ||
        !WriteText(dir + "/row.tmpl", tmpl) || !WriteText(dir + "/row.awk", awk)) {
        fprintf(stderr, "report_gendata: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
