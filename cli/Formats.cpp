/*
 * Turns rows of cells into tsv, csv, json or an aligned table and sends them to standard output
 * through one fixed buffer. The formatting goes through Put, which appends either to a string set
 * for the current thread, as FormatRow does, or to the shared buffer. Most formats are written row
 * by row, but a table is held until Finish, because its column widths depend on all rows. Finish
 * leaves its last bytes in the buffer, so OutFlush must follow it. A failed write sets a flag that
 * stays set: later output is dropped and Row, Finish and OutFlush return false.
 */
#include "cli/Formats.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// 262144 bytes, of which the first sOutUsed are waiting to be written. No lock guards the buffer,
// so only one thread at a time may write to it; other threads format into strings through tSink.
char sOut[1 << 18];
size_t sOutUsed = 0;
bool sOutFailed = false;

// Where the formatting of this thread goes: a text of its own, or the buffer.
thread_local std::string* tSink = nullptr;

// Choosing the target here lets the same PutTsv, PutCsv and PutJson serve both direct output and
// FormatRow.
void Put(const char* bytes, size_t length)
{
    if (tSink != nullptr)
        tSink->append(bytes, length);
    else
        OutWrite(bytes, length);
}

void Put(char c)
{
    if (tSink != nullptr)
        tSink->push_back(c);
    else
        OutChar(c);
}

// Length of the UTF-8 sequence at bytes (well-formed, no surrogates, no
// overlong forms), 0 when it is none.
size_t Utf8Length(const unsigned char* s, size_t left)
{
    // The first byte is read before left is looked at, so there must be at least one.
    unsigned char c = s[0];
    if (c < 0x80)
        return 1;
    // 0xc0 and 0xc1 could only begin overlong forms, and 0xf5 and above would lie past U+10FFFF,
    // so they count as no sequence, like a stray continuation byte.
    size_t n = c >= 0xc2 && c <= 0xdf   ? 2
               : c >= 0xe0 && c <= 0xef ? 3
               : c >= 0xf0 && c <= 0xf4 ? 4
                                        : 0;
    if (n == 0 || n > left)
        return 0;
    for (size_t i = 1; i < n; i++) {
        if ((s[i] & 0xc0) != 0x80)
            return 0;
    }
    // The second byte settles the special cases: after 0xe0 a low one is an overlong form, after
    // 0xed a high one is a surrogate. The bytes ed a0 80 would be U+D800 and give 0.
    if (n == 3 && ((c == 0xe0 && s[1] < 0xa0) || (c == 0xed && s[1] >= 0xa0)))
        return 0;
    // Likewise 0xf0 with a low second byte is overlong, and 0xf4 with one from 0x90 up lies past
    // U+10FFFF.
    if (n == 4 && ((c == 0xf0 && s[1] < 0x90) || (c == 0xf4 && s[1] >= 0x90)))
        return 0;
    return n;
}

// The cell as a table shows it, and its width in characters.
std::string Shown(const char* bytes, size_t length, size_t* width)
{
    std::string text;
    *width = 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes);
    // Each turn yields one character and adds one to the width, however many bytes it took. The
    // bytes 'a', 0x01, 0xff become "a ?" with width 3. A bad byte advances by one only, so a good
    // sequence after it is still found.
    for (size_t i = 0; i < length;) {
        size_t n = Utf8Length(s + i, length - i);
        if (n == 0) {
            text += '?';
            i++;
        } else if (n == 1 && s[i] < 0x20) {
            text += ' ';
            i++;
        } else {
            text.append(bytes + i, n);
            i += n;
        }
        (*width)++;
    }
    return text;
}

// The first width characters of a shown text.
std::string Cut(const std::string& text, size_t width)
{
    // Steps over a first byte and then its continuation bytes, so a character is never split. This
    // needs the well-formed text that Shown returns. A width beyond the text returns all of it.
    size_t i = 0;
    for (size_t shown = 0; i < text.size() && shown < width; shown++) {
        i++;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80)
            i++;
    }
    return text.substr(0, i);
}

