#pragma once
// What dravo-cli's commands share: standard input and output standing for
// files ("-"), a list loaded with its captions, the messages of --verbose,
// and the report of a bad argument.
//
// A data file on a pipe cannot carry the cell layout a file keeps in its
// attributes: written to a pipe, it is preceded by its captions
// (kCaptionsMark, each caption followed by 0x02, then a line end), which a
// data file read from standard input may begin with. No data file begins
// with a NUL byte, so nothing else is taken for them.

#include <chrono>
#include <string>
#include <vector>

#include "store/DataFile.h"
#include "store/ListOps.h"

class CliArguments;

constexpr char kCaptionsMark[] = "\0dv_cell\x02";
constexpr size_t kCaptionsMarkSize = sizeof(kCaptionsMark) - 1;

// Set by --verbose: what a user wants to know on standard error.
void SetCliVerbose(bool verbose);
bool CliVerbose();
void CliTell(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True for "-" and for paths that name no regular file a load could read in
// place (a pipe, /dev/stdin, a process substitution).
bool IsStreamPath(const char* path);

// A fresh folder for a data file bound for standard output, removed with
// what is in it when the object goes.
class StreamFolder
{
  public:
    StreamFolder() = default;
    ~StreamFolder();
    StreamFolder(const StreamFolder&) = delete;
    StreamFolder& operator=(const StreamFolder&) = delete;
    // Makes the folder; false when it cannot be made (errno tells).
    bool Make();
    // A path in the folder for a file named after leaf (a plain list name).
    std::string PathFor(const char* leaf) const;

  private:
    std::string fFolder;
};

// An input file: a path as it is, or the stream it names copied whole to a
// file of its own in a temporary folder (the loaders read regular files),
// the captions the stream began with written as its layout.
class InputFile
{
  public:
    // captions: a data file's stream may begin with its captions.
    InputFile(const char* given, bool captions);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when the stream could not be read (Problem tells).
    bool Ready() const { return fReady; }
    const char* Path() const { return fPath.c_str(); }
    // As the user named it, for messages.
    const char* Name() const { return fGiven; }
    const std::string& Problem() const { return fProblem; }

  private:
    const char* fGiven;
    std::string fPath;
    bool fReady = true;
    std::string fProblem;
    StreamFolder fFolder;
};

// A list loaded from a data file; it goes with the process (EndWithProcess).
class LoadedList
{
  public:
    explicit LoadedList(const char* path);
    ~LoadedList();
    LoadedList(const LoadedList&) = delete;
    LoadedList& operator=(const LoadedList&) = delete;

    bool Loaded() const { return fLoaded; }
    ListHead* operator->() const { return fList; }
    ListHead* Get() const { return fList; }
    const char* Problem() const { return fProblem.text; }
    const InputFile& Input() const { return fInput; }
    // The path the list was read from (a stream's own path).
    const char* Path() const { return fInput.Path(); }
    // Its fields' captions ("ID<n>" where it has none).
    const std::vector<std::string>& Captions();
    // Prints why it was not loaded; the exit status 1.
    int CannotLoad() const;

  private:
    InputFile fInput;
    ListHead* fList;
    bool fLoaded = false;
    bool fHaveCaptions = false;
    std::vector<std::string> fCaptions;
    ListFileProblem fProblem;
};

// Saves the list to out safely (ListSave), or for "-" writes it to
// standard output: through a save to a temporary folder, so that standard
// output gets the bytes and captions a save makes. False with a message.
bool SaveListTo(ListHead* list, const char* out, const char* command);
// Copies the data file at path to standard output, with its captions in
// front when standard output is a pipe. False when it cannot be read or
// written.
bool StreamDataFile(const char* path);

// A card number (from 0) as the commands take it: digits only, 32 bits.
bool ParseCardNumber(const char* text, uint32* value);
// The fields of a comma-separated list of names in the list; false (with
// the message, exit status 2) when one is not found.
bool FieldsOfList(const char* command, LoadedList& list, const char* names,
                  std::vector<int32>* fields);

// Tells a parser's problem in the command's words and answers 2; the usage
// line follows.
int ArgumentProblem(const char* command, const CliArguments& args, const char* usage);
// Prints "dravo-cli COMMAND: text" and answers status.
int CommandFails(const char* command, int status, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Flushes standard output; a failed write is a failed command.
int FinishOutput(int status);
