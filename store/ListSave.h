#pragma once
// A save of a list as the user sees it: the question before a file another
// program changed is replaced, and what to tell when the list is not in the
// file. The engine asks through a small interface, so it needs no windows.

#include <string>

struct ListHead;

// How a save of a list ended.
enum SaveOutcome {
    kListSaved,
    // Another program changed the file since the list was loaded and the
    // user chose to keep it.
    kListKept,
    kListNotSaved,
};

// Asks the user whether a file another program changed since the list was
// loaded is replaced with the list: the program shows an alert, tests answer.
class ReplaceQuestion
{
  public:
    virtual ~ReplaceQuestion() = default;
    // True to replace the file; text (never null) asks it, naming the file.
    virtual bool Replace(const char* text) = 0;
};

// Writes the list to path safely (ListSave). A card read as pieces is told
// (a B_NOTICE_INFO notice) before the save. A file another program wrote
// since the load is replaced only when question says so: kListKept when
// not. A new file in place but not synced counts as kListSaved, is told (a
// notice) and leaves the list marked changed, for the next save to make it
// last. On kListKept and kListNotSaved, reason says for the user why the
// list is not in the file and in what state the file is ("a folder of that
// name is in the way", "...; the old file is unchanged", "...; no file was
// made").
// Before the file at path is replaced, it is kept as an earlier version
// (store/Versions.h); when that fails, question is asked whether to save all
// the same (kListKept when not).
// A file at path that is not the list's own (another list's data file, or
// one the list was never read from or saved to) is replaced only when
// question says so too, unless chosen says the user picked path in a panel
// that asked already.
SaveOutcome SaveList(ListHead* list, const char* path, ReplaceQuestion& question,
                     std::string* reason, bool chosen = false);

// True when path names a file (not a folder) that is not the one the list
// was read from or last saved to.
bool IsOtherFile(const ListHead* list, const char* path);
