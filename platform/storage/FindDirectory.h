#pragma once
// Well-known folders of the user, after the XDG base directory rules.

#include "platform/support/SupportDefs.h"

class BPath;

enum directory_which {
    B_USER_DIRECTORY,          // the home folder (what "/boot/home" stood for)
    B_USER_SETTINGS_DIRECTORY, // $XDG_CONFIG_HOME, else ~/.config
    B_USER_DATA_DIRECTORY,     // $XDG_DATA_HOME, else ~/.local/share
    B_USER_CACHE_DIRECTORY,    // $XDG_CACHE_HOME, else ~/.cache
};

// create makes the folder (mode 0700) when it is missing.
status_t find_directory(directory_which which, BPath* path, bool create = false,
                        void* volume = nullptr);
status_t find_directory(directory_which which, dev_t volume, bool create, char* path, int32 length);

// Maps a path of the old system onto this one: "/boot/home" and what lies
// below it onto the home folder; other paths are copied. Answers B_OK, or
// B_NAME_TOO_LONG when the result does not fit.
status_t map_system_path(const char* oldPath, char* buffer, size_t size);
