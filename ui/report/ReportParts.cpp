// The report windows' places in the main window: the "Formular" page with
// the window's report store, and the row "vy_O" that opens the selector.

#include "app/Workspace.h"
#include "platform/app/Message.h"
#include "platform/interface/TabView.h"
#include "report/ReportJob.h"
#include "report/VyVarRam.h"
#include "store/ListOps.h"
#include "ui/MessageCodes.h"
#include "ui/controls/Helpers.h"
#include "ui/main/MainPart.h"
#include "ui/report/FormBView.h"
#include "ui/report/SelectorWin.h"

namespace {

// Links the page to the main window's commands and to its current list. fPage stays null when
// MakePage found no report store, so the later calls test it before use.
class FormBPart : public MainPart
{
  public:
    const char* TabLabel() const override { return "Formular"; }

    BView* MakePage(MainHost*, BRect pageRect) override
    {
        // The page exists only with the window's report store.
        if (TheWorkspace().vvr() == nullptr)
            return nullptr;
        fPage = new FormBView(pageRect, "form_b");
        fPage->TextIn("No List..", true);
        return fPage;
    }

    void PageAdded(MainHost* host, int32 tabIndex) override { host->SetFocusTab(tabIndex); }

    bool FirstTable(MainHost*, BMessage* message) override
    {
        // Answers true for the report commands even without a page, so they count as handled.
        switch (message->what) {
        case kMsgReportHelp:
        case kMsgReportReload:
        case kMsgReportSave:
            if (fPage != nullptr)
                fPage->MessageReceived(message);
            return true;
        default:
            return false;
        }
    }

    void CurrentListChanged(MainHost*, ListHead* current) override
    {
        if (fPage != nullptr)
            fPage->ListSelected(current);
    }

    void ListClosed(MainHost*, ListHead* current) override
    {
        if (fPage == nullptr)
            return;
        // When another list becomes current, only the pointer moves: the page must not keep the
        // closed list, but its text is not reloaded and no alert about a missing report comes up.
        if (current == nullptr)
            fPage->ShowNoList();
        else
            fPage->SetList(current);
    }

  private:
    FormBView* fPage = nullptr;
};

// Opens the selector for the current list. It does not wait for the report: SelectorWinInit
// returns once the window is shown, and the info line is reset then.
class SelectorPart : public MainPart
{
  public:
    bool SecondTable(MainHost* host, ListHead* current, BMessage* message) override
    {
        if (message->what != kMsgOutWin)
            return false;
        host->ToInfoLine("Please wait with changing entrys");
        // The tagged cards when there are any, else all.
        SelectorWinInit(current, 0, DefaultCardChoice(current));
        host->ToInfoLine("--");
        return true;
    }
};

} // namespace

std::unique_ptr<MainPart> MakeFormBPart()
{
    return std::make_unique<FormBPart>();
}

std::unique_ptr<MainPart> MakeSelectorPart()
{
    return std::make_unique<SelectorPart>();
}
