#include "store/DataFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>

#include "platform/storage/Node.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/CardPieces.h"
#include "store/Fields.h"
#include "store/FileToRam.h"
#include "store/ListStorage.h"
#include "store/ParallelWork.h"
#include "store/ProgramFolder.h"
#include "store/SafeFile.h"
#include "store/TagAttribute.h"

namespace {
const char kCardMark = 0x01;

const char* const kDataType = "text/x-dv_data";

const char* LeafOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Fills problem (when asked for) with error and its text for the user.
void Note(ListFileProblem* problem, int error, const char* text = nullptr)
{
    if (problem == nullptr)
        return;
    problem->error = error;
    problem->saved = false;
    if (text != nullptr) {
        BoundedCopy(problem->text, text);
        return;
    }
    switch (error) {
    case ENAMETOOLONG:
        snprintf(problem->text, sizeof(problem->text), "the path is longer than %d bytes",
                 B_PATH_NAME_LENGTH - 1);
        break;
    case EFBIG:
        BoundedCopy(problem->text, "the file is 2 GB or more");
        break;
    case EINVAL:
        BoundedCopy(problem->text, "it is not a regular file");
        break;
    case EAGAIN:
        BoundedCopy(problem->text, "the file changed while it was read");
        break;
    case ENOMEM:
        BoundedCopy(problem->text, "not enough memory");
        break;
    default:
        BoundedCopy(problem->text, strerror(error));
        break;
    }
}

const char kBadName[] = "its name cannot name a list";

// Whether two paths name the same file (both must exist).
bool SameFile(const char* one, const char* other)
{
    struct stat a, b;
    return stat(one, &a) == 0 && stat(other, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// ProgramFolder() + "_DATA/" + name, refused when name is no plain list name.
bool DataPath(char* buffer, size_t size, const char* name)
{
    if (!CheckListName(name))
        return false;
    int n = snprintf(buffer, size, "%s%s/%s", ProgramFolder(), "_DATA", name);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        DiagPrintf("data file path too long: '%s'\n", name);
        return false;
    }
    return true;
}
} // namespace

int ListSave(ListHead* list)
{
    if (list == nullptr) {
        DiagPrintf(" No List!\n");
        return 0;
    }
    char path[B_PATH_NAME_LENGTH + 64];
    if (!DataPath(path, sizeof(path), list->DFName))
        return 0;
    return ListSave(list, path);
}

int ListSave(ListHead* list, const char* path, ListFileProblem* problem)
{
    return ListSave(list, path, problem, nullptr, nullptr);
}

// A path the loader can read again: within the path limit, its leaf a list
// name. What cannot be loaded again is not written.
namespace {

// The bytes of a run of cards as the data file holds them (each 0x01, then
// its text), gathered to be written with one call.
class SaveRun
{
  public:
    SaveRun() = default;
    ~SaveRun() { free(fBytes); }
    SaveRun(const SaveRun&) = delete;
    SaveRun& operator=(const SaveRun&) = delete;
    void Add(const char* text)
    {
        const size_t length = strlen(text);
        if (fRoom - fSize < length + 1 && !Grow(length + 1))
            return;
        fBytes[fSize] = kCardMark;
        memcpy(fBytes + fSize + 1, text, length);
        fSize += length + 1;
    }
    // The bytes from offset at on become the run's first ones.
    void KeepFrom(size_t at)
    {
        memmove(fBytes, fBytes + at, fSize - at);
        fSize -= at;
    }
    const char* Bytes() const { return fBytes; }
    size_t Size() const { return fSize; }
    // No memory for a card: the run is not whole.
    bool Failed() const { return fFailed; }

  private:
    bool Grow(size_t more)
    {
        size_t room = fRoom < (size_t(1) << 20) ? size_t(1) << 20 : 2 * fRoom;
        while (room - fSize < more)
            room *= 2;
        char* bytes = static_cast<char*>(realloc(fBytes, room));
        if (bytes == nullptr) {
            fFailed = true;
            return false;
        }
        fBytes = bytes;
        fRoom = room;
        return true;
    }

