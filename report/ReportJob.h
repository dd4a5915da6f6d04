#pragma once
// One report job: the target section once, then the chosen card template for
// every selected card, into the store's result stream. The window that
// starts a job (hiding its panel, shrinking itself) wraps this.

#include <cstddef>
#include <cstdio>

#include "platform/support/SupportDefs.h"
#include "report/ReportLabels.h"

class BLocker;
class FileToRam;
class StatusReceiver;
class VyVarRam;
struct ListHead;

// Which cards: the current one, the tagged ones, all.
enum { kCardsSingle = 0, kCardsTagged = 1, kCardsAll = 2 };
// Where the result goes.
enum { kTargetEditor = 0, kTargetBrowser = 1, kTargetPrinter = 2 };

struct ReportJobOptions
{
    // Folder of the result file, ending in "/"; null is the program folder's
    // "_RESULTS/".
    const char* resultsFolder = nullptr;
    // When set, the result goes into this stream (owned by the caller) and is
    // never finished.
    FILE* output = nullptr;
    // Taken around each card line when set (the selector's "xop").
    BLocker* lineLock = nullptr;
};

struct ReportJobResult
{
    bool jobRan = false;  // at least one card ran the template
    uint32 cardsRun = 0;  // cards that ran the template
    int resultErrors = 0; // the store's result errors after the job
};

// Makes store the store of a job as the selector and dravo-cli run one:
// "SELECTOR.vvr" of 10240 bytes with the default variables. False when
// there is no memory for it (the store is then not ok).
bool InitJobStore(VyVarRam* store);

// Runs one job. which: kCards...; curIndex: the card of kCardsSingle;
// target: kTarget... (others count as the editor); labelPos: position of the
// card template in reportBuf (0 without templates). status may be null.
ReportJobResult RunReportJob(ListHead* list, unsigned long curIndex, int which, int target,
                             FileToRam* reportBuf, int32 labelPos, VyVarRam* store,
                             StatusReceiver* status, const ReportJobOptions& options = {});

// The cards a job runs as the selector opens: the tagged ones when the list
// has any, or when a tag pattern was just applied (a pattern that matched no
// card runs none, not all of them); else all. A null list answers kCardsAll.
int DefaultCardChoice(ListHead* list, bool tagApplied = false);

// The section keyword of a target.
const char* ReportSectionOf(int target);
