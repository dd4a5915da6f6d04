#pragma once
// Quoted CSV (RFC 4180) as spreadsheets write it, in and out.
//
// Reading: fields may be quoted, with doubled quotes, separators and line
// breaks inside quotes; lines end with CR LF, LF or CR; a UTF-8 byte-order
// mark is dropped and UTF-16 (by its byte-order mark) or a named code page
// is converted to UTF-8 first; a last line may lack its end; blank lines
// give no record. Each record becomes one card whose every field is followed
// by 0x02; a field's bytes 0x00 to 0x02 become blanks; a record longer than
// a card is cut at the card's limit (and counted, with its line). A first
// line of names becomes the captions instead of a card unless told not to.
//
// Writing: one line per card, CR LF, a field quoted only when it holds the
// separator, a quote, CR or LF (or is a record's only, empty field), with
// a first line of captions. Import gives back the same cards when every
// field of a card ends with 0x02, as imported cards do; text after a card's
// last separator is written as one more field (and comes back as one), and
// a card without any field as one empty field.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

struct ListHead;

struct CsvOptions
{
    char delimiter = ',';
    bool header = true;             // the first record names the fields
    const char* encoding = nullptr; // the file's code page; null: UTF-8 (or its byte-order mark)
};

struct CsvResult
{
    uint32 records = 0;                          // records read, the header not counted
    uint32 maxFields = 0;                        // most fields of a record
    uint32 maxCardSize = 0;                      // longest card text
    uint32 cutRecords = 0;                       // records cut to the size of a card
    uint32 firstCutLine = 0;                     // line (from 1) where the first of them starts
    std::vector<std::string> names;              // the header's fields
    char problem[B_PATH_NAME_LENGTH + 256] = {}; // room for a path and its reason
};

// Reads the file and appends a card per record to list (null: only counts).
// False when the file cannot be read, its code page is unknown or there is
// no memory for a card (problem tells); the list then holds what was read.
bool ReadCsv(const char* path, const CsvOptions& options, ListHead* list, CsvResult* result);

// The preview text of the importer page for this parse:
// "Cards:'%ld' Fields:'%ld' max-Cardsize:'%ld'".
void CsvPreviewText(const char* path, const CsvOptions& options, char* text, size_t size);

enum CsvImportStatus {
    kCsvImported,
    kCsvNotSaved, // read, but the data file could not be written
    kCsvRefused,  // nothing imported (problem tells)
    kCsvExists,   // a data file of that name is in the data folder already
};

struct CsvImport
{
    ListHead* list = nullptr; // the new list (the caller owns it)
    CsvImportStatus status = kCsvRefused;
    bool layoutWritten = false;
    CsvResult read;
    uint32 cards = 0; // in the data file
    int32 fields = 0; // the most field separators of a card (AnzCells)
};

// Imports the file into a new list named after dataPath, saves it there and
// writes the header's names as its cell layout. True when a list was made.
bool ImportCsv(const char* csvPath, const char* dataPath, const CsvOptions& options,
               CsvImport* result);
// The same, the cards written straight to the data file as they are parsed,
// with no list (result->list stays null): for a caller that only wants the
// file.
bool WriteCsvAsDataFile(const char* csvPath, const char* dataPath, const CsvOptions& options,
                        CsvImport* result);
// The same as ImportCsv into the data folder under the file's own leaf name; refused
// (kCsvExists) when a data file of that name is there already.
bool ImportCsvToDataFolder(const char* csvPath, const CsvOptions& options, CsvImport* result);

// Writes the cards of the list as CSV with a first line of captions (those
// of the layout of the data file at dataPath, when it has them).
bool WriteCsv(ListHead* list, const char* dataPath, char delimiter, FILE* out);

// Writes the captions as the cell layout of the data file (at most 20, each
// cut to 31 bytes). Alerts as the dBase import does when the file is missing
// or carries an editor layout of its own. Cells of an older layout beyond the
// captions are removed. writeFailed, when given, tells a failed attribute
// write from a layout left alone on purpose.
bool WriteCaptionLayout(const char* dataPath, const std::vector<std::string>& names,
                        bool* writeFailed = nullptr);
