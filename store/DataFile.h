#pragma once
// The data file of a list: each card is the byte 0x01 followed by its text.

#include "platform/support/SupportDefs.h"
#include "store/ListOps.h"

// Saves to ProgramFolder() + "_DATA/" + DFName. Answers 1 when the file was written,
// 0 when nothing was written (no list, empty list, refused name, write error).
int ListSave(ListHead* list);
// Writes the list to path safely: a temporary file beside it, every write
// and the close checked, the old file's attributes copied, then renamed over
// the old file. On failure the old file stays whole and ismodify stays set.
int ListSave(ListHead* list, const char* path);

// where 1: name is a file in ProgramFolder() + "_DATA"; otherwise a full path.
int OpenFileInList(ListHead* list, const char* name, uint32 where);
// Reads the file into the list with the delimiter settings in force, then
// restores the native ones. Answers 1 when the file was read, 0 when it could
// not be read or its name cannot name a list (the list then stays empty), and
// 0 when it was read only in part (no memory): the cards read stay in the
// list, which must not be saved over the file.
int LoadFileInList(ListHead* list, const char* path);
