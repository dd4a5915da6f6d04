// The result stream of a report store and its finishing: rename and type
// from "TARGET$", open through the Tracker, or send to the printer port.

#include "report/ResultStream.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/Node.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "report/ReportPlatform.h"
#include "store/FileToRam.h"

namespace {

const char* ResultFileName(int type)
{
    switch (type) {
    case 1:
        return "output";
    case 2:
        return "toprint";
    default:
        return "edit";
    }
}

} // namespace

ResultStream::ResultStream(VarStore& store)
    : fStore(store), fStreamType(0), fStream(nullptr), fStreamOpened(false), fStreamOwned(false),
      fResultErrors(0)
{
    fStreamPath[0] = '\0';
    fResultErrorText.clear();
}

ResultStream::~ResultStream()
{
    CloseHandle();
}

void ResultStream::NoteResultError(int error, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    if (fResultErrors == 0)
        fResultErrorText = text;
    fResultErrors |= error;
    DiagPrintf("%s\n", text.c_str());
}

namespace {

bool IsFolder(const char* path)
{
    struct stat st;
    return lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool ResultStream::TypeTemporary(const char* tempPath, void* self)
{
    ResultStream* stream = static_cast<ResultStream*>(self);
    stream->fTypeFailed = !TypeResultFile(tempPath, stream->fResultType);
    return !stream->fTypeFailed;
}

void ResultStream::NameBrowserResult()
{
    bool haveTarget = fStore.FindeID("TARGET$");
    DiagPrintf("Target$     :'%s'\n", haveTarget ? fStore.CurValue() : "");
    char extension[kVarValueMax + 1];
    BoundedCopy(extension,
                haveTarget && strlen(fStore.CurValue()) > 2 ? fStore.CurValue() : ".txt");
    DiagPrintf("InvalidTarget  now:'%s'\n", extension);
    char newPath[kStreamPathSize];
    int n = snprintf(newPath, sizeof(newPath), "%s%s", fStreamPath, extension);
    // The extension comes from the report: it may only extend the name.
    if (strchr(extension, '/') != nullptr) {
        NoteResultError(kResultNotRenamed,
                        "result file '%s' not renamed: the extension '%s' holds a '/'", fStreamPath,
                        extension);
    } else if (n < 0 || n >= static_cast<int>(sizeof(newPath))) {
        NoteResultError(kResultNotRenamed, "result file '%s' not renamed: name too long",
                        fStreamPath);
    } else if (IsFolder(newPath)) {
        // A folder at the name cannot be replaced: the result keeps its own.
        NoteResultError(kResultNotRenamed, "result file '%s' not renamed to '%s': %s", fStreamPath,
                        newPath, strerror(EISDIR));
    } else if (!fResultFile.Retarget(newPath)) {
        NoteResultError(kResultNotRenamed, "result file '%s' not renamed to '%s'", fStreamPath,
                        newPath);
    } else {
        BoundedCopy(fStreamPath, newPath);
    }
    fResultType = strstr(extension, "tx")   ? "text/plain"
                  : strstr(extension, "ht") ? "text/html"
                                            : "application/octet-stream";
    fTypeFailed = false;
    fResultFile.SetBeforeRename(&TypeTemporary, this);
}

bool ResultStream::FinishResultFile(bool good)
{
    if (!fResultFile.IsOpen())
        return good;
    if (!good) {
        fResultFile.Abort();
        return false;
    }
    const bool committed = fResultFile.Commit();
    const char* type = fResultType;
    fResultType = nullptr;
    if (!committed) {
        // Without its type the result is not made: the old one stays.
        if (type != nullptr && fTypeFailed)
            NoteResultError(kResultNotTyped | kResultNotCreated, "result file '%s' not typed %s",
                            fStreamPath, type);
        else
            NoteResultError(kResultNotCreated, "result file '%s' not created: %s", fStreamPath,
                            fResultFile.Error());
        return false;
    }
    return true;
}

void ResultStream::CloseHandle()
{
    if (fStream != nullptr && fStreamOwned) {
        // A stream left unfinished still replaces the old result when whole.
        bool good = fflush(fStream) == 0 && !(fResultErrors & kResultWriteFailed);
        good = fclose(fStream) == 0 && good;
        FinishResultFile(good);
    }
    fStream = nullptr;
    fStreamOwned = false;
}

FILE* ResultStream::SetStreamTo(int type, const char* folder)
{
    char results[kStreamPathSize];
    if (snprintf(results, sizeof(results), "%s_RESULTS/", folder ? folder : "") >=
        static_cast<int>(sizeof(results))) {
        results[0] = '\0';
        CloseHandle();
        fStreamType = type;
        fStreamOpened = true;
        fResultErrors = 0;
        fResultErrorText.clear();
        NoteResultError(kResultNotCreated, "result file not created: its path is too long");
        return nullptr;
    }
    return SetStreamToFolder(type, results);
}

FILE* ResultStream::SetStreamToFolder(int type, const char* resultsFolder)
{
    fStreamType = type;
    CloseHandle();
    fStreamOpened = true;
    fResultErrors = 0;
    fResultErrorText.clear();
    int n = snprintf(fStreamPath, sizeof(fStreamPath), "%s%s", resultsFolder ? resultsFolder : "",
                     ResultFileName(type));
    if (n < 0 || n >= static_cast<int>(sizeof(fStreamPath))) {
        NoteResultError(kResultNotCreated, "result file not created: its path is too long");
        return nullptr;
    }
    // Written beside the name and renamed over it when whole: a failed write
    // keeps the old result, and a link planted at the name is replaced, not
    // followed.
    if (!fResultFile.Open(fStreamPath, {.attributes = B_SAFE_FRESH_ATTRIBUTES,
                                        .keepMode = false,
                                        .newMode = 0644,
                                        .followLink = false})) {
        NoteResultError(kResultNotCreated, "result file '%s' not created: %s", fStreamPath,
                        strerror(fResultFile.ErrorCode()));
        return nullptr;
    }
    // The stream writes a copy of the writer's descriptor; the writer syncs,
    // closes and renames its own when the stream is done.
    int fd = dup(fResultFile.Descriptor());
    fStream = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (fStream == nullptr) {
        if (fd >= 0)
            close(fd);
        fResultFile.Abort();
        NoteResultError(kResultNotCreated, "result file '%s' not created: %s", fStreamPath,
                        strerror(errno));
        return nullptr;
    }
    setvbuf(fStream, nullptr, _IOFBF, 1 << 16);
    fStreamOwned = true;
    return fStream;
}

void ResultStream::SetStreamToHandle(int type, FILE* handle)
{
    CloseHandle();
    fStreamType = type;
    BoundedCopy(fStreamPath, "-");
    fStream = handle;
    fStreamOwned = false;
    // A stream of the caller is never finished here.
    fStreamOpened = false;
    fResultErrors = 0;
    fResultErrorText.clear();
}

void ResultStream::OUT(const char* text)
{
    if (text != nullptr)
        Write(text, strlen(text));
}

void ResultStream::Write(const char* bytes, size_t length)
{
    if (fStream == nullptr || bytes == nullptr)
        return;
    if (fwrite(bytes, 1, length, fStream) != length && !(fResultErrors & kResultWriteFailed))
        NoteResultError(kResultWriteFailed, "result file '%s' not written: %s", fStreamPath,
                        strerror(errno));
}

bool ResultStream::CloseStream(int target, bool show)
{
    if (!fStreamOpened)
        return true;
    fStreamOpened = false;
    if (fStream != nullptr && fStreamOwned) {
        bool good = fflush(fStream) == 0;
        int error = errno;
        good = fclose(fStream) == 0 && good;
        if (!good && !(fResultErrors & kResultWriteFailed))
            NoteResultError(kResultWriteFailed, "result file '%s' not written: %s", fStreamPath,
                            strerror(error));
        // The browser's result gets its name and type before it is renamed
        // into place: it appears whole, typed, under its final name.
        if (target == 1 && good && !(fResultErrors & kResultWriteFailed))
            NameBrowserResult();
        FinishResultFile(good && !(fResultErrors & kResultWriteFailed));
    }
    fStream = nullptr;
    fStreamOwned = false;
    DiagPrintf("CLOSED:%d|%d '%s'\n", static_cast<int>(fStreamType), target, fStreamPath);
    // A result not written whole is neither renamed, opened nor printed: the
    // old one at its name is not this job's.
    if (fResultErrors & (kResultNotCreated | kResultWriteFailed))
        return false;

    if (show && fStreamType != 2 && !OpenResultFile(fStreamPath))
        NoteResultError(kResultNotOpened, "result file '%s' not opened", fStreamPath);

    if (fStreamType == 2) {
        FileToRam buffer(fStreamPath);
        if (buffer.flag != 1) {
            NoteResultError(kResultNotPrinted, "result file '%s' not printed: not readable",
                            fStreamPath);
        } else if (buffer.size > 0 && !PrintBuffer(buffer)) {
            NoteResultError(kResultNotPrinted, "result file '%s' not printed", fStreamPath);
        }
    }
    return fResultErrors == 0;
}