size_t TerminalWidth()
{
    // The terminal's own answer comes first. Otherwise COLUMNS counts even when the output is a
    // pipe; atoi gives 0 for text that is no number, which is passed over.
    winsize size;
    if (isatty(1) && ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    const char* columns = getenv("COLUMNS");
    if (columns != nullptr && atoi(columns) > 0)
        return size_t(atoi(columns));
    return 0; // not a terminal: no cut
}

} // namespace

namespace {

// Straight to standard output, after what stdio holds.
void WriteOut(const char* bytes, size_t length)
{
    // Text printed earlier with printf may still sit in stdio's buffer; without this flush it
    // would come out after bytes written here.
    if (fflush(stdout) != 0)
        sOutFailed = true;
    while (length > 0 && !sOutFailed) {
        // write may take only part of the bytes, so the loop goes on with the rest. An interrupted
        // call is repeated; any other error, or a result of 0, ends the output for good.
        ssize_t n = write(1, bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            sOutFailed = true;
            break;
        }
        bytes += n;
        length -= size_t(n);
    }
}

} // namespace

void OutWrite(const char* bytes, size_t length)
{
    // Flushing first keeps the order of the output. A piece that did not fit is then copied if it
    // is at most 131072 bytes, and written directly if longer. With 100000 bytes waiting, 200000
    // more go out directly; into an empty buffer they are simply copied.
    if (sOutUsed + length > sizeof(sOut)) {
        OutFlush();
        if (length > sizeof(sOut) / 2) {
            // a long piece goes out as it is
            WriteOut(bytes, length);
            return;
        }
    }
    memcpy(sOut + sOutUsed, bytes, length);
    sOutUsed += length;
}

void OutChar(char c)
{
    if (sOutUsed == sizeof(sOut))
        OutFlush();
    sOut[sOutUsed++] = c;
}

bool OutFlush()
{
    WriteOut(sOut, sOutUsed);
    // Emptied even after a failed write, because OutWrite and OutChar count on having room after a
    // flush.
    sOutUsed = 0;
    return !sOutFailed;
}

bool ParseFormat(const char* name, cli_format* format)
{
    // The names must match exactly, case included. For an unknown name the caller's format is left
    // as it was.
    static const struct
    {
        const char* name;
        cli_format format;
    } kFormats[] = {{"raw", kFormatRaw},
                    {"tsv", kFormatTsv},
                    {"csv", kFormatCsv},
                    {"json", kFormatJson},
                    {"table", kFormatTable}};
    for (const auto& entry : kFormats) {
        if (strcmp(name, entry.name) == 0) {
            *format = entry.format;
            return true;
        }
    }
    return false;
}

RowWriter::RowWriter(cli_format format, std::vector<std::string> names, bool header)
    : fFormat(format), fNames(std::move(names)), fHeader(header)
{
}

void RowWriter::PutTsv(const Cell& cell) const
{
    // start is the first byte not yet put out, so plain stretches go out in one piece. For a, tab,
    // b the calls put "a", then the two characters \t, then "b".
    size_t start = 0;
    for (size_t i = 0; i < cell.length; i++) {
        const char c = cell.bytes[i];
        const char* escape = c == '\t'   ? "\\t"
                             : c == '\n' ? "\\n"
                             : c == '\r' ? "\\r"
                             : c == '\\' ? "\\\\"
                                         : nullptr;
        if (escape == nullptr)
            continue;
        Put(cell.bytes + start, i - start);
        Put(escape, 2);
        start = i + 1;
    }
    Put(cell.bytes + start, cell.length - start);
}

void RowWriter::PutCsv(const Cell& cell) const
{
    // Quotes are added only for a comma, a quote or a line end character; other cells go out
    // unchanged. Inside quotes each quote is doubled, so a"b becomes "a""b".
    bool quote = false;
    for (size_t i = 0; i < cell.length && !quote; i++) {
        const char c = cell.bytes[i];
        quote = c == ',' || c == '"' || c == '\r' || c == '\n';
    }
    if (!quote) {
        Put(cell.bytes, cell.length);
        return;
    }
    Put('"');
    for (size_t i = 0; i < cell.length; i++) {
        if (cell.bytes[i] == '"')
            Put('"');
        Put(cell.bytes[i]);
    }
    Put('"');
}

