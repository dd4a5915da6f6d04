#pragma once
// Where the report of a list lies: "<DFName>-report" in the program folder's
// "_DATA", else the default report "-report" there.

#include <cstddef>

struct ListHead;

// The end of a report's file name (and the whole name of the default one).
inline constexpr char kReportSuffix[] = "-report";

// The report of a list ("_DATA/<DFName>-report" below the program folder),
// where a report of the list is saved; false when the path is cut.
bool ReportPathOfList(const ListHead* list, char* path, size_t size);

// Which report a lookup found.
enum ReportFound {
    kReportOfList,
    // "_DATA/<DFName>-reports", as reports were named before.
    kReportOlderName,
    kReportDefault,
    // Not even the default report is there.
    kReportMissing,
};

// Looks for the report of a list in this order: its own, with olderName
// its report under the older name, the default report. path gets the one
// found; with kReportMissing the default report's path all the same ("" when
// that is cut). A file that cannot be reached, or whose path would be cut,
// is not found. A null list has the default report only.
ReportFound FindReportOfList(const ListHead* list, bool olderName, char* path, size_t size);
