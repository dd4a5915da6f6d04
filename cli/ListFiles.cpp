/*
 * Brings a list file or a stream into memory for the commands and carries data back out to a file
 * or to standard output. A LoadedList owns an InputFile, which leaves a regular file where it is
 * but copies a stream into a StreamFolder, so the loader gets a path either way. StreamDataFile
 * puts captions before the data on a pipe in the form the InputFile constructor takes apart, so
 * the two have to change together. ArgumentProblem, CommandFails and CannotLoad print to standard
 * error and return an exit status, which lets a caller return the call itself.
 */
#include "cli/ListFiles.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/Formats.h"
#include "import/Csv.h"
#include "platform/support/StringUtil.h"
#include "store/FieldNames.h"

namespace {

bool sVerbose = false;

// Goes on after a short write: if 4 of 10 bytes are taken, the next call offers the other 6. An
// interrupted call is repeated, and a write of 0 bytes counts as a failure so that the loop cannot
// spin forever. Length 0 succeeds without a call.
bool WriteAll(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        length -= size_t(n);
    }
    return true;
}

// Reads fd to its end; false on a read error.
bool ReadAll(int fd, std::string* bytes)
{
    // Bytes are appended, so what was read before an error stays in the string. A caller has to
    // look at the result before using them.
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes->append(buffer, size_t(n));
    }
}

// The steady clock does not jump when the system time is set, so the difference is never negative.
double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

void SetCliVerbose(bool verbose)
{
    sVerbose = verbose;
}

bool CliVerbose()
{
    return sVerbose;
}

void CliTell(const char* format, ...)
{
    if (!sVerbose)
        return;
    fputs("dravo-cli: ", stderr);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
}

// stat follows links, so a link is judged by what it leads to. A path that does not exist is no
// stream, and the error is left to whoever opens it.
bool IsStreamPath(const char* path)
{
    if (path == nullptr)
        return false;
    if (strcmp(path, "-") == 0)
        return true;
    struct stat st;
    return stat(path, &st) == 0 &&
           (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode));
}