void RowWriter::PutJson(const char* bytes, size_t length) const
{
    static const char kHex[] = "0123456789abcdef";
    const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes);
    Put('"');
    // As in PutTsv, start marks the bytes not yet put out. Plain ASCII and whole UTF-8 sequences
    // only move i on; an escape first puts what lies before it.
    size_t start = 0;
    for (size_t i = 0; i < length;) {
        const unsigned char c = s[i];
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            i++;
            continue;
        }
        // An ASCII byte that gets here needs an escape, so it takes 0 without a look at UTF-8.
        size_t n = c >= 0x80 ? Utf8Length(s + i, length - i) : 0;
        if (n > 0) {
            i += n;
            continue;
        }
        Put(bytes + start, i - start);
        char escape[8];
        if (c == '"' || c == '\\') {
            escape[0] = '\\';
            escape[1] = char(c);
            Put(escape, 2);
        } else {
            // a control byte as \u00XX, a byte that is no UTF-8 as \udcXX
            memcpy(escape, c < 0x80 ? "\\u00" : "\\udc", 4);
            escape[4] = kHex[c >> 4];
            escape[5] = kHex[c & 15];
            Put(escape, 6);
        }
        i++;
        start = i;
    }
    Put(bytes + start, length - start);
    Put('"');
}

bool RowWriter::Start()
{
    // Runs once per writer; Row, Begin and Finish test this flag first. A table's header is left
    // to Finish, which needs it for the widths.
    fStarted = true;
    if (fFormat == kFormatJson) {
        Put('[');
        return true;
    }
    if (!fHeader || fFormat == kFormatTable)
        return true;
    for (size_t i = 0; i < fNames.size(); i++) {
        if (i > 0)
            Put(fFormat == kFormatCsv ? ',' : '\t');
        Cell cell{fNames[i].data(), fNames[i].size()};
        if (fFormat == kFormatCsv)
            PutCsv(cell);
        else
            PutTsv(cell);
    }
    // Csv lines end in carriage return and line feed, tsv lines in line feed alone.
    if (fFormat == kFormatCsv)
        Put('\r');
    Put('\n');
    return true;
}

void RowWriter::PutRow(const std::vector<Cell>& cells, bool first) const
{
    switch (fFormat) {
    case kFormatTsv:
    case kFormatCsv:
        for (size_t i = 0; i < cells.size(); i++) {
            if (i > 0)
                Put(fFormat == kFormatCsv ? ',' : '\t');
            if (fFormat == kFormatCsv)
                PutCsv(cells[i]);
            else
                PutTsv(cells[i]);
        }
        if (fFormat == kFormatCsv)
            Put('\r');
        Put('\n');
        break;
    case kFormatJson:
        // Each json row brings the separator before it, so no row needs to know whether another
        // follows. Finish writes the last line end.
        Put(first ? "\n{" : ",\n{", first ? 2 : 3);
        // A cell without a name has no key and is left out in json, whereas tsv and csv write all
        // cells.
        for (size_t i = 0; i < cells.size() && i < fNames.size(); i++) {
            if (i > 0)
                Put(", ", 2);
            PutJson(fNames[i].data(), fNames[i].size());
            Put(": ", 2);
            // These bytes go out unquoted and unchecked, so the caller must supply a valid json
            // number. The default column, size_t(-1), matches no cell.
            if (i == fNumberColumn)
                Put(cells[i].bytes, cells[i].length);
            else
                PutJson(cells[i].bytes, cells[i].length);
        }
        Put('}');
        break;
    case kFormatTable:
    case kFormatRaw:
        break;
    }
}

void RowWriter::FormatRow(const std::vector<Cell>& cells, std::string* out) const
{
    // The sink belongs to this thread, so several threads can format into strings of their own. It
    // must be reset afterwards, or the thread's later output would end up in out. As first is
    // false, a json row starts with a comma and must follow another row.
    tSink = out;
    PutRow(cells, false);
    tSink = nullptr;
}

