/*
 * Builds the candidate paths of a report and answers with the first one that exists.
 * FindReportOfList writes each candidate over the last in the caller's buffer, so a path is only
 * valid together with the returned value. Nothing is opened or kept between calls, so the answer
 * holds only for the moment of the check.
 */
#include "report/ReportLookup.h"

#include <cstdio>
#include <sys/stat.h>

#include "store/ListOps.h"
#include "store/ProgramFolder.h"

namespace {

bool FileExists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

// The default report, "_DATA/-report" below the program folder; false when
// the path is cut.
bool DefaultReportPath(char* path, size_t size)
{
    int n = snprintf(path, size, "%s%s/%s", ProgramFolder(), "_DATA", kReportSuffix);
    return n >= 0 && static_cast<size_t>(n) < size;
}

} // namespace

bool ReportPathOfList(const ListHead* list, char* path, size_t size)
{
    if (list == nullptr)
        return false;
    int n =
        snprintf(path, size, "%s%s/%s%s", ProgramFolder(), "_DATA", list->DFName, kReportSuffix);
    return n >= 0 && static_cast<size_t>(n) < size;
}

ReportFound FindReportOfList(const ListHead* list, bool olderName, char* path, size_t size)
{
    if (list != nullptr) {
        if (ReportPathOfList(list, path, size) && FileExists(path))
            return kReportOfList;
        if (olderName) {
            // The older name had an s after "-report".
            int n = snprintf(path, size, "%s%s/%s%ss", ProgramFolder(), "_DATA", list->DFName,
                             kReportSuffix);
            if (n >= 0 && static_cast<size_t>(n) < size && FileExists(path))
                return kReportOlderName;
        }
    }
    if (!DefaultReportPath(path, size)) {
        // snprintf leaves the cut path in the buffer, which might name another file. With a size
        // of 0 there is no byte to write.
        if (size > 0)
            path[0] = '\0';
        return kReportMissing;
    }
    return FileExists(path) ? kReportDefault : kReportMissing;
}