// Keeps the given pointer for Name(), so the string has to outlive this object. A path that is no
// stream is not opened here: Ready() stays true, and a missing file shows up only when it is
// loaded.
InputFile::InputFile(const char* given, bool captions) : fGiven(given), fPath(given ? given : "")
{
    if (!IsStreamPath(given))
        return;
    // Set back to true only at the very end, so each early return below leaves the object not
    // ready.
    fReady = false;
    const bool standardInput = strcmp(given, "-") == 0;
    int in = standardInput ? 0 : open(given, O_RDONLY | O_CLOEXEC);
    std::string bytes;
    const bool read = in >= 0 && ReadAll(in, &bytes);
    // Saved at once, because close may change errno before the message is made.
    const int error = errno;
    // Leaves out -1, a failed open, and 0, standard input, which this object did not open.
    if (in > 0)
        close(in);
    if (!read) {
        fProblem = strerror(error);
        return;
    }
    std::vector<std::string> names;
    size_t skip = 0;
    // Compared with an explicit size because the mark begins with a NUL byte, where a C string
    // comparison would stop at once.
    if (captions && bytes.compare(0, kCaptionsMarkSize, kCaptionsMark, kCaptionsMarkSize) == 0) {
        // Without a line end the bytes are not taken as captions, and skip stays 0 so that they
        // remain data.
        size_t end = bytes.find('\n', kCaptionsMarkSize);
        if (end != std::string::npos) {
            // The mark is 9 bytes long. With "A", 0x02, "B", 0x02 and the line end after it, the
            // names start at 9 and 11, and start then reaches end at 13, so the closing 0x02 adds
            // no empty caption. A 0x02 beyond the line end belongs to the data and is not used as
            // a stop.
            for (size_t start = kCaptionsMarkSize; start < end;) {
                size_t stop = bytes.find('\x02', start);
                if (stop == std::string::npos || stop > end)
                    stop = end;
                names.push_back(bytes.substr(start, stop - start));
                start = stop + 1;
            }
            skip = end + 1;
        }
    }
    if (!fFolder.Make()) {
        fProblem = std::string("no temporary folder: ") + strerror(errno);
        return;
    }
    fPath = fFolder.PathFor("stdin");
    // O_EXCL insists on a new file and 0600 keeps it to the user, since it holds the whole stream.
    int fd = open(fPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && WriteAll(fd, bytes.data() + skip, bytes.size() - skip);
    // close is part of the test because some write errors are reported only there. It also runs
    // when WriteAll failed, so the descriptor does not stay open.
    if (fd < 0 || close(fd) != 0 || !written) {
        fProblem = std::string("cannot keep the stream: ") + strerror(errno);
        return;
    }
    // Comes after the data, because the layout is attached to the file at this path.
    if (!names.empty())
        WriteCaptionLayout(fPath.c_str(), names);
    fReady = true;
    CliTell("read %zu bytes from %s", bytes.size(), standardInput ? "standard input" : given);
}

InputFile::~InputFile() = default;

LoadedList::LoadedList(const char* path) : fInput(path, true), fList(ListCreate())
{
    if (fList == nullptr) {
        BoundedCopy(fProblem.text, "no memory");
        return;
    }
    if (!fInput.Ready()) {
        BoundedCopy(fProblem.text, fInput.Problem().c_str());
        return;
    }
    auto start = std::chrono::steady_clock::now();
    // Only 1 counts as loaded. For any other answer fProblem holds the reason that CannotLoad
    // prints.
    fLoaded = OpenFileInList(fList, fInput.Path(), 0, &fProblem) == 1;
    if (fLoaded)
        CliTell("read %lu cards of %ld fields from '%s' in %.3f s",
                static_cast<unsigned long>(fList->anzahl), static_cast<long>(fList->AnzCells),
                fInput.Name(), SecondsSince(start));
    // Printed even without --verbose, because the user loses something, though the list still
    // counts as loaded.
    if (fLoaded && fProblem.tagsDropped)
        fprintf(stderr,
                "dravo-cli: warning: the tags kept with '%s' were set on other cards (another "
                "program changed it): read without tags\n",
                fInput.Name());
}

LoadedList::~LoadedList()
{
    // Runs before the members are destroyed, so a stream's temporary file is still there while the
    // list is ended.
    EndWithProcess(fList);
}

const std::vector<std::string>& LoadedList::Captions()
{
    // The captions are read at the first call and kept. A flag marks this rather than an empty
    // vector, which can be a valid answer and would be read again each time.
    if (!fHaveCaptions) {
        fHaveCaptions = true;
        fCaptions = ReadFieldCaptions(fInput.Path(), fList != nullptr ? fList->AnzCells : 0);
    }
    return fCaptions;
}

int LoadedList::CannotLoad() const
{
    fprintf(stderr, "dravo-cli: cannot read '%s' as a list: %s\n", fInput.Name(), Problem());
    return 1;
}

bool StreamFolder::Make()
{
    // A second call keeps the first folder, so it cannot be lost without being removed.
    if (!fFolder.empty())
        return true;
    const char* tmp = getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/dravo-cli-XXXXXX";
    // mkdtemp replaces the six X in the string itself, hence the writable data(). fFolder is set
    // only after success, so the destructor never goes after a folder that was not made here.
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    fFolder = pattern;
    return true;
}

StreamFolder::~StreamFolder()
{
    if (fFolder.empty())
        return;
    // Deletes plain files only, not folders inside. rmdir works only on an empty folder, so files
    // have to be put directly into this one.
    if (DIR* dir = opendir(fFolder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                unlink((fFolder + "/" + entry->d_name).c_str());
        }
        closedir(dir);
    }
    rmdir(fFolder.c_str());
}

std::string StreamFolder::PathFor(const char* leaf) const
{
    // A null leaf, or one that is no plain list name, becomes "list".
    return fFolder + "/" + (leaf != nullptr && IsPlainListName(leaf) ? leaf : "list");
}

bool StreamDataFile(const char* path)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The file is read whole before the first byte goes out, so a read error leaves standard
    // output untouched.
    std::string bytes;
    const bool read = ReadAll(fd, &bytes);
    close(fd);
    if (!read)
        return false;
    struct stat st;
    // Redirected to a regular file or shown on a terminal, the data goes out without captions. A
    // failed fstat is treated the same way.
    const bool pipe = fstat(1, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
    // The writes below go directly to descriptor 1, so text still waiting in stdio has to leave
    // first to keep its place.
    if (fflush(stdout) != 0)
        return false;
    if (pipe) {
        // Counted from the cards; a file without cards keeps what its layout names.
        int32 fields = 0;
        // Finds the largest number of 0x02 bytes between two 0x01 bytes: a card with two followed
        // by a card with one gives 2.
        for (size_t i = 0, n = 0; i < bytes.size(); i++) {
            if (bytes[i] == '\x01')
                n = 0;
            else if (bytes[i] == '\x02' && int32(++n) > fields)
                fields = int32(n);
        }
        std::vector<std::string> captions = ReadFieldCaptions(path, fields < 20 ? 20 : fields);
        // Only the captions of the layout itself travel, not generated names.
        while (!captions.empty() && captions.back() == "ID" + std::to_string(captions.size() - 1))
            captions.pop_back();
        // Generated names were dropped from the end only: "Name", "ID1", "ID2" leaves "Name", but
        // "Name", "ID1", "City" stays whole, as a caption is matched to its field by position.
        if (!captions.empty()) {
            std::string head(kCaptionsMark, kCaptionsMarkSize);
            for (std::string caption : captions) {
                for (char& c : caption) {
                    // Either byte inside a caption would split it or end the header early when it
                    // is read back, so it becomes a space.
                    if (c == '\x02' || c == '\n')
                        c = ' ';
                }
                head += caption + '\x02';
            }
            head += '\n';
            if (!WriteAll(1, head.data(), head.size()))
                return false;
        }
    }
    return WriteAll(1, bytes.data(), bytes.size());
}

bool SaveListTo(ListHead* list, const char* out, const char* command)
{
    ListFileProblem problem;
    if (strcmp(out, "-") != 0) {
        if (!KeepVersionBeforeReplace(out))
            return false;
        if (ListSave(list, out, &problem))
            return true;
        // problem.saved is asked first: the new file may be in place although the save reports a
        // failure. Otherwise the message depends on whether a file exists at out now.
        fprintf(stderr, "dravo-cli %s: cannot save '%s': %s (%s)\n", command, out, problem.text,
                problem.saved                ? "the new file is in place, but may not last a crash"
                : FileIdentityOf(out).exists ? "the old file is unchanged"
                                             : "no file was made");
        return false;
    }
    StreamFolder folder;
    std::string path = folder.PathFor(list->DFName);
    if (!folder.Make() || !ListSave(list, path.c_str(), &problem) ||
        !StreamDataFile(path.c_str())) {
        fprintf(stderr, "dravo-cli %s: cannot write the list to standard output: %s\n", command,
                problem.text[0] != '\0' ? problem.text : strerror(errno));
        return false;
    }
    return true;
}

bool ParseCardNumber(const char* text, uint32* value)
{
    // strtoull would accept leading spaces and a sign, so the first character has to be a digit.
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    // strtoull sets errno on overflow but does not clear it. The limit is 32 bits: 4294967295 is
    // accepted, 4294967296 is refused, and *value is written only on success.
    errno = 0;
    char* end = nullptr;
    unsigned long long number = strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || number > 0xffffffffull)
        return false;
    *value = static_cast<uint32>(number);
    return true;
}

