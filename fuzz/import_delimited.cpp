// The import preview and the delimited scan: the first three input bytes are
// card end, field end and filter, the rest is the file.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "fuzz/FuzzFolder.h"
#include "import/ImportDefs.h"
#include "import/ImportEngine.h"
#include "platform/support/Diagnostics.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/NoticeReceiver.h"

namespace {

std::string gFile;

// The engine's notices are dropped: a run is judged by its crashes.
class QuietNotices : public NoticeReceiver
{
  public:
    void Notice(const char*, notice_kind) override {}
};

void Prepare()
{
    const std::string made = fuzz::MakeFolder("import_fuzz");
    gFile = made + "/input.txt";
    SetDiagnosticsStream(nullptr);
    static QuietNotices quiet;
    SetNoticeReceiver(&quiet);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (gFile.empty())
        Prepare();
    if (size < 3)
        return 0;
    const uint8 cardEnd = bytes[0];
    const uint8 fieldEnd = bytes[1];
    const uint8 filter = bytes[2];
    FILE* file = fopen(gFile.c_str(), "wb");
    if (file == nullptr)
        abort();
    if (size > 3 && fwrite(bytes + 3, 1, size - 3, file) != size - 3)
        abort();
    fclose(file);

    char text[256];
    ImportPreviewText(gFile.c_str(), kImportDelimited, cardEnd, fieldEnd, filter, text,
                      sizeof(text));
    if (strncmp(text, "Cards:'", 7) != 0)
        abort();

    ListHead* list = ListCreate();
    ImportDelimited(list, gFile.c_str(), cardEnd, fieldEnd, filter);
    if (FileToRam::send != 1 || FileToRam::fend != 2 || FileToRam::dnicht != 0)
        abort();
    // every card fits a card and holds none of the bytes the scan turned away
    for (Knot* k = list->first; k != nullptr; k = k->next) {
        size_t length = strlen(k->card->text);
        if (length > size_t(kMaxCardScan))
            abort();
        // (field ends turn into 0x02, which may be the card end itself)
        for (size_t i = 0; i < length && cardEnd != 2; i++) {
            if (FileToRam::Matches(cardEnd, k->card->text[i]))
                abort();
        }
    }
    ListDelAll(list);

    // the byte names of the delimiter fields, on the rest of the input as text
    char name[8] = {};
    memcpy(name, bytes + 3, size - 3 < 7 ? size - 3 : 7);
    StrToUint8(name);
    SetParasToControl(name, cardEnd, true);
    SetParasToControl(name, cardEnd, false);
    return 0;
}
