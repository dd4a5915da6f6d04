// Report lines against a store with a few card variables. The first byte
// picks the way in: the lines straight into the evaluator, or the whole input
// as a report file run as a job over three cards to each target.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/FuzzFolder.h"
#include "platform/support/Diagnostics.h"
#include "report/ReportJob.h"
#include "report/VyVarRam.h"
#include "store/Fields.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/NoticeReceiver.h"

namespace {

std::string gFolder;
FILE* gSink = nullptr;
ListHead* gList = nullptr;

// The engine's notices are dropped: a run is judged by its crashes.
class QuietNotices : public NoticeReceiver
{
  public:
    void Notice(const char*, notice_kind) override {}
};

void Prepare()
{
    // The store's dump is written for every unknown token: keep it in memory.
    const std::string made = fuzz::MakeFolder("report_fuzz");
    gFolder = made + "/";
    SetDiagnosticsStream(nullptr);
    static QuietNotices quiet;
    SetNoticeReceiver(&quiet);
    gSink = fopen("/dev/null", "wb");
    gList = ListCreate();
    ListInputC(gList, "Sunspot\x02Main Street 4\x02"
                      "12-3\x02");
    ListInputC(gList, "\x02\x02\x02");
    ListInputC(gList, "Walnut\x02x\x02");
    gList->AnzCells = CountFelder(gList);
    gList->index[1]->tag = 1;
}

void NewStore(VyVarRam& store)
{
    InitJobStore(&store);
    store.SetDumpFolder(gFolder.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (gSink == nullptr)
        Prepare();
    if (size == 0)
        return 0;
    const char* text = reinterpret_cast<const char*>(bytes + 1);
    size_t length = size - 1;

    if ((bytes[0] & 1) == 0) {
        VyVarRam store;
        NewStore(store);
        store.SetStreamToHandle(0, gSink);
        store.SetIdVarsB(gList, bytes[0] % 3);
        std::string line;
        for (size_t i = 0; i <= length; i++) {
            if (i == length || text[i] == '\n') {
                store.ZerlegeLine(line.c_str());
                line.clear();
            } else {
                line.push_back(text[i]);
            }
        }
        return 0;
    }

    std::string path = gFolder + "report";
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        abort();
    fwrite(text, 1, length, file);
    fclose(file);
    FileToRam report(path.c_str());
    int32 labelPos = 0;
    const std::vector<ReportTemplate> templates = ReportTemplates(report);
    const size_t chosen = (bytes[0] >> 1) % 4;
    if (chosen < templates.size())
        labelPos = templates[chosen].pos;
    for (int target = 0; target < 3; target++) {
        VyVarRam store;
        NewStore(store);
        ReportJobOptions options;
        options.output = gSink;
        RunReportJob(gList, bytes[0] % 4, (bytes[0] >> 3) % 3, target, &report, labelPos, &store,
                     nullptr, options);
    }
    return 0;
}
