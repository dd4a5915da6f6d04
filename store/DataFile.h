#pragma once
// The data file of a list: each card is the byte 0x01 followed by its text.

#include <cstddef>

#include "platform/support/SupportDefs.h"
#include "store/ListOps.h"

class SafeFileWriter;

// Why a list file was not loaded or saved, beside the 1/0 result: error is
// an errno value (0 when all went well), text says it for the user
// ("the path is longer than 1023 bytes", "No such file or directory",
// "its name cannot name a list", ...). saved is for a failed save: true when
// the new file is in place all the same (its folder could not be synced),
// false when the old file is unchanged.
struct ListFileProblem
{
    int error = 0;
    bool saved = false;
    char text[200] = "";
    // For a load: the file's tags belong to other content (another program
    // changed it since they were saved): the list was read untagged.
    bool tagsDropped = false;
};

// Saves to ProgramFolder() + "_DATA/" + DFName. Answers 1 when the file was written,
// 0 when nothing was written (no list, empty list, refused name, write error).
int ListSave(ListHead* list);
// Writes the list to path safely: a temporary file beside it, every write
// and the close checked, the old file's attributes copied, then renamed over
// the old file. A path of B_PATH_NAME_LENGTH bytes or more, or one whose last
// part cannot name a list, is refused (nothing written): what is saved can be
// loaded again. On failure the old file stays whole (unless problem->saved)
// and ismodify stays set; with problem->saved the list stands for the new
// file all the same, so its next save does not take it for another writer's.
int ListSave(ListHead* list, const char* path, ListFileProblem* problem = nullptr);
// The same, with finish called on the new file before it replaces the old
// one (safe_write_options::beforeRename): attributes that must commit
// together with the content. A false finish saves nothing. Every save puts
// the list's tags on the new file the same way (store/TagAttribute.h).
int ListSave(ListHead* list, const char* path, ListFileProblem* problem,
             bool (*finish)(const char* tempPath, void* data), void* data);

// Writes a data file at path whose bytes write gives, in order (each card
// the byte 0x01, then its text), as ListSave writes a list's: the same path
// rules and safe writer, the attributes of the file attributesFrom (or of
// the old file), no tags, finish as for ListSave. write answers false to
// stop (noMemory set when memory ran out): nothing is saved, the old file
// stays. A target that is attributesFrom itself is refused. Answers 1 when
// it was written.
int SaveDataFileFrom(const char* path, const char* attributesFrom,
                     bool (*write)(SafeFileWriter& writer, void* data, bool* noMemory), void* data,
                     ListFileProblem* problem,
                     bool (*finish)(const char* tempPath, void* data) = nullptr,
                     void* finishData = nullptr);

// Writes a data file without cards (a table without records) safely, with
// finish as for ListSave and the same path and name rules. Answers 1 when it
// was written.
int SaveEmptyDataFile(const char* path, ListFileProblem* problem,
                      bool (*finish)(const char* tempPath, void* data), void* data);

// After a save refused because the file changed since the list was loaded
// (problem error ESTALE), the user chose to overwrite: the next save of the
// list replaces the file as it is now at path.
void ListAcceptChangedFile(ListHead* list, const char* path);

// True when the attributes kept beside the file at path (its type, its
// layout) belong to another version of its content (another program wrote
// it, or a replace was cut short): they are not used, and the user is told.
bool DataFileAttributesLost(const char* path);

// where 1: name is a file in ProgramFolder() + "_DATA"; otherwise a full path.
int OpenFileInList(ListHead* list, const char* name, uint32 where,
                   ListFileProblem* problem = nullptr);
// Reads the file into the list with the delimiter settings in force, then
// restores the native ones. Answers 1 when the file was read, 0 when it could
// not be read or its name cannot name a list (the list then stays empty), and
// 0 when it was read only in part (no memory): the cards read stay in the
// list, which must not be saved over the file. problem, when given, gets the
// reason of a 0. The cards get the tags the file keeps (store/TagAttribute.h).
int LoadFileInList(ListHead* list, const char* path, ListFileProblem* problem = nullptr);
