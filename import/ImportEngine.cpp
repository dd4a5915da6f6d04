/*
 * Runs the previews and the imports of delimited text and dBase tables without a window. For text,
 * the three delimiter bytes become static settings of FileToRam that the loader picks up, so
 * setting and loading belong together. For dBase, a table is checked and read into a new list, the
 * list is saved, and the layout goes onto the temporary file through a callback of that save. A
 * refusal before the table is read in full frees the list; afterwards the caller owns it, even
 * when the save fails.
 */
#include "import/ImportEngine.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "import/ImportDefs.h"
#include "import/xBase.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/FileIO.h"
#include "platform/support/StringUtil.h"
#include "store/DataFile.h"
#include "store/Fields.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"

const char kDBasePreviewRefused[] = "No valid DBase-File..";
const char kDBaseImportRefused[] = "no valid 'DBASE II'-File :(";

char* PreviewThis(FileToRam& file, unsigned char cardEnd, unsigned char fieldEnd,
                  unsigned char filter)
{
    DiagPrintf("PreviewThis cardend:'%d' field'%d' ignore'%d'\n", cardEnd, fieldEnd, filter);
    long cards = 0;
    long f = 0;
    long s = 0;
    long maxFields = 0;
    long maxSize = 0;
    if (file.flag == 1 && file.data != nullptr) {
        for (int32 i = file.pos < 0 ? 0 : file.pos; i < file.size; i++) {
            const char byte = file.data[i];
            if (FileToRam::Matches(cardEnd, byte)) {
                cards++;
                // f counts separators, not fields: "a,b,c" with its card end reaches f = 2, so
                // maxFields becomes 3 and the text below shows 3 - 1 = 2.
                if (f + 1 > maxFields)
                    maxFields = f + 1;
                if (s > maxSize)
                    maxSize = s;
                f = 0;
                s = 0;
            } else if (FileToRam::Matches(fieldEnd, byte)) {
                f++;
            } else if (FileToRam::Matches(filter, byte)) {
                // Cancels the s++ below, so a filtered byte adds nothing to the card's size.
                s--;
            }
            s++;
        }
    }
    snprintf(file.info, sizeof(file.info), "Cards:'%ld' Fields:'%ld' max-Cardsize:'%ld'", cards,
             maxFields - 1, maxSize);
    return file.info;
}

preview_check CheckPreviewFile(const char* path)
{
    struct stat st;
    int fd = OpenRegularFile(path, &st);
    if (fd < 0)
        return kPreviewUnreadable;
    close(fd);
    // 2147483647 bytes still pass, one more is too large; FileToRam counts positions in an int32.
    return st.st_size > INT32_MAX ? kPreviewTooLarge : kPreviewReadable;
}

void ImportPreviewText(const char* path, uint8 type, uint8 cardEnd, uint8 fieldEnd, uint8 filter,
                       char* text, size_t size)
{
    if (type == kImportDBase) {
        xBase table(path);
        if (table.CheckDBF())
            BoundedCopy(text, table.InfoText(), size);
        else
            BoundedCopy(text, kDBasePreviewRefused, size);
        return;
    }
    FileToRam file(path);
    const ScanSettingsScope scan(cardEnd, fieldEnd, filter);
    // PreviewThis answers a buffer inside file, so the text is copied out before file goes out of
    // scope.
    BoundedCopy(text, PreviewThis(file, cardEnd, fieldEnd, filter), size);
}

int ImportDelimited(ListHead* list, const char* path, uint8 cardEnd, uint8 fieldEnd, uint8 filter,
                    ListFileProblem* problem)
{
    // The loader restores the native settings on every path.
    FileToRam::SetStaticImpDefs(cardEnd, fieldEnd, filter, true);
    // Another load between these two calls would take the three bytes meant for this one and leave
    // the native settings behind.
    return OpenFileInList(list, path, 0, problem);
}

namespace {

const char* LeafOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// The table's layout goes on the new file before it replaces the old one,
// so that content and captions commit together.
struct LayoutStep
{
    xBase* table;
    bool written = false;
};

// Called by the save with the path of its temporary file and the LayoutStep as data. False means a
// failed attribute write; a layout left alone on purpose answers true and shows as step->written =
// false.
bool WriteLayoutOnTemporary(const char* tempPath, void* data)
{
    LayoutStep* step = static_cast<LayoutStep*>(data);
    bool failed = false;
    step->written = step->table->SetNodeSettingsAt(tempPath, &failed);
    return !failed;
}

} // namespace

