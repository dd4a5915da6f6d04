#include "ui/shell/ProgramSetup.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "packaging/SnifferRules.h"
#include "platform/interface/Bitmap.h"
#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/MimeType.h"
#include "platform/storage/Path.h"
#include "platform/storage/SafeFile.h"
#include "platform/support/StringUtil.h"
#include "report/DefaultReport.h"
#include "store/ProgramFolder.h"
#include "ui/shell/FileTypeIcons.h"

namespace {

void MakeFolder(const char* path)
{
    BDirectory dir(path);
    if (dir.InitCheck() != B_OK)
        mkdir(path, 0755);
}

struct FileType
{
    const char* type;
    const char* shortDescription;
    const char* longDescription;
    file_type_icon icon;
    const char* preferredApp;
    // How a file without a type is known by its content: the installed
    // package's rule, so a file types the same with or without it.
    const char* snifferRule;
};

const FileType kFileTypes[] = {
    {"text/x-dv_data", "DV-Data", "VY Dravo-Data-File", kDataFileIcon, DRAVO_APP_SIGNATURE,
     DRAVO_DATA_FILE_RULE},
    {"text/x-dv_report", "DV-Report", "VY Dravo-Report-File", kReportFileIcon,
     STYLED_EDIT_SIGNATURE, DRAVO_REPORT_FILE_RULE},
};

} // namespace

void CheckNeededFolders()
{
    GetPath2APP();

    char path[B_PATH_NAME_LENGTH + 64];
    BPath settings;
    if (find_directory(B_USER_SETTINGS_DIRECTORY, &settings, true) == B_OK &&
        settings.Append("VYDB.settings") == B_OK) {
        BoundedCopy(path, settings.Path());
    } else if (map_system_path("/boot/home/config/settings/VYDB.settings", path, sizeof(path)) !=
               B_OK) {
        BoundedCopy(path, "/boot/home/config/settings/VYDB.settings");
    }
    MakeFolder(path);

    snprintf(path, sizeof(path), "%s_RESULTS", ProgramFolder());
    MakeFolder(path);
    snprintf(path, sizeof(path), "%s_DATA", ProgramFolder());
    MakeFolder(path);
    // What a save killed before its end left there goes at the start.
    snprintf(path, sizeof(path), "%s_DATA/", ProgramFolder());
    RemoveStaleTemporaries(path, true);
    // Every list gets its report from it: without one the report page
    // would only show its fallbacks.
    EnsureDefaultReport();

    BBitmap large(BRect(0, 0, 31, 31), B_CMAP8);
    BBitmap small(BRect(0, 0, 15, 15), B_CMAP8);
    for (const FileType& fileType : kFileTypes) {
        BMimeType mime(fileType.type);
        if (mime.IsInstalled()) {
            // Our package from a start before the rule was written gets it.
            std::string rule;
            if (BEntry(mime.PackagePath().c_str()).Exists() && mime.GetSnifferRule(&rule) != B_OK)
                mime.SetSnifferRule(fileType.snifferRule);
            continue;
        }
        mime.SetShortDescription(fileType.shortDescription);
        mime.SetSnifferRule(fileType.snifferRule);
        mime.SetLongDescription(fileType.longDescription);
        large.SetBits(FileTypeIconBits(fileType.icon, true), FileTypeIconLength(true), 0, B_CMAP8);
        small.SetBits(FileTypeIconBits(fileType.icon, false), FileTypeIconLength(false), 0,
                      B_CMAP8);
        mime.SetIcon(&large, B_LARGE_ICON);
        mime.SetIcon(&small, B_MINI_ICON);
        mime.SetPreferredApp(fileType.preferredApp, B_OPEN);
    }
}
