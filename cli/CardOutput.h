#pragma once
// The cards a command prints, in the format and with the fields asked for
// (--format, --fields, --no-header): raw writes each card's bytes (or the
// chosen fields, each ended by 0x02) and a line end, as dravo-cli always has.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Formats.h"

class LoadedList;
struct ListHead;

// The options CardOutput reads.
std::vector<CliOption> CardOutputOptions();

class CardOutput
{
  public:
    // Takes the options for the list; 0, or the exit status of a bad one
    // (told on standard error).
    int Set(const char* command, const CliArguments& args, LoadedList& list);
    // False when standard output fails.
    bool Card(const char* text);
    // Every card of list, or those whose entry in hits (one per card, in
    // order) is not 0; a long list is formatted on several threads.
    bool Cards(ListHead* list, const std::vector<uint8_t>* hits);
    bool Finish();

  private:
    // Appends the card as it is written (json: as a row after another).
    void Emit(const std::string& text);
    void Format(const char* text, std::vector<Cell>* split, std::vector<Cell>* cells,
                std::string* out) const;

    cli_format fFormat = kFormatRaw;
    bool fAllFields = true;
    std::vector<int32_t> fFields;
    std::vector<Cell> fCells;
    std::vector<Cell> fSplit;
    std::string fText;
    size_t fLastField = 0;
    std::unique_ptr<RowWriter> fWriter;
};
