// Writes the icons of the installed program into a hicolor theme folder:
// the program's own icon (the data file's picture) and the two file types,
// at the sizes desktops ask for. Each is the 16 x 16 or 32 x 32 picture
// enlarged by a whole factor, so its pixels stay sharp.
//   dravo-make-icons FOLDER        writes FOLDER/<N>x<N>/{apps,mimetypes}/*.png

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/interface/Bitmap.h"
#include "platform/interface/ColorMap.h"
#include "ui/shell/FileTypeIcons.h"

namespace {

bool MakeFolders(const std::string& path)
{
    for (size_t at = 1; at <= path.size(); at++) {
        if (at == path.size() || path[at] == '/') {
            std::string part = path.substr(0, at);
            if (mkdir(part.c_str(), 0755) != 0) {
                struct stat st;
                if (stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                    return false;
            }
        }
    }
    return true;
}

bool WriteIcon(const std::string& folder, file_type_icon which, int size, const char* kind,
               const char* name)
{
    // The large picture where it divides the size, else the small one (16, 48).
    const bool large = size % 32 == 0;
    const int from = large ? 32 : 16;
    if (size % from != 0)
        return false;
    const int factor = size / from;
    const uint8* bits = FileTypeIconBits(which, large);
    std::vector<uint8> pixels(size_t(size) * size_t(size));
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++)
            pixels[size_t(y) * size + x] = bits[(y / factor) * from + x / factor];
    }
    BBitmap bitmap(BRect(0, 0, size - 1, size - 1), B_CMAP8);
    if (!bitmap.IsValid())
        return false;
    bitmap.SetBits(pixels.data(), int32(pixels.size()), 0, B_CMAP8);
    char dir[64];
    snprintf(dir, sizeof(dir), "/%dx%d/", size, size);
    const std::string path = folder + dir + kind;
    if (!MakeFolders(path))
        return false;
    return WriteBitmapPNG(bitmap, (path + "/" + name + ".png").c_str()) == B_OK;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: dravo-make-icons FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const struct
    {
        file_type_icon which;
        const char* kind;
        const char* name;
    } icons[] = {
        {kDataFileIcon, "apps", "dravo"},
        {kDataFileIcon, "mimetypes", "text-x-dv_data"},
        {kReportFileIcon, "mimetypes", "text-x-dv_report"},
    };
    for (int size : {16, 32, 48, 64, 128, 256}) {
        for (const auto& icon : icons) {
            if (!WriteIcon(folder, icon.which, size, icon.kind, icon.name)) {
                fprintf(stderr, "dravo-make-icons: cannot write the %dx%d icon %s in %s\n", size,
                        size, icon.name, folder.c_str());
                return 1;
            }
        }
    }
    return 0;
}
