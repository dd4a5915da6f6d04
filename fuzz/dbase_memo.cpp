// The dBase reader on a table with a memo file beside it. The first byte
// picks the memo file's kind (bit 0: .fpt, else .dbt), the next two give the
// table's length (little-endian), then come the table and the memo file.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "fuzz/FuzzFolder.h"
#include "import/xBase.h"
#include "platform/support/Diagnostics.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/NoticeReceiver.h"

namespace {

std::string gTable;
std::string gDbt;
std::string gFpt;

// The engine's notices are dropped: a run is judged by its crashes.
class QuietNotices : public NoticeReceiver
{
  public:
    void Notice(const char*, notice_kind) override {}
};

void Prepare()
{
    const std::string made = fuzz::MakeFolder("memo_fuzz");
    gTable = made + "/table.dbf";
    gDbt = made + "/table.dbt";
    gFpt = made + "/table.fpt";
    SetDiagnosticsStream(nullptr);
    static QuietNotices quiet;
    SetNoticeReceiver(&quiet);
}

void Fill(const std::string& path, const uint8_t* bytes, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && fwrite(bytes, 1, size, file) != size))
        abort();
    fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (gTable.empty())
        Prepare();
    if (size < 3)
        return 0;
    const bool fox = (bytes[0] & 1) != 0;
    size_t tableSize = size_t(bytes[1]) | size_t(bytes[2]) << 8;
    bytes += 3;
    size -= 3;
    if (tableSize > size)
        tableSize = size;
    Fill(gTable, bytes, tableSize);
    Fill(fox ? gFpt : gDbt, bytes + tableSize, size - tableSize);
    unlink((fox ? gDbt : gFpt).c_str());

    xBase table(gTable.c_str());
    table.CheckDBF();
    table.InfoText();
    ListHead* list = ListCreate();
    table.Daten4DV(list, 1, table.zaehleSaetze());
    if (list->anzahl > table.zaehleSaetze())
        abort();
    // every card fits a card
    for (Knot* k = list->first; k != nullptr; k = k->next) {
        if (strlen(k->card->text) > size_t(kMaxCardScan))
            abort();
    }
    ListDelAll(list);
    return 0;
}
