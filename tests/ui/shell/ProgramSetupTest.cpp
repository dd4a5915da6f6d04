// The program's first start: the program folder's sub-folders, the two file
// types with their icons, and nothing changed at the second start.

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/interface/ColorMap.h"
#include "platform/storage/MimeType.h"
#include "tests/support/TestEnv.h"
#include "ui/shell/FileTypeIcons.h"
#include "ui/shell/ProgramSetup.h"

namespace {

// Every file and folder below root with its modification time and content.
void Snapshot(const std::string& root, std::map<std::string, std::string>* files)
{
    // A folder that can't be opened adds no entries and raises no error, so a missing root looks
    // the same as an empty one.
    DIR* dir = opendir(root.c_str());
    if (dir == nullptr)
        return;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = root + "/" + name;
        struct stat st;
        // lstat describes a link itself, not its target, so a link to a folder is not descended
        // into and can't send the recursion round in a circle.
        if (lstat(path.c_str(), &st) != 0)
            continue;
        // The time is kept to the nanosecond, so a file rewritten with the same bytes still counts
        // as changed; a folder's own time moves when an entry is added or removed in it.
        std::string state = std::to_string(st.st_mtim.tv_sec) + "." +
                            std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_mode);
        if (S_ISDIR(st.st_mode))
            Snapshot(path, files);
        else
            state += " " + testenv::ReadFile(path);
        (*files)[path] = state;
    }
    closedir(dir);
}

std::map<std::string, std::string> SnapshotAll()
{
    std::map<std::string, std::string> files;
    // One map can hold all three trees because the keys are full paths.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "DRAVO_PROGRAM_DIR"})
        Snapshot(testenv::Env(name), &files);
    return files;
}

// PNG width and height from the IHDR chunk.
bool PngSize(const std::string& path, int* width, int* height)
{
    std::string png = testenv::ReadFile(path);
    // 24 bytes are the least that holds both numbers: 8 of signature, 4 of chunk length, 4 of
    // chunk name, then width at 16 to 19 and height at 20 to 23.
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return false;
    // PNG stores numbers with the highest byte first: 0, 0, 0, 32 gives 32. The unsigned pointer
    // keeps bytes above 127 from turning negative.
    auto at = [&](size_t i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(png.data()) + i;
        return int(p[0]) << 24 | int(p[1]) << 16 | int(p[2]) << 8 | int(p[3]);
    };
    *width = at(16);
    *height = at(20);
    return true;
}

