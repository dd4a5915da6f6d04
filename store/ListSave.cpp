#include "store/ListSave.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include "platform/support/Diagnostics.h"
#include "store/DataFile.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/NoticeReceiver.h"
#include "store/Versions.h"

bool IsOtherFile(const ListHead* list, const char* path)
{
    struct stat st;
    if (path == nullptr || stat(path, &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    struct stat own;
    return list->loadedFrom[0] == '\0' || stat(list->loadedFrom, &own) != 0 ||
           own.st_dev != st.st_dev || own.st_ino != st.st_ino;
}

SaveOutcome SaveList(ListHead* list, const char* path, ReplaceQuestion& question,
                     std::string* reason, bool chosen)
{
    if (list->firstLongCard != 0) {
        // The loader read a card too long for a card as pieces: the user is
        // told before they are written as cards of their own.
        char text[B_PATH_NAME_LENGTH + 200];
        snprintf(text, sizeof(text),
                 "Card %lu of '%s' was longer than %d bytes and was read as pieces:\n"
                 "they are saved as cards of their own.",
                 static_cast<unsigned long>(list->firstLongCard), list->DFName,
                 static_cast<int>(kMaxCardScan));
        UserNotice(text, B_NOTICE_INFO);
    }
    struct stat st;
    const bool hadFile = lstat(path, &st) == 0;
    const bool folder = hadFile && S_ISDIR(st.st_mode);
    if (!chosen && IsOtherFile(list, path)) {
        // Another list's file must not go by a name's chance.
        std::string text = std::string("'") + path +
                           "' was changed by another program or holds another list: it is "
                           "not the file this list was loaded from.\nReplace it with this list?";
        if (!question.Replace(text.c_str())) {
            *reason = "it is not this list's file, and is kept as it is";
            return kListKept;
        }
    }
    // The old file stays as an earlier version; a save that cannot keep it
    // goes on only when the user says so.
    std::string notKept;
    if (!hadFile || folder || list->anzahl == 0) {
        // nothing is replaced
    } else if (!KeepVersion(path, &notKept)) {
        std::string text = std::string("The earlier version of '") + path +
                           "' could not be kept:\n\t" + notKept + "\nSave all the same?";
        if (!question.Replace(text.c_str())) {
            *reason =
                "its earlier version could not be kept (" + notKept + "), and it is kept as it is";
            return kListKept;
        }
    }
    ListFileProblem problem;
    if (ListSave(list, path, &problem))
        return kListSaved;
    if (problem.error == ESTALE) {
        // Another program wrote the file since the list was loaded: asked, as
        // editors do, before its content is replaced.
        std::string text = std::string("'") + path +
                           "' was changed by another program since the list was loaded.\n"
                           "Replace it with this list?";
        if (!question.Replace(text.c_str())) {
            *reason = "it was changed by another program since the list was loaded, "
                      "and is kept as that program left it";
            return kListKept;
        }
        ListAcceptChangedFile(list, path);
        if (ListSave(list, path, &problem))
            return kListSaved;
    }
    if (problem.saved) {
        // The new file is in place, but not known to last: refusing would
        // keep the user from ever quitting there, so this counts as done,
        // yet the list is marked changed for the next save to make it last.
        list->ismodify = 1;
        DiagPrintf("saved '%s', but %s\n", path, problem.text);
        char text[B_PATH_NAME_LENGTH + 400];
        snprintf(text, sizeof(text),
                 "Saved '%s', but not for sure:\n\t%s.\n"
                 "The file holds this list, but may not outlast a power failure:\n"
                 "the list is marked as changed, to be saved again.",
                 path, problem.text);
        UserNotice(text);
        return kListSaved;
    }
    const char* why = problem.text[0] != 0 ? problem.text : "the file could not be written";
    if (folder || problem.error == EISDIR)
        *reason = "a folder of that name is in the way";
    else
        *reason =
            std::string(why) + (hadFile ? "; the old file is unchanged" : "; no file was made");
    return kListNotSaved;
}
