// The report windows' places in the main window: the "Formular" page with
// the window's report store, and the row "vy_O" that opens the selector.

#include "platform/app/Message.h"
#include "platform/interface/TabView.h"
#include "report/ReportJob.h"
#include "report/VyVarRam.h"
#include "store/ListOps.h"
#include "store/Search.h"
#include "ui/controls/Helpers.h"
#include "ui/main/VyDbWindow.h"
#include "ui/report/FormBView.h"
#include "ui/report/SelectorWin.h"

namespace {

class FormBPart : public MainPart
{
  public:
    const char* TabLabel() const override { return "Formular"; }

    BView* MakePage(VyDbWindow*, BRect pageRect) override
    {
        // The page exists only with the window's report store.
        if (vvr[1] == nullptr) {
            VyVarRam* store = new VyVarRam;
            if (!store->Init("GUI_eins", 5120)) {
                delete store;
                return nullptr;
            }
            vvr[1] = store;
        }
        fPage = new FormBView(pageRect, "form_b");
        fPage->TextIn("No List..", true);
        return fPage;
    }

    void PageAdded(VyDbWindow* window, int32 tabIndex) override
    {
        window->TabView()->SetFocusTab(tabIndex, true);
    }

    bool FirstTable(VyDbWindow*, BMessage* message) override
    {
        switch (message->what) {
        case 'vyPA':
        case 'vyRR':
        case 'vyRS':
            if (fPage != nullptr)
                fPage->MessageReceived(message);
            return true;
        default:
            return false;
        }
    }

    void CurrentListChanged(VyDbWindow*, ListHead*) override
    {
        if (fPage == nullptr)
            return;
        BMessage selected('vyLS');
        fPage->MessageReceived(&selected);
    }

    void ListClosed(VyDbWindow*, ListHead* current) override
    {
        if (fPage != nullptr && current == nullptr)
            fPage->ShowNoList();
    }

  private:
    FormBView* fPage = nullptr;
};

class SelectorPart : public MainPart
{
  public:
    bool SecondTable(VyDbWindow* window, BMessage* message) override
    {
        if (message->what != 'vy_O')
            return false;
        window->ToInfoLine("Please wait with changing entrys");
        // The tagged cards when there are any, else all.
        SelectorWinInit(liste, 0, DefaultCardChoice(liste));
        window->ToInfoLine("--");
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