bool FieldsOfList(const char* command, LoadedList& list, const char* names,
                  std::vector<int32>* fields)
{
    std::string problem;
    if (FindFieldsByNames(list.Captions(), names, fields, &problem))
        return true;
    // The status CommandFails returns is dropped here, so a caller has to return 2 itself when
    // this answers false.
    CommandFails(command, 2, "%s", problem.empty() ? "no field is named" : problem.c_str());
    return false;
}

int ArgumentProblem(const char* command, const CliArguments& args, const char* usage)
{
    // When the parser found no problem, as with a missing word, no branch applies and only the
    // usage line is printed.
    if (args.Problem() == kCliUnknownOption)
        fprintf(stderr, "dravo-cli %s: unknown option %s\n", command, args.ProblemWord());
    else if (args.Problem() == kCliMissingValue)
        fprintf(stderr, "dravo-cli %s: %s needs a value\n", command, args.ProblemWord());
    else if (args.Problem() == kCliRepeatedOption)
        fprintf(stderr, "dravo-cli %s: %s is given twice\n", command, args.ProblemWord());
    else if (args.Problem() == kCliTooManyWords)
        fprintf(stderr, "dravo-cli %s: one word too many: '%s'\n", command, args.ProblemWord());
    fprintf(stderr, "usage: dravo-cli %s\n", usage);
    return 2;
}

int CommandFails(const char* command, int status, const char* format, ...)
{
    fprintf(stderr, "dravo-cli %s: ", command);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    return status;
}

int FinishOutput(int status)
{
    // OutFlush empties the buffer of the Out functions before stdio is flushed. ferror adds write
    // errors that happened earlier, so a cut-off result cannot end with status 0.
    if (!OutFlush() || fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "dravo-cli: cannot write the result: %s\n", strerror(errno));
        return 1;
    }
    return status;
}
