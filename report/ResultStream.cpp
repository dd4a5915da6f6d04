// The result stream of a report store and its finishing: rename and type
// from "TARGET$", open through the Tracker, or send to the printer port.

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <unistd.h>

#include "platform/storage/Node.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "report/ReportPlatform.h"
#include "report/VyVarRam.h"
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

void VyVarRam::NoteResultError(int error, const char* format, ...)
{
    char text[sizeof(fResultErrorText)];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (fResultErrors == 0)
        BoundedCopy(fResultErrorText, text);
    fResultErrors |= error;
    DiagPrintf("%s\n", text);
}

bool VyVarRam::FinishResultFile(bool good)
{
    if (!fResultFile.IsOpen())
        return good;
    if (!good) {
        fResultFile.Abort();
        return false;
    }
    if (!fResultFile.Commit()) {
        NoteResultError(kResultNotCreated, "result file '%s' not created: %s", streamPath,
                        fResultFile.Error());
        return false;
    }
    return true;
}

void VyVarRam::CloseHandle()
{
    if (stream != nullptr && fStreamOwned) {
        // A stream left unfinished still replaces the old result when whole.
        bool good = fflush(stream) == 0 && !(fResultErrors & kResultWriteFailed);
        good = fclose(stream) == 0 && good;
        FinishResultFile(good);
    }
    stream = nullptr;
    fStreamOwned = false;
}

FILE* VyVarRam::SetStreamTo(int type, const char* folder)
{
    char results[kStreamPathSize];
    if (snprintf(results, sizeof(results), "%s_RESULTS/", folder ? folder : "") >=
        static_cast<int>(sizeof(results))) {
        results[0] = '\0';
        CloseHandle();
        streamType = type;
        fStreamOpened = true;
        fResultErrors = 0;
        fResultErrorText[0] = '\0';
        NoteResultError(kResultNotCreated, "result file not created: its path is too long");
        return nullptr;
    }
    return SetStreamToFolder(type, results);
}

FILE* VyVarRam::SetStreamToFolder(int type, const char* resultsFolder)
{
    streamType = type;
    CloseHandle();
    fStreamOpened = true;
    fResultErrors = 0;
    fResultErrorText[0] = '\0';
    int n = snprintf(streamPath, sizeof(streamPath), "%s%s", resultsFolder ? resultsFolder : "",
                     ResultFileName(type));
    if (n < 0 || n >= static_cast<int>(sizeof(streamPath))) {
        NoteResultError(kResultNotCreated, "result file not created: its path is too long");
        return nullptr;
    }
    // Written beside the name and renamed over it when whole: a failed write
    // keeps the old result, and a link planted at the name is replaced, not
    // followed.
    if (!fResultFile.Open(streamPath, {.attributes = B_SAFE_FRESH_ATTRIBUTES,
                                       .keepMode = false,
                                       .newMode = 0644,
                                       .followLink = false})) {
        NoteResultError(kResultNotCreated, "result file '%s' not created: %s", streamPath,
                        strerror(fResultFile.ErrorCode()));
        return nullptr;
    }
    // The stream writes a copy of the writer's descriptor; the writer syncs,
    // closes and renames its own when the stream is done.
    int fd = dup(fResultFile.Descriptor());
    stream = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (stream == nullptr) {
        if (fd >= 0)
            close(fd);
        fResultFile.Abort();
        NoteResultError(kResultNotCreated, "result file '%s' not created: %s", streamPath,
                        strerror(errno));
        return nullptr;
    }
    setvbuf(stream, nullptr, _IOFBF, 1 << 16);
    fStreamOwned = true;
    return stream;
}

void VyVarRam::SetStreamToHandle(int type, FILE* handle)
{
    CloseHandle();
    streamType = type;
    BoundedCopy(streamPath, "-");
    stream = handle;
    fStreamOwned = false;
    // A stream of the caller is never finished here.
    fStreamOpened = false;
    fResultErrors = 0;
    fResultErrorText[0] = '\0';
}

void VyVarRam::OUT(const char* text)
{
    if (stream == nullptr || text == nullptr)
        return;
    size_t length = strlen(text);
    if (fwrite(text, 1, length, stream) != length && !(fResultErrors & kResultWriteFailed))
        NoteResultError(kResultWriteFailed, "result file '%s' not written: %s", streamPath,
                        strerror(errno));
}

bool VyVarRam::CloseStream(int target, bool show)
{
    if (!fStreamOpened)
        return true;
    fStreamOpened = false;
    if (stream != nullptr && fStreamOwned) {
        bool good = fflush(stream) == 0;
        int error = errno;
        good = fclose(stream) == 0 && good;
        if (!good && !(fResultErrors & kResultWriteFailed))
            NoteResultError(kResultWriteFailed, "result file '%s' not written: %s", streamPath,
                            strerror(error));
        FinishResultFile(good && !(fResultErrors & kResultWriteFailed));
    }
    stream = nullptr;
    fStreamOwned = false;
    DiagPrintf("CLOSED:%d|%d '%s'\n", static_cast<int>(streamType), target, streamPath);
    // A result not written whole is neither renamed, opened nor printed: the
    // old one at its name is not this job's.
    if (fResultErrors & (kResultNotCreated | kResultWriteFailed))
        return false;

    if (target == 1) {
        bool haveTarget = FindeID("TARGET$");
        DiagPrintf("Target$     :'%s'\n", haveTarget ? curValue : "");
        char extension[kVarValueMax + 1];
        BoundedCopy(extension, haveTarget && strlen(curValue) > 2 ? curValue : ".txt");
        DiagPrintf("InvalidTarget  now:'%s'\n", extension);
        char newPath[kStreamPathSize];
        int n = snprintf(newPath, sizeof(newPath), "%s%s", streamPath, extension);
        // The extension comes from the report: it may only extend the name.
        if (strchr(extension, '/') != nullptr) {
            NoteResultError(kResultNotRenamed,
                            "result file '%s' not renamed: the extension '%s' holds a '/'",
                            streamPath, extension);
        } else if (n < 0 || n >= static_cast<int>(sizeof(newPath))) {
            NoteResultError(kResultNotRenamed, "result file '%s' not renamed: name too long",
                            streamPath);
        } else if (RenameNode(streamPath, newPath) != B_OK) {
            NoteResultError(kResultNotRenamed, "result file '%s' not renamed to '%s': %s",
                            streamPath, newPath, strerror(errno));
        } else {
            BoundedCopy(streamPath, newPath);
        }
        const char* type = strstr(extension, "tx")   ? "text/plain"
                           : strstr(extension, "ht") ? "text/html"
                                                     : "application/octet-stream";
        if (!TypeResultFile(streamPath, type))
            NoteResultError(kResultNotTyped, "result file '%s' not typed %s", streamPath, type);
    }

    if (show && streamType != 2 && !OpenResultFile(streamPath))
        NoteResultError(kResultNotOpened, "result file '%s' not opened", streamPath);

    if (streamType == 2) {
        FileToRam buffer(streamPath);
        if (buffer.flag != 1) {
            NoteResultError(kResultNotPrinted, "result file '%s' not printed: not readable",
                            streamPath);
        } else if (buffer.size > 0 && !PrintBuffer(buffer)) {
            NoteResultError(kResultNotPrinted, "result file '%s' not printed", streamPath);
        }
    }
    return fResultErrors == 0;
}
