// The dBase reader on a whole table taken from the input: check, info text,
// every record into a list, the layout onto a data file.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "fuzz/FuzzFolder.h"
#include "import/xBase.h"
#include "platform/support/Diagnostics.h"
#include "store/ListOps.h"
#include "store/NoticeReceiver.h"

namespace {

std::string gTable;
std::string gData;

// The engine's notices are dropped: a run is judged by its crashes.
class QuietNotices : public NoticeReceiver
{
  public:
    void Notice(const char*, notice_kind) override {}
};

void Prepare()
{
    const std::string made = fuzz::MakeFolder("dbase_fuzz");
    gTable = made + "/table.dbf";
    gData = made + "/data";
    FILE* data = fopen(gData.c_str(), "wb");
    if (data == nullptr)
        abort();
    fputs("\x01x\x02", data);
    fclose(data);
    SetDiagnosticsStream(nullptr);
    static QuietNotices quiet;
    SetNoticeReceiver(&quiet);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (gTable.empty())
        Prepare();
    FILE* file = fopen(gTable.c_str(), "wb");
    if (file == nullptr)
        abort();
    if (size > 0 && fwrite(bytes, 1, size, file) != size)
        abort();
    fclose(file);

    xBase table(gTable.c_str());
    bool valid = table.CheckDBF();
    table.InfoText();
    ListHead* list = ListCreate();
    // read whether or not the check passed: the reader must hold on its own
    table.Daten4DV(list, 1, table.zaehleSaetze());
    if (list->anzahl > table.zaehleSaetze())
        abort();
    if (valid)
        table.SetNodeSettingsAt(gData.c_str());
    ListDelAll(list);
    return 0;
}
