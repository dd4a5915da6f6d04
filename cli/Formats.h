#pragma once
// The output formats of dravo-cli's card and count commands (--format):
// raw (the cards' own bytes, the default), tsv and csv with the captions as
// the first line, json (an array of objects keyed by caption), and table
// (aligned columns cut to the terminal's width).
//
// tsv writes a tab, line end, carriage return and backslash inside a field
// as \t, \n, \r and \\; csv quotes as spreadsheets do; json writes bytes
// that are no UTF-8 as the lone surrogates U+DC80..U+DCFF (Python reads
// them back with errors="surrogateescape"), so no byte is lost; the table
// shows control bytes as blanks and such bytes as "?".

#include <cstddef>
#include <string>
#include <vector>

enum cli_format {
    kFormatRaw,
    kFormatTsv,
    kFormatCsv,
    kFormatJson,
    kFormatTable,
};

// Results go to standard output through one large buffer of their own
// (stdio's per-call cost shows on a million cards). OutFlush writes what is
// buffered; false once a write has failed.
void OutWrite(const char* bytes, size_t length);
void OutChar(char c);
bool OutFlush();

// False for a name that is none of the formats.
bool ParseFormat(const char* name, cli_format* format);

struct Cell
{
    const char* bytes;
    size_t length;
};

// Writes rows of cells to standard output in one of the formats other than
// raw. The header names the columns (json's keys; the first line of tsv,
// csv and table unless header is false).
class RowWriter
{
  public:
    RowWriter(cli_format format, std::vector<std::string> names, bool header);
    // False when standard output fails.
    bool Row(const std::vector<Cell>& cells);
    bool Finish();
    // The column holds numbers: json writes them as numbers.
    void SetNumberColumn(size_t column) { fNumberColumn = column; }
    // For rows formatted apart (not table): the header written, then the
    // rows a caller formatted with FormatRow counted in.
    void Begin();
    void Written(size_t rows);
    bool AnyRow() const { return !fFirstRow; }
    // Appends the row to out as Row would write it after another row (json:
    // with its leading comma). Safe on several threads at once.
    void FormatRow(const std::vector<Cell>& cells, std::string* out) const;

  private:
    bool Start();
    void PutRow(const std::vector<Cell>& cells, bool first) const;
    void PutTsv(const Cell& cell) const;
    void PutCsv(const Cell& cell) const;
    void PutJson(const char* bytes, size_t length) const;

    cli_format fFormat;
    std::vector<std::string> fNames;
    bool fHeader;
    bool fStarted = false;
    bool fFirstRow = true;
    size_t fNumberColumn = size_t(-1);
    std::vector<std::vector<std::string>> fTable;
};
