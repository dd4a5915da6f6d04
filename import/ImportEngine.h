#pragma once
// The import as the importer page and the main window run it, without any
// window: the preview of a file, the delimited-text import and the whole
// dBase import (check, read, count, name, save, layout).

#include <cstddef>

#include "platform/support/SupportDefs.h"

struct ListFileProblem;
struct ListHead;

// What the importer page shows for a table the reader refuses: in the preview,
// and when the import is asked for.
extern const char kDBasePreviewRefused[]; // "No valid DBase-File.."
extern const char kDBaseImportRefused[];  // "no valid 'DBASE II'-File :("

class FileToRam;

// The card and field count of the file's data from pos on, for the three
// bytes: "Cards:'N' Fields:'N' max-Cardsize:'N'", written into file.info,
// which it answers.
char* PreviewThis(FileToRam& file, unsigned char cardEnd, unsigned char fieldEnd,
                  unsigned char filter);

enum preview_check {
    kPreviewReadable,
    kPreviewUnreadable, // no regular file that can be opened for reading
    kPreviewTooLarge,   // 2 GB or more: the reader refuses it
};

// Whether the preview of a text import can show the file: a file that
// cannot be read, or that the reader refuses for its size, would show as an
// empty preview, so the page says why instead. A FIFO or device is refused
// without waiting for a writer.
preview_check CheckPreviewFile(const char* path);

// The preview text of a file for an import type: the table's InfoText() or
// "No valid DBase-File.." for a dBase type, else the card and field count
// with the three bytes. The delimiter settings are native again afterwards.
void ImportPreviewText(const char* path, uint8 type, uint8 cardEnd, uint8 fieldEnd, uint8 filter,
                       char* text, size_t size);

// Loads a delimited text file into the list with the three bytes as card
// end, field end and filter; the load restores the native settings. Answers
// the loader's result (1 when the file was read).
// problem, when given, gets the reason of a 0.
int ImportDelimited(ListHead* list, const char* path, uint8 cardEnd, uint8 fieldEnd, uint8 filter,
                    ListFileProblem* problem = nullptr);

enum DBaseImportStatus {
    kDBaseImported, // read, counted, saved and given its layout
    kDBaseNotSaved, // read, but the data file could not be written
    kDBaseInvalid,  // not a sound dBase table: nothing imported
    kDBaseNoList,   // no memory for a list
    kDBaseExists,   // a data file of that name is in the data folder already
};

struct DBaseImport
{
    ListHead* list = nullptr; // the new list (the caller owns it), null when refused
    DBaseImportStatus status = kDBaseInvalid;
    bool layoutWritten = false;
    uint32 cutRecords = 0; // records cut to the size of a card
    // why a table was refused or not saved
    char problem[B_PATH_NAME_LENGTH + 256] = {};
    // what the user should know of a table that was read (a missing memo file)
    char warning[B_PATH_NAME_LENGTH + 64] = {};
};

// The text the importer shows for a table it refused: the system's own
// words, then the reason the reader found.
void DBaseRefusedText(const DBaseImport& result, char* text, size_t size);

// Imports a dBase table into a new list named after the data file dataPath,
// saves the list there and writes the table's field names as its cell
// layout. A table without records gives an empty list and an empty data
// file with the layout. True when a list was made (result->list), whether or
// not it could be saved; result->status tells.
bool ImportDBase(const char* dbfPath, const char* dataPath, DBaseImport* result);

// The same into the data folder, under the table's own leaf name; refused
// (kDBaseExists) when a data file of that name is there already.
bool ImportDBaseToDataFolder(const char* dbfPath, DBaseImport* result);
