#include "report/ReportJob.h"

#include <cstring>

#include "platform/support/Diagnostics.h"
#include "platform/support/Locker.h"
#include "report/VyVarRam.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include "store/StatusReceiver.h"
#include "store/Tagging.h"

const char* ReportSectionOf(int target)
{
    switch (target) {
    case kTargetBrowser:
        return "#FILE:";
    case kTargetPrinter:
        return "#PRINTER:";
    default:
        return "#SCREEN:";
    }
}

bool InitJobStore(VyVarRam* store)
{
    if (!store->Init("SELECTOR.vvr", 10240))
        return false;
    store->AddDefVars();
    return true;
}

ReportJobResult RunReportJob(ListHead* list, unsigned long curIndex, int which, int target,
                             FileToRam* reportBuf, int32 labelPos, VyVarRam* store,
                             StatusReceiver* status, const ReportJobOptions& options)
{
    ReportJobResult result;
    if (store == nullptr)
        return result;
    if (target != kTargetBrowser && target != kTargetPrinter)
        target = kTargetEditor;
    if (list != nullptr)
        list->progress = 1;

    char section[16];
    snprintf(section, sizeof(section), "%s", ReportSectionOf(target));
    if (reportBuf != nullptr)
        FindLabel(*reportBuf, section, 0);

    if (options.output != nullptr) {
        store->SetStreamToHandle(target, options.output);
    } else if (options.resultsFolder != nullptr) {
        store->SetStreamToFolder(target, options.resultsFolder);
    } else {
        store->SetStreamTo(target, ProgramFolder());
    }

    while (reportBuf != nullptr && GetLinesToNextLabel(*reportBuf))
        store->ZerlegeLine(reportBuf->line);

    // The range of card numbers; an empty list or a card number behind its
    // end runs no card.
    unsigned long first = 0;
    unsigned long end = 0;
    uint32 count = list != nullptr ? list->anzahl : 0;
    if (which == kCardsSingle) {
        first = curIndex;
        end = curIndex < count ? curIndex + 1 : curIndex;
    } else {
        end = count;
    }
    float lastIndex = end > first ? static_cast<float>(end - 1) : 0.0f;
    // A status line moves in steps far coarser than a card (a bar of some
    // hundred pixels, a text in steps of 4 %): a long range tells about every
    // thousandth card, the first and the last, which shows the same.
    const unsigned long stride = (end - first) / 1024 + 1;
    unsigned long told = 0;
    bool toldAny = false;
    unsigned long lastRun = 0;

    store->SetJobVars(list);
    if (status != nullptr)
        status->ShowStatusBar();
    if (store->FindeID("JOB_INIT"))
        store->OUT(store->CurValue());

    // Every card runs the same template lines: the first card reads them from
    // the report and keeps them split into tokens, the others run those. The
    // report buffer is then left as each card's reading leaves it.
    LineEvaluator& evaluator = store->Evaluator();
    CompiledLines program;
    bool compiled = false;
    // The cards' output is written in large pieces, unless diagnostics share
    // its stream and must stand between the lines as they were written.
    bool hold = store->Stream() != nullptr && store->Stream() != DiagnosticsStream();
    // The card lines run with the lock held, taken once for all of them: no
    // other code takes it, and a lock and release around every line (a
    // million for a million cards) cost more than the lines themselves.
    if (options.lineLock != nullptr)
        options.lineLock->Lock();
    for (unsigned long i = first; i < end; i++) {
        if (which == kCardsTagged && (list->index == nullptr || list->index[i]->tag != 1))
            continue;
        store->SetIdVarsB(list, i);
        if (reportBuf != nullptr && !compiled)
            reportBuf->pos = labelPos < 0 ? 0 : labelPos;
        if (status != nullptr && (!toldAny || i - told >= stride || i + 1 == end)) {
            status->UpdateStatusBar(static_cast<float>(i), lastIndex);
            told = i;
            toldAny = true;
        }
        lastRun = i;
        if (!compiled) {
            while (reportBuf != nullptr && GetLinesToNextLabel(*reportBuf)) {
                evaluator.CompileLine(reportBuf->line, program);
                evaluator.RunLine(program, program.CountLines() - 1);
            }
            compiled = true;
            evaluator.HoldOutput(hold);
        } else {
            for (int32 line = 0; line < program.CountLines(); line++)
                evaluator.RunLine(program, line);
        }
        result.cardsRun++;
        result.jobRan = true;
    }

    if (options.lineLock != nullptr)
        options.lineLock->Unlock();
    if (status != nullptr && result.jobRan && told != lastRun)
        status->UpdateStatusBar(static_cast<float>(lastRun), lastIndex);
    evaluator.HoldOutput(false);
    DiagPrintf("Saved and Open..\n");
    if (store->FindeID("JOB_EXIT"))
        store->OUT(store->CurValue());
    if (status != nullptr)
        status->HideStatusBar();
    if (list != nullptr)
        list->progress = 0;
    result.resultErrors = store->ResultErrors();
    return result;
}

int DefaultCardChoice(ListHead* list, bool tagApplied)
{
    if (list == nullptr)
        return kCardsAll;
    return tagApplied || TaggerAnzahl(list) > 0 ? kCardsTagged : kCardsAll;
}
