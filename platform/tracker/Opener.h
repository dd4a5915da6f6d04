#pragma once
// Opening a file the way the desktop does: the opener program (xdg-open, or
// the program named by DRAVO_OPENER) is started with the path as its only
// argument, without a shell, and the call waits until that start returns.

#include "platform/support/SupportDefs.h"

// B_OK when the opener ran and reported success; otherwise why not (the
// program is missing, it failed, the path is unusable).
status_t OpenWithDesktop(const char* path);

// A hook that receives the path instead of the opener being started
// (tests); null restores the normal behaviour.
typedef status_t (*OpenerHook)(const char* path);
void SetOpenerHook(OpenerHook hook);
