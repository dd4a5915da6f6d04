// Writes the input files of the import benchmarks and the fuzz seeds:
//   import_gendata dbf OUT RECORDS [LENGTH...]   a dBase III table of character fields
//   import_gendata text OUT LINES                a comma file of four columns
//   import_gendata csv OUT LINES                 quoted CSV: a header, then LINES records
//                                                with quoted commas and doubled quotes
// The content is made from a fixed seed, so every run writes the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/GenData.h"

namespace {

// All writers draw from this one generator, so the number and order of draws shape the output: one
// extra or missing NextRandom call changes the random content after it.
gendata::XorShift gRandom(0x2545F491u);

uint32_t NextRandom()
{
    return gRandom.Next();
}

using gendata::kWordCount;
using gendata::kWords;

// A field value: words and a number, left-justified and padded with blanks,
// as dBase stores character fields.
void FillField(char* out, size_t length)
{
    std::string value;
    // Each pass adds one piece, a number one time in four and otherwise a word, then stops one
    // time in three. A length of 0 skips the loop and draws nothing.
    while (value.size() < length) {
        if (!value.empty())
            value += ' ';
        if (NextRandom() % 4 == 0)
            value += std::to_string(NextRandom() % 100000);
        else
            value += kWords[NextRandom() % kWordCount];
        if (NextRandom() % 3 == 0)
            break;
    }
    // The last piece may overshoot: for length 10, "Walnut" plus " Quito" makes 12 characters and
    // is cut to "Walnut Qui".
    if (value.size() > length)
        value.resize(length);
    // The whole width is blanked because the caller reuses its record buffer; a short value would
    // otherwise leave the previous record's text behind it. No terminating zero is written.
    memset(out, ' ', length);
    memcpy(out, value.data(), value.size());
}

// Low byte first, whatever the machine's byte order: 193 is stored as C1 00. Higher bits are
// dropped, so WriteTable checks the range beforehand.
void Put16(unsigned char* p, unsigned v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}

// Low byte first as in Put16: 100000 (0x186A0) becomes A0 86 01 00.
void Put32(unsigned char* p, unsigned long v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (v >> (8 * i)) & 0xFF;
}

// The writers ignore the result of each single write; the stream's sticky error flag keeps a
// failure until it is checked here.
bool Finish(FILE* file, const char* path)
{
    // Flushing comes before ferror so that an error in the still buffered bytes counts too.
    bool ok = fflush(file) == 0 && ferror(file) == 0;
    // fclose stands left of the && so the file is closed even after an earlier failure.
    ok = fclose(file) == 0 && ok;
    if (!ok)
        fprintf(stderr, "import_gendata: cannot write %s\n", path);
    return ok;
}

int WriteTable(const char* path, unsigned long records, const std::vector<unsigned>& lengths)
{
    const unsigned fieldCount = unsigned(lengths.size());
    // Starts at 1 for the deletion mark in front of the fields; the default widths add 88, giving
    // 89.
    unsigned recordLength = 1;
    for (unsigned length : lengths)
        recordLength += length;
    // A 32-byte file header, 32 bytes per field and the closing 0x0D: five fields give 193.
    const unsigned headerLength = 32 + 32 * fieldCount + 1;
    // Both lengths are stored in 16 bits. Checking before fopen leaves an existing file untouched
    // when the fields don't fit.
    if (headerLength > 0xFFFF || recordLength > 0xFFFF) {
        fprintf(stderr, "import_gendata: too many or too long fields\n");
        return 1;
    }

    FILE* file = fopen(path, "wb");
    if (file == nullptr) {
        perror(path);
        return 1;
    }
    // Bytes not set below stay zero, including those that pad each field name.
    std::vector<unsigned char> header(headerLength, 0);
    header[0] = 0x03;
    header[1] = 124; // 2024-06-01
    header[2] = 6;
    header[3] = 1;
    Put32(&header[4], records);
    Put16(&header[8], headerLength);
    Put16(&header[10], recordLength);
    for (unsigned i = 0; i < fieldCount; i++) {
        unsigned char* d = &header[32 + 32 * i];
        char name[16];
        int length = snprintf(name, sizeof(name), "FIELD%u", i + 1);
        // At most 10 characters are copied, which keeps the eleventh byte of the name zero as its
        // end.
        memcpy(d, name, size_t(length) < 10 ? size_t(length) : 10);
        d[11] = 'C';
        // Fits one byte because main rejects lengths above 255.
        d[16] = (unsigned char)lengths[i];
    }
    header[headerLength - 1] = 0x0D;
    fwrite(header.data(), 1, header.size(), file);

    std::vector<char> record(recordLength);
    for (unsigned long n = 0; n < records; n++) {
        // about one record in fifty is marked deleted
        record[0] = NextRandom() % 50 == 0 ? '*' : ' ';
        size_t at = 1;
        for (unsigned length : lengths) {
            FillField(&record[at], length);
            at += length;
        }
        fwrite(record.data(), 1, record.size(), file);
    }
    // The end-of-file mark follows the last record and is written even when there are no records.
    fputc(0x1A, file);
    return Finish(file, path) ? 0 : 1;
}

int WriteText(const char* path, unsigned long lines)
{
    FILE* file = fopen(path, "wb");
    if (file == nullptr) {
        perror(path);
        return 1;
    }
    for (unsigned long n = 0; n < lines; n++) {
        fprintf(file, "%lu,%s %s,%s,%u\n", n + 1, kWords[NextRandom() % kWordCount],
                kWords[NextRandom() % kWordCount], kWords[NextRandom() % kWordCount],
                unsigned(NextRandom() % 100000));
    }
    return Finish(file, path) ? 0 : 1;
}

int WriteCsv(const char* path, unsigned long lines)
{
    FILE* file = fopen(path, "wb");
    if (file == nullptr) {
        perror(path);
        return 1;
    }
    fputs("id,name,note,amount\r\n", file);
    for (unsigned long n = 0; n < lines; n++) {
        // A doubled quote stands for one inside a quoted field: "Birch ""Lima""" reads back as
        // Birch "Lima". The comma in the name column is likewise data, not a separator.
        fprintf(file, "%lu,\"%s, %s\",\"%s \"\"%s\"\"\",%u\r\n", n + 1,
                kWords[NextRandom() % kWordCount], kWords[NextRandom() % kWordCount],
                kWords[NextRandom() % kWordCount], kWords[NextRandom() % kWordCount],
                unsigned(NextRandom() % 100000));
    }
    return Finish(file, path) ? 0 : 1;
}

// Returns 2 for a bad command line, which keeps it apart from the 1 the writers return when a file
// can't be written.
int Usage()
{
    fprintf(stderr, "usage: import_gendata dbf OUT RECORDS [LENGTH...]\n"
                    "       import_gendata text OUT LINES\n"
                    "       import_gendata csv OUT LINES\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    char* end = nullptr;
    unsigned long count = strtoul(argv[3], &end, 10);
    // Anything left after the digits, as in "12x", is refused rather than read as 12.
    if (*end != '\0')
        return Usage();
    if (strcmp(argv[1], "dbf") == 0) {
        std::vector<unsigned> lengths;
        for (int i = 4; i < argc; i++) {
            unsigned long length = strtoul(argv[i], &end, 10);
            if (*end != '\0' || length > 255)
                return Usage();
            lengths.push_back(unsigned(length));
        }
        if (lengths.empty())
            lengths = {10, 24, 16, 8, 30};
        return WriteTable(argv[2], count, lengths);
    }
    if (strcmp(argv[1], "text") == 0)
        return WriteText(argv[2], count);
    if (strcmp(argv[1], "csv") == 0)
        return WriteCsv(argv[2], count);
    return Usage();
}