TEST(ProgramSetup, FirstStartMakesFoldersAndTypesSecondChangesNothing)
{
    const std::string program = testenv::ProgramDir();
    const std::string data = testenv::Env("XDG_DATA_HOME");
    // The folder must not be there yet, or the checks after the call would prove nothing. No slash
    // is inserted before "_DATA", so ProgramDir() has to end in one.
    ASSERT_FALSE(testenv::IsFolder(program + "_DATA"));

    CheckNeededFolders();
    EXPECT_TRUE(testenv::IsFolder(program + "_DATA"));
    EXPECT_TRUE(testenv::IsFolder(program + "_RESULTS"));
    EXPECT_TRUE(testenv::IsFolder(testenv::Env("XDG_CONFIG_HOME") + "/VYDB.settings"));

    struct
    {
        const char* type;
        const char* shortDescription;
        const char* longDescription;
        const char* preferred;
    } types[] = {
        {"text/x-dv_data", "DV-Data", "VY Dravo-Data-File", DRAVO_APP_SIGNATURE},
        {"text/x-dv_report", "DV-Report", "VY Dravo-Report-File", STYLED_EDIT_SIGNATURE},
    };
    for (auto& t : types) {
        SCOPED_TRACE(t.type);
        BMimeType mime(t.type);
        EXPECT_TRUE(mime.IsInstalled());
        // The three getters share this buffer; each call is asserted, so a failed one can't leave
        // the previous text to be compared.
        char text[B_MIME_TYPE_LENGTH];
        ASSERT_EQ(mime.GetShortDescription(text), B_OK);
        EXPECT_STREQ(text, t.shortDescription);
        ASSERT_EQ(mime.GetLongDescription(text), B_OK);
        EXPECT_STREQ(text, t.longDescription);
        ASSERT_EQ(mime.GetPreferredApp(text), B_OK);
        EXPECT_STREQ(text, t.preferred);
        for (int size : {32, 16}) {
            // For size 32 this ends in "/icons/hicolor/32x32/mimetypes/", the type's icon name and
            // ".png".
            std::string png = data + "/icons/hicolor/" + std::to_string(size) + "x" +
                              std::to_string(size) + "/mimetypes/" + mime.IconName() + ".png";
            int width = 0, height = 0;
            ASSERT_TRUE(PngSize(png, &width, &height)) << png;
            EXPECT_EQ(width, size);
            EXPECT_EQ(height, size);
        }
    }
    EXPECT_NE(testenv::ReadFile(testenv::Env("XDG_CONFIG_HOME") + "/mimeapps.list")
                  .find("text/x-dv_data=dravo.desktop;"),
              std::string::npos);
    EXPECT_NE(
        testenv::ReadFile(data + "/applications/dravo.desktop").find("MimeType=text/x-dv_data;"),
        std::string::npos);

    // The second start changes nothing at all.
    std::map<std::string, std::string> before = SnapshotAll();
    // On a file system that keeps only whole seconds, a rewrite within the same second would leave
    // the time unchanged and go unnoticed.
    sleep(1);
    CheckNeededFolders();
    // Comparing whole maps catches added and removed paths as well as changed ones.
    EXPECT_EQ(SnapshotAll(), before);

    // A description the user changed stays.
    BMimeType data_type("text/x-dv_data");
    // The edit goes straight into the file, past BMimeType, and comes after the snapshots so that
    // it can't disturb their comparison.
    std::string package = testenv::ReadFile(data_type.PackagePath());
    size_t at = package.find("VY Dravo-Data-File");
    ASSERT_NE(at, std::string::npos);
    package.replace(at, strlen("VY Dravo-Data-File"), "My card files");
    ASSERT_TRUE(testenv::WriteFile(data_type.PackagePath(), package));
    CheckNeededFolders();
    EXPECT_EQ(testenv::ReadFile(data_type.PackagePath()), package);
    char text[B_MIME_TYPE_LENGTH];
    // The object was made before the edit, so it must return the text now on disk, not one held
    // since its construction.
    ASSERT_EQ(data_type.GetLongDescription(text), B_OK);
    EXPECT_STREQ(text, "My card files");

    // A start takes away what a killed save left in _DATA, and only that.
    const std::string left = program + "_DATA/.Trees.Ab12Cd";
    // A hex escape swallows every hex digit after it. It ends here because 'h' is none, as is the
    // 'o' of "oak"; a text starting with a to f would change the first byte.
    ASSERT_TRUE(testenv::WriteFile(left, "\x01half a"));
    ASSERT_TRUE(testenv::WriteFile(program + "_DATA/Trees", "\x01oak\x02"));
    CheckNeededFolders();
    EXPECT_NE(access(left.c_str(), F_OK), 0);
    EXPECT_EQ(testenv::ReadFile(program + "_DATA/Trees"), "\x01oak\x02");
}

TEST(FileTypeIcons, AreTheirOwnPictures)
{
    for (bool large : {true, false}) {
        const uint8* dataBits = FileTypeIconBits(kDataFileIcon, large);
        const uint8* reportBits = FileTypeIconBits(kReportFileIcon, large);
        int32 length = FileTypeIconLength(large);
        // One byte per pixel: 32 x 32 gives 1024, 16 x 16 gives 256.
        EXPECT_EQ(length, large ? 1024 : 256);
        EXPECT_NE(memcmp(dataBits, reportBits, size_t(length)), 0);
        int opaque = 0;
        for (int32 i = 0; i < length; i++)
            opaque += dataBits[i] != B_TRANSPARENT_MAGIC_CMAP8;
        // The division drops the remainder, so the large data icon needs at least 342 opaque
        // pixels (1024 / 3 is 341) and the small one 86.
        EXPECT_GT(opaque, length / 3);
    }
}

} // namespace
