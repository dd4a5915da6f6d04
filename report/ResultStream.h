#pragma once
// The result of a report run: a file in the results folder named after its
// target ("edit", "output", "toprint"), written beside its name and renamed
// over it when whole, or a stream the caller owns (standard output).
// CloseStream finishes it: the browser's result is renamed to the extension
// of "TARGET$" and typed, the result opened through the Tracker or sent to
// the printer port. Every failure is noted (ResultErrors); a result that was
// not written whole is neither renamed, opened nor printed.

#include <cstdio>
#include <string>

#include "platform/storage/SafeFile.h"
#include "platform/support/SupportDefs.h"
#include "report/VarStore.h"

// What went wrong with the result of a store; several may be set.
enum {
    kResultNotCreated = 1 << 0,
    kResultWriteFailed = 1 << 1,
    kResultNotRenamed = 1 << 2,
    kResultNotTyped = 1 << 3,
    kResultNotOpened = 1 << 4,
    kResultNotPrinted = 1 << 5,
};

class ResultStream
{
  public:
    // The store gives "TARGET$" when the result is finished.
    explicit ResultStream(VarStore& store);
    ~ResultStream();
    ResultStream(const ResultStream&) = delete;
    ResultStream& operator=(const ResultStream&) = delete;

    // Into folder + "_RESULTS/"; the stream, or null (noted) when the file
    // cannot be made.
    FILE* SetStreamTo(int type, const char* folder);
    // The same with the result folder given whole (ending in "/").
    FILE* SetStreamToFolder(int type, const char* resultsFolder);
    // Writes into a stream the caller owns (standard output); never finished.
    void SetStreamToHandle(int type, FILE* handle);
    void OUT(const char* text);
    // OUT of length bytes.
    void Write(const char* bytes, size_t length);
    // Finishes the result; false when any step failed (see ResultErrors).
    bool CloseStream(int target, bool show);
    int ResultErrors() const { return fResultErrors; }
    // A short text for the first failure, empty when none.
    const char* ResultErrorText() const { return fResultErrorText.c_str(); }

    // The result's path ("-" for the caller's stream), its type and stream.
    const char* StreamPath() const { return fStreamPath; }
    int32 StreamType() const { return fStreamType; }
    FILE* Stream() const { return fStream; }

  private:
    void NoteResultError(int error, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void CloseHandle();
    // Renames the temporary result over the path when good, else removes it.
    bool FinishResultFile(bool good);
    // The browser's result: its name from the extension of "TARGET$" and the
    // type that goes with it, both given to the writer before the commit.
    void NameBrowserResult();
    static bool TypeTemporary(const char* tempPath, void* self);

    VarStore& fStore;
    int32 fStreamType;
    char fStreamPath[kStreamPathSize];
    FILE* fStream;
    bool fStreamOpened;
    bool fStreamOwned;
    int fResultErrors;
    // (a path of any length and its reason)
    std::string fResultErrorText;
    // The result is written beside the path and renamed over it when whole.
    SafeFileWriter fResultFile;
    // The type the result gets at its commit (the browser's), or null.
    const char* fResultType = nullptr;
    bool fTypeFailed = false;
};
