#include "store/DataFile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "app/ProgramFolder.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/Fields.h"
#include "store/FileToRam.h"
#include "store/ListStorage.h"
#include "store/SafeFile.h"

namespace {
const char kCardMark = 0x01;
const char* const kDataType = "text/x-dv_data";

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

int ListSave(ListHead* list, const char* path)
{
    if (list == nullptr) {
        DiagPrintf(" No List!\n");
        return 0;
    }
    if (list->anzahl == 0 || list->first == nullptr) {
        DiagPrintf("LS:Empty!\n");
        return 0;
    }
    SafeFileWriter writer;
    bool ok = writer.Open(path);
    for (Knot* node = list->first; ok && node != nullptr; node = node->next) {
        const char* text = node->card->text;
        ok = writer.Put(kCardMark) && writer.Write(text, strlen(text));
    }
    if (ok)
        ok = writer.Commit(kDataType);
    if (!ok) {
        DiagPrintf("LS: not saved: '%s' (%s)\n", path != nullptr ? path : "", writer.Error());
        return 0;
    }
    list->ismodify = 0;
    return 1;
}

static void FinishLoad(ListHead* list)
{
    if (list == nullptr)
        return;
    list->AnzCells = CountFelder(list);
    list->ismodify = 0;
    list->progress = 0;
    list->treffer = 0;
}

int OpenFileInList(ListHead* list, const char* name, uint32 where)
{
    if (where != 1)
        return LoadFileInList(list, name);
    char path[B_PATH_NAME_LENGTH + 64];
    if (!DataPath(path, sizeof(path), name)) {
        // A refused load is still a load: the next one must scan natively.
        const ScanSettingsScope native;
        FinishLoad(list);
        return 0;
    }
    return LoadFileInList(list, path);
}

int LoadFileInList(ListHead* list, const char* path)
{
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
            FinishLoad(list);
            return 0;
        }
        BoundedCopy(list->DFName, leaf);
    }

    buffer.reset(new (std::nothrow) FileToRam(path));
    if (buffer == nullptr) {
        DiagPrintf(" DATEIFEHLER! OOPPS...\n");
        FinishLoad(list);
        return 0;
    }
    int read = buffer->flag == 1;
    if (list != nullptr && read) {
        // The cards keep their texts in the buffer they were scanned in;
        // without room for that record they are copied out instead.
        ListStorage::KeptBuffer* record = list->fStorage->ReserveKeep();
        uint32 before = list->anzahl;
        char* text;
        while ((text = buffer->ScanDaten()) != nullptr) {
            // a card cut at the limit may lie outside the buffer: copied
            int appended = record != nullptr && buffer->LastCardInPlace()
                               ? ListKeepWhileLoading(list, text)
                               : ListInputWhileLoading(list, text);
            if (!appended) {
                // A list read in part must not pass for the file: saved, it
                // would replace the file with its first cards.
                DiagPrintf("\nElement konnte nicht erzeugt werden!\n");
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
            read = 0;
        }
    }
    FinishLoad(list);
    return read;
}