void RowWriter::Begin()
{
    // FormatRow writes no header, so a caller that uses it needs this before sending out its rows.
    if (!fStarted)
        Start();
}

void RowWriter::Written(size_t rows)
{
    // Without this, Finish would take the output for empty and close json without the line end
    // before the bracket. Zero rows leave it empty.
    if (rows > 0)
        fFirstRow = false;
}

bool RowWriter::Row(const std::vector<Cell>& cells)
{
    if (!fStarted)
        Start();
    if (fFormat == kFormatTable) {
        std::vector<std::string> row;
        // A Cell only points at its bytes, and a table is not written before Finish, so the bytes
        // are copied here.
        for (const Cell& cell : cells)
            row.emplace_back(cell.bytes, cell.length);
        fTable.push_back(std::move(row));
    } else {
        PutRow(cells, fFirstRow);
    }
    fFirstRow = false;
    // Output is buffered, so a failure shows only once a flush has been tried, perhaps many rows
    // later.
    return !sOutFailed;
}

bool RowWriter::Finish()
{
    // With no rows at all, the header or the opening bracket is still written: empty json comes
    // out as "[]".
    if (!fStarted)
        Start();
    if (fFormat == kFormatJson)
        Put(fFirstRow ? "]\n" : "\n]\n", fFirstRow ? 2 : 3);
    if (fFormat != kFormatTable)
        return !sOutFailed;
    // Every cell shown once to know the widths, then written.
    const size_t columns = fNames.size();
    std::vector<std::vector<std::string>> shown;
    std::vector<std::vector<size_t>> widths;
    std::vector<size_t> width(columns, 0);
    auto add = [&](const std::vector<std::string>& row) {
        std::vector<std::string> texts;
        std::vector<size_t> sizes;
        // Every row gets exactly one text per column: missing cells become empty with width 0, and
        // cells beyond the names are left out.
        for (size_t i = 0; i < columns; i++) {
            size_t w = 0;
            texts.push_back(i < row.size() ? Shown(row[i].data(), row[i].size(), &w) : "");
            sizes.push_back(w);
            width[i] = std::max(width[i], w);
        }
        shown.push_back(std::move(texts));
        widths.push_back(std::move(sizes));
    };
    if (fHeader)
        add(fNames);
    for (const auto& row : fTable)
        add(row);
    // Too wide for the terminal: the widest column gives way first.
    const size_t limit = TerminalWidth();
    auto total = [&]() {
        // Two blanks stand between columns: widths 10, 5 and 8 make 23 + 4 = 27.
        size_t sum = columns > 0 ? 2 * (columns - 1) : 0;
        for (size_t w : width)
            sum += w;
        return sum;
    };
    // Takes one character per turn from the widest column, the leftmost of equals. Widths 30 and
    // 10 with a limit of 32 total 42 and end as 20 and 10. No column is cut below 4, so with many
    // columns the lines may stay wider than the limit.
    while (limit > 0 && total() > limit) {
        size_t widest = 0;
        for (size_t i = 1; i < columns; i++) {
            if (width[i] > width[widest])
                widest = i;
        }
        if (width[widest] <= 4)
            break;
        width[widest]--;
    }
    for (size_t r = 0; r < shown.size(); r++) {
        std::string line;
        for (size_t i = 0; i < columns; i++) {
            size_t w = widths[r][i];
            std::string text = shown[r][i];
            // The ellipsis counts as one character, so one less of the text is kept: "abcdefgh" in
            // width 5 becomes "abcd" and the ellipsis. A column that was cut is at least 4 wide,
            // so the subtraction cannot wrap.
            if (w > width[i]) {
                text = Cut(text, width[i] - 1) + "\xe2\x80\xa6"; // an ellipsis
                w = width[i];
            }
            line += text;
            if (i + 1 < columns)
                line.append(width[i] - w + 2, ' ');
        }
        // Empty cells at the end of a row leave only padding, which is dropped together with
        // blanks the last text ends in.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        line += '\n';
        Put(line.data(), line.size());
    }
    return !sOutFailed;
}
