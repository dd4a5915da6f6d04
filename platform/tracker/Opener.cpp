/*
 * Hands a file to the installed hook or, without one, to the desktop's opener program. The path is
 * made absolute first, so both get the same form.
 */
#include "platform/tracker/Opener.h"

#include <atomic>
#include <cstdlib>

#include "platform/storage/private/StoragePrivate.h"
#include "platform/tracker/ProgramRunner.h"

namespace {

std::atomic<OpenerHook> sOpenerHook{nullptr};

} // namespace

void SetOpenerHook(OpenerHook hook)
{
    sOpenerHook = hook;
}

status_t OpenWithDesktop(const char* path)
{
    if (path == nullptr || *path == '\0')
        return B_BAD_VALUE;
    // Always absolute, so that no path can pass for an option of the opener.
    std::string absolute = storage_private::NormalPath(path);
    if (absolute.empty())
        return B_BAD_VALUE;
    // Read once into a local, so that a hook reset by another thread between test and call cannot
    // lead to calling null.
    if (OpenerHook hook = sOpenerHook)
        return hook(absolute.c_str());

    ProgramRun run;
    const char* opener = getenv("DRAVO_OPENER");
    run.program = opener != nullptr && *opener != '\0' ? opener : "xdg-open";
    run.arguments.push_back(absolute);
    return RunProgram(run);
}