bool ImportDBase(const char* dbfPath, const char* dataPath, DBaseImport* result)
{
    *result = DBaseImport();
    if (dbfPath == nullptr || dataPath == nullptr) {
        BoundedCopy(result->problem, "no file given", sizeof(result->problem));
        return false;
    }
    const char* name = LeafOf(dataPath);
    // Checked before the list and the table exist, so this refusal has nothing to free.
    if (!IsPlainListName(name)) {
        snprintf(result->problem, sizeof(result->problem), "'%s' cannot name a list", name);
        return false;
    }

    ListHead* list = ListCreate();
    if (list == nullptr) {
        result->status = kDBaseNoList;
        BoundedCopy(result->problem, "no memory for a list", sizeof(result->problem));
        return false;
    }
    xBase table(dbfPath);
    if (!table.CheckDBF()) {
        snprintf(result->problem, sizeof(result->problem), "%s", table.Problem());
        ListDelAll(list);
        return false;
    }
    BoundedCopy(list->DFName, name, sizeof(list->DFName));
    // A table read in part is not saved: an old file at dataPath stays whole.
    if (!table.Daten4DV(list, 1, table.zaehleSaetze())) {
        snprintf(result->problem, sizeof(result->problem), "%s; nothing written", table.Problem());
        ListDelAll(list);
        return false;
    }
    result->cutRecords = table.CutRecords();
    BoundedCopy(result->warning, table.Warning(), sizeof(result->warning));
    list->AnzCells = CountFelder(list);
    // The cards are about to be written as they stand, so the list starts unmodified; a failed
    // save sets the mark again below.
    list->ismodify = 0;
    list->progress = 0;
    list->treffer = 0;

    // From here on the list is the caller's, so the paths below answer true and must not delete
    // it.
    result->list = list;
    result->status = kDBaseImported;
    // A table without records still brings its field names: its list is an
    // empty data file that carries them as the layout.
    ListFileProblem problem;
    LayoutStep step{&table};
    const bool saved =
        list->anzahl > 0
            ? ListSave(list, dataPath, &problem, WriteLayoutOnTemporary, &step) == 1
            : SaveEmptyDataFile(dataPath, &problem, WriteLayoutOnTemporary, &step) == 1;
    if (!saved) {
        result->status = kDBaseNotSaved;
        snprintf(result->problem, sizeof(result->problem),
                 "cannot write the data file '%s': %s (%s)", dataPath, problem.text,
                 problem.saved ? "the new file is in place, but may not last a crash"
                               : "the old file is unchanged");
        // the cards are not on disk: keep them marked for the next save
        list->ismodify = 1;
        // whatever stands at dataPath is not this table: its layout stays
        return true;
    }
    // Taken over only after a good save: in a failed one the layout may have been written, but on
    // the temporary file.
    result->layoutWritten = step.written;
    return true;
}

bool ImportDBaseToDataFolder(const char* dbfPath, DBaseImport* result)
{
    char dataPath[B_PATH_NAME_LENGTH];
    const char* leaf = dbfPath != nullptr ? LeafOf(dbfPath) : "";
    if (snprintf(dataPath, sizeof(dataPath), "%s_DATA/%s", ProgramFolder(), leaf) >=
        int(sizeof(dataPath))) {
        *result = DBaseImport();
        BoundedCopy(result->problem, "path too long", sizeof(result->problem));
        return false;
    }
    // An import never replaces a data file the user has not loaded: the
    // name is refused and the file stays as it is.
    struct stat st;
    // lstat rather than stat, so that a symbolic link counts as an existing name even when its
    // target is gone.
    if (lstat(dataPath, &st) == 0) {
        *result = DBaseImport();
        result->status = kDBaseExists;
        snprintf(result->problem, sizeof(result->problem), "'%s' is in _DATA already", leaf);
        return false;
    }
    return ImportDBase(dbfPath, dataPath, result);
}

void DBaseRefusedText(const DBaseImport& result, char* text, size_t size)
{
    // With the problem "record length is 0" the user reads "no valid 'DBASE II'-File :( record
    // length is 0"; without a reason, the fixed words alone.
    if (result.problem[0] == '\0')
        BoundedCopy(text, kDBaseImportRefused, size);
    else
        snprintf(text, size, "%s %s", kDBaseImportRefused, result.problem);
}