    char* fBytes = nullptr;
    size_t fSize = 0;
    size_t fRoom = 0;
    bool fFailed = false;
};

// Bytes a run holds before it goes out: the disk starts on each soon.
const size_t kSaveRunBytes = size_t(1) << 20;

// Writes the cards of list through writer in runs of about kSaveRunBytes,
// one call each. False when a write failed or a run found no memory.
bool WriteCards(ListHead* list, SafeFileWriter& writer, bool* noMemory)
{
    *noMemory = false;
    // A sorted list's cards lie out of order in memory: the nodes ahead are
    // fetched early along the index, their cards and texts along the chain.
    SaveRun run;
    Knot* far = list->first;
    Knot* near = list->first;
    for (int k = 0; k < 8 && far != nullptr; k++)
        far = far->next;
    for (int k = 0; k < 4 && near != nullptr; k++)
        near = near->next;
    uint32 i = 0;
    for (Knot* node = list->first; node != nullptr; node = node->next, i++) {
        if (list->index != nullptr && i + 16 < list->anzahl)
            __builtin_prefetch(list->index[i + 16]);
        if (far != nullptr) {
            __builtin_prefetch(far->card);
            far = far->next;
        }
        if (near != nullptr) {
            __builtin_prefetch(near->card->text);
            near = near->next;
        }
        run.Add(node->card->text);
        if (run.Size() >= kSaveRunBytes || node->next == nullptr) {
            if (run.Failed()) {
                *noMemory = true;
                return false;
            }
            // Whole runs go out; the bytes past them start the next run,
            // so that each write ends on a page the disk can take at once.
            const size_t whole =
                node->next == nullptr ? run.Size() : run.Size() / kSaveRunBytes * kSaveRunBytes;
            if (!writer.Write(run.Bytes(), whole))
                return false;
            run.KeepFrom(whole);
        }
    }
    return true;
}

} // namespace

static bool CanSaveTo(const char* path, ListFileProblem* problem)
{
    if (path == nullptr || strlen(path) >= B_PATH_NAME_LENGTH) {
        Note(problem, path == nullptr ? EINVAL : ENAMETOOLONG);
        return false;
    }
    if (!IsPlainListName(LeafOf(path))) {
        Note(problem, EINVAL, kBadName);
        return false;
    }
    return true;
}

int SaveEmptyDataFile(const char* path, ListFileProblem* problem,
                      bool (*finish)(const char* tempPath, void* data), void* data)
{
    if (!CanSaveTo(path, problem))
        return 0;
    SafeFileWriter writer;
    if (writer.Open(path, {.beforeRename = finish, .beforeRenameData = data}) &&
        writer.Commit(kDataType))
        return 1;
    DiagPrintf("LS: not saved: '%s' (%s)\n", path, writer.Error());
    if (problem != nullptr) {
        problem->error = writer.ErrorCode();
        problem->saved = writer.Replaced();
        BoundedCopy(problem->text, writer.Error());
    }
    return 0;
}

namespace {
// What a save puts on its temporary file beside the cards: the list's tags,
// then the caller's attributes.
struct SaveAttributes
{
    const ListHead* list; // null: no tags
    bool (*finish)(const char* tempPath, void* data);
    void* data;
};
} // namespace

static bool WriteListAttributes(const char* tempPath, void* data)
{
    const SaveAttributes* attributes = static_cast<const SaveAttributes*>(data);
    return WriteTagAttribute(attributes->list, tempPath) &&
           (attributes->finish == nullptr || attributes->finish(tempPath, attributes->data));
}

// Gives the list the tags its file keeps; tags of other content are told.
static void ReadListAttributes(ListHead* list, const char* path, ListFileProblem* problem)
{
    const bool stale = ReadTagAttribute(list, path) == kTagsStale;
    if (problem != nullptr)
        problem->tagsDropped = stale;
}

namespace {
// Where a save's bytes come from: write puts them all through the writer in
// order, answering false to stop (noMemory set when memory ran out).
struct CardSource
{
    bool (*write)(SafeFileWriter& writer, void* data, bool* noMemory);
    void* data;
};

struct ListCards
{
    ListHead* list;
};

bool WriteListCards(SafeFileWriter& writer, void* data, bool* noMemory)
{
    return WriteCards(static_cast<ListCards*>(data)->list, writer, noMemory);
}

// A save whose target and first checks are passed: the cards from source,
// the attributes of attributesFrom (or of the old file), the tags of tagsOf
// (none without a list), then finish; unchanged as for
// safe_write_options. On failure problem is filled and *replaced says
// whether the new file is in place all the same.
bool SaveCards(const char* path, const ListHead* tagsOf, const char* attributesFrom,
               const file_identity* unchanged, CardSource source, ListFileProblem* problem,
               bool (*finish)(const char* tempPath, void* data), void* data, bool* replaced)
{
    *replaced = false;
    SaveAttributes attributes{tagsOf, finish, data};
    safe_write_options options{.beforeRename = WriteListAttributes,
                               .beforeRenameData = &attributes};
    options.attributesFrom = attributesFrom;
    options.unchangedTarget = unchanged;
    SafeFileWriter writer;
    bool ok = writer.Open(path, options);
    bool noMemory = false;
    if (ok && !source.write(writer, source.data, &noMemory)) {
        ok = false;
        if (noMemory)
            writer.Abort();
    }
    if (ok)
        ok = writer.Commit(kDataType);
    if (!ok) {
        DiagPrintf("LS: not saved: '%s' (%s)\n", path,
                   noMemory ? "not enough memory" : writer.Error());
        if (noMemory)
            Note(problem, ENOMEM);
        else if (writer.ErrorCode() == ENAMETOOLONG)
            Note(problem, ENAMETOOLONG);
        else if (writer.ErrorCode() == ESTALE)
            Note(problem, ESTALE,
                 FileIdentityOf(path).exists ? "the file changed since the list was loaded"
                                             : "the file was removed since the list was loaded");
        else
            Note(problem, writer.ErrorCode() != 0 ? writer.ErrorCode() : EIO, writer.Error());
        *replaced = writer.Replaced();
        if (problem != nullptr)
            problem->saved = *replaced;
        return false;
    }
    // What an earlier kill left beside the file goes with this save (in the
    // data folder: what any save there left).
    char dataFolder[B_PATH_NAME_LENGTH + 64];
    snprintf(dataFolder, sizeof(dataFolder), "%s_DATA/", ProgramFolder());
    const char* leaf = LeafOf(path);
    RemoveStaleTemporaries(path, size_t(leaf - path) == strlen(dataFolder) &&
                                     strncmp(path, dataFolder, strlen(dataFolder)) == 0);
    return true;
}
} // namespace

int ListSave(ListHead* list, const char* path, ListFileProblem* problem,
             bool (*finish)(const char* tempPath, void* data), void* data)
{
    if (list == nullptr) {
        DiagPrintf(" No List!\n");
        Note(problem, EINVAL, "no list");
        return 0;
    }
    if (list->anzahl == 0 || list->first == nullptr) {
        DiagPrintf("LS:Empty!\n");
        Note(problem, ENODATA, "the list holds no cards");
        return 0;
    }
    if (!CanSaveTo(path, problem))
        return 0;
    // The attributes come from the file the list was read from; that file
    // is replaced only while it is still what was read.
    const char* attributesFrom = nullptr;
    const file_identity* unchanged = nullptr;
    if (list->loadedFrom[0] != '\0') {
        attributesFrom = list->loadedFrom;
        // (A file removed since is no new file to make: the list was read
        // from it.)
        if (strcmp(path, list->loadedFrom) == 0 || SameFile(path, list->loadedFrom))
            unchanged = &list->loadedIdentity;
    }
    ListCards cards{list};
    bool replaced = false;
    if (!SaveCards(path, list, attributesFrom, unchanged, {WriteListCards, &cards}, problem, finish,
                   data, &replaced)) {
        // In place but not known to last: the file is this list's own now,
        // so the next save does not take it for another writer's.
        if (replaced) {
            list->loadedIdentity = FileIdentityOf(path);
            BoundedCopy(list->loadedFrom, list->loadedIdentity.exists ? path : "");
        }
        return 0;
    }
    // The list now stands for the file it was saved to (a save under another
    // name takes the list there).
    list->loadedIdentity = FileIdentityOf(path);
    BoundedCopy(list->loadedFrom, list->loadedIdentity.exists ? path : "");
    list->ismodify = 0;
    return 1;
}

int SaveDataFileFrom(const char* path, const char* attributesFrom,
                     bool (*write)(SafeFileWriter& writer, void* data, bool* noMemory), void* data,
                     ListFileProblem* problem, bool (*finish)(const char* tempPath, void* data),
                     void* finishData)
{
    if (!CanSaveTo(path, problem))
        return 0;
    if (attributesFrom != nullptr && SameFile(path, attributesFrom)) {
        Note(problem, EINVAL, "the file is the one the cards come from");
        return 0;
    }
    bool replaced = false;
    return SaveCards(path, nullptr, attributesFrom, nullptr, {write, data}, problem, finish,
                     finishData, &replaced)
               ? 1
               : 0;
}

void ListAcceptChangedFile(ListHead* list, const char* path)
{
    if (list == nullptr || path == nullptr)
        return;
    BoundedCopy(list->loadedFrom, path);
    list->loadedIdentity = FileIdentityOf(path);
}

bool DataFileAttributesLost(const char* path)
{
    return path != nullptr && CheckNodeAttributes(path) == B_MISMATCHED_VALUES;
}

// fields: the count of fields when the load counted them, else -1.
static void FinishLoad(ListHead* list, int32 fields = -1)
{
    if (list == nullptr)
        return;
    list->AnzCells = fields >= 0 ? fields : CountFelder(list);
    list->ismodify = 0;
    list->progress = 0;
    list->treffer = 0;
}

int OpenFileInList(ListHead* list, const char* name, uint32 where, ListFileProblem* problem)
{
    if (where != 1)
        return LoadFileInList(list, name, problem);
    char path[B_PATH_NAME_LENGTH + 64];
    if (!DataPath(path, sizeof(path), name)) {
        // A refused load is still a load: the next one must scan natively.
        const ScanSettingsScope native;
        const bool plain = IsPlainListName(name);
        Note(problem, plain ? ENAMETOOLONG : EINVAL, plain ? nullptr : kBadName);
        FinishLoad(list);
        return 0;
    }
    return LoadFileInList(list, path, problem);
}

int LoadFileInList(ListHead* list, const char* path, ListFileProblem* problem)
{
    Note(problem, 0, "");
    if (path == nullptr)
        path = "";
    // Goes before the settings are restored (declared first, left last).
    std::unique_ptr<FileToRam> buffer;
    const ScanSettingsScope native;
    const char* slash = strrchr(path, '/');
    const char* leaf = slash != nullptr ? slash + 1 : path;
    if (list != nullptr) {
        // The name becomes the file the list is saved to: it must not lead
        // out of the data folder nor stand for another file when cut.
        if (!CheckListName(leaf)) {
            Note(problem, EINVAL, kBadName);
            FinishLoad(list);
            return 0;
        }
        BoundedCopy(list->DFName, leaf);
        list->firstLongCard = 0;
    }

    // A fresh list is cut into cards while the file is read, where a cut at
    // the marks gives the scanner's cards.
    std::unique_ptr<CardPieces> pieces;
    if (list != nullptr && list->anzahl == 0 && list->first == nullptr &&
        CardPieces::SettingsAllow())
        pieces.reset(new (std::nothrow) CardPieces());
    buffer.reset(new (std::nothrow)
                     FileToRam(path, pieces != nullptr ? pieces->Watcher() : nullptr));
    if (buffer == nullptr) {
        DiagPrintf(" DATEIFEHLER! OOPPS...\n");
        Note(problem, ENOMEM);
        FinishLoad(list);
        return 0;
    }
    int read = buffer->flag == 1;
    if (list != nullptr) {
        // A path too long for the record is not kept: the save then checks nothing.
        const bool kept = read && strlen(path) < sizeof(list->loadedFrom);
        BoundedCopy(list->loadedFrom, kept ? path : "");
        list->loadedIdentity = kept ? buffer->identity : file_identity();
    }
    if (!read)
        Note(problem, buffer->loadError != 0 ? buffer->loadError : EIO);
    if (list != nullptr && read) {
        // The cards keep their texts in the buffer they were scanned in;
        // without room for that record they are copied out instead.
        ListStorage::KeptBuffer* record = list->fStorage->ReserveKeep();
        if (pieces != nullptr &&
            pieces->Finish(buffer->data, static_cast<size_t>(buffer->size), record != nullptr)) {
            int32 fields = -1;
            if (!pieces->Give(list, &fields)) {
                DiagPrintf("Cant creat ListHead ! \n");
                Note(problem, ENOMEM, "not enough memory for all its cards");
                read = 0;
                fields = -1;
            }
            list->fStorage->Keep(record, buffer->ReleaseData());
            FinishLoad(list, fields);
            if (read)
                ReadListAttributes(list, path, problem);
            return read;
        }
        uint32 before = list->anzahl;
        // One card per mark (and one before the first when the file does not
        // begin with one); only the pieces of over-long cards come on top.
        if (FileToRam::send < 128 && buffer->size > 0) {
            const size_t size = static_cast<size_t>(buffer->size);
            const char mark = static_cast<char>(FileToRam::send);
            ListReserveWhileLoading(list, CountByteInPieces(buffer->data, size, mark) +
                                              (buffer->data[0] != mark ? 1 : 0));
        }
        char* text;
        while ((text = buffer->ScanDaten()) != nullptr) {
            if (buffer->LastCardWasCut() && list->firstLongCard == 0)
                list->firstLongCard = list->anzahl + 1;
            // a card cut at the limit may lie outside the buffer: copied
            int appended = record != nullptr && buffer->LastCardInPlace()
                               ? ListKeepWhileLoading(list, text)
                               : ListInputWhileLoading(list, text);
            if (!appended) {
                // A list read in part must not pass for the file: saved, it
                // would replace the file with its first cards.
                DiagPrintf("\nElement konnte nicht erzeugt werden!\n");
                Note(problem, ENOMEM, "not enough memory for all its cards");
                read = 0;
                break;
            }
        }
        if (record != nullptr) {
            if (list->anzahl != before)
                list->fStorage->Keep(record, buffer->ReleaseData());
            else
                list->fStorage->CancelKeep(record);
        }
        if (!ListBuildIndexAfterLoading(list) && list->anzahl > 0) {
            DiagPrintf("Cant creat ListHead ! \n");
            Note(problem, ENOMEM, "not enough memory for all its cards");
            read = 0;
        }
    }
    FinishLoad(list);
    if (read && list != nullptr)
        ReadListAttributes(list, path, problem);
    return read;
}
