// The main window's own pages as parts ("Tabelle", "Infos/Button-Style"),
// and the registry of windows that hold a list.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/app/Message.h"
#include "platform/interface/ListView.h"
#include "platform/interface/TextControl.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/Fields.h"
#include "store/ListOps.h"
#include "store/Tagging.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/VyButA.h"
#include "ui/main/FormTView.h"
#include "ui/main/FormView.h"
#include "ui/main/MainPart.h"
#include "ui/main/VyDbWindow.h"

namespace {

// "Tabelle": search, tag menu and card check.
class TablePart : public MainPart
{
  public:
    const char* TabLabel() const override { return "Tabelle"; }
    BView* MakePage(VyDbWindow*, BRect pageRect) override
    {
        fPage = new FormTView(pageRect, "form_T", liste);
        return fPage;
    }

    bool SecondTable(VyDbWindow* window, BMessage* message) override
    {
        switch (message->what) {
        case 'vyCS':
        case 'vyST':
            fPage->MessageReceived(message);
            return true;
        case 'vyTT': {
            int32 number = 0;
            if (message->FindInt32("CellNr", &number) != B_OK) {
                DiagPrintf("erwarte VyVPop-Meldung\n");
                return true;
            }
            DoWithTagger(liste, number, fPage->FindField()->Text());
            window->ToInfoLineB(" TagMenu: ");
            return true;
        }
        case 'vyTV':
            CheckCards(window);
            return true;
        default:
            return false;
        }
    }

    void CurrentListChanged(VyDbWindow*, ListHead* current) override
    {
        if (current != nullptr)
            fPage->CaseButton()->SetBValue(current->casesense != 0);
        fPage->CaseButton()->Invalidate();
    }
    void ListClosed(VyDbWindow*, ListHead*) override
    {
        fPage->EraseText();
        fPage->Invalidate();
    }
    void ColorDropped(VyDbWindow*, BMessage*) override
    {
        // The buttons take the new class-wide colour at their next drawing.
        fPage->Invalidate();
    }

  private:
    void CheckCards(VyDbWindow* window)
    {
        InfoLine* info = window->InfoLineView();
        info->ShowStatusBar();
        for (uint32 j = 0; j < liste->anzahl; j++) {
            DiagPrintf("'%d'='%s'\n", 0, GetFieldFromIndex(liste, j, 0));
            info->UpdateStatusBar(float(j), float(liste->anzahl));
        }
        DiagPrintf("\n[OK]\n");
        info->HideStatusBar();
        window->ToInfoLine(" Testen Durch");
    }

    FormTView* fPage = nullptr;
};

// "Infos/Button-Style": list facts, renaming, the sample controls.
class InfoPart : public MainPart
{
  public:
    const char* TabLabel() const override { return "Infos/Button-Style"; }
    BView* MakePage(VyDbWindow*, BRect pageRect) override
    {
        fPage = new FormView(pageRect, "form_a");
        return fPage;
    }

    bool FirstTable(VyDbWindow* window, BMessage* message) override
    {
        switch (message->what) {
        case 'vyBB':
        case 'vybb':
            fPage->MessageReceived(message);
            return true;
        case 'vyBT':
            if (liste != nullptr)
                Rename(window);
            return true;
        default:
            return false;
        }
    }

    void CurrentListChanged(VyDbWindow*, ListHead*) override { Refresh(); }
    void ListClosed(VyDbWindow*, ListHead*) override { Refresh(); }
    void CountChanged(VyDbWindow*, ListHead*) override { Refresh(); }
    void ColorDropped(VyDbWindow*, BMessage* drop) override { fPage->MessageReceived(drop); }

  private:
    void Refresh()
    {
        fPage->SetRefresh(true);
        fPage->Invalidate();
    }

    // The name becomes the data file's name, so it goes through the same
    // check as every other list name, and no two loaded lists share one.
    void Rename(VyDbWindow* window)
    {
        const char* name = fPage->NameField()->Text();
        char text[160];
        if (!IsPlainListName(name)) {
            snprintf(text, sizeof(text),
                     " Name refused: a list name is a plain file name of 1 to %d bytes, "
                     "without \"/\"",
                     int(kDFNameSize - 1));
            window->ToInfoLine(text);
            fPage->NameField()->SetText(liste->DFName);
            return;
        }
        if (strcmp(name, liste->DFName) == 0)
            return;
        if (window->FindLoaded(name) != nullptr) {
            snprintf(text, sizeof(text), " Name refused: a list '%.51s' is loaded", name);
            window->ToInfoLine(text);
            fPage->NameField()->SetText(liste->DFName);
            return;
        }
        BoundedCopy(liste->DFName, name);
        BListView* view = window->ListView();
        for (int32 i = 0; i < view->CountItems(); i++) {
            if (!view->IsItemSelected(i))
                continue;
            static_cast<BSTList*>(view->ItemAt(i))->SetNewText(liste->DFName);
            view->InvalidateItem(i);
        }
        liste->ismodify = 1;
        fPage->Invalidate();
    }

    FormView* fPage = nullptr;
};

std::vector<ListUser*>& Users()
{
    static std::vector<ListUser*> users;
    return users;
}

} // namespace

std::unique_ptr<MainPart> MakeTablePart()
{
    return std::make_unique<TablePart>();
}

std::unique_ptr<MainPart> MakeInfoPart()
{
    return std::make_unique<InfoPart>();
}

void AddListUser(ListUser* user)
{
    if (user != nullptr && std::find(Users().begin(), Users().end(), user) == Users().end())
        Users().push_back(user);
}

void RemoveListUser(ListUser* user)
{
    auto& users = Users();
    users.erase(std::remove(users.begin(), users.end(), user), users.end());
}

void ListGoing(ListHead* list)
{
    // A user may remove itself (or others) while it is told.
    std::vector<ListUser*> snapshot = Users();
    for (ListUser* user : snapshot) {
        auto& users = Users();
        if (std::find(users.begin(), users.end(), user) != users.end())
            user->ListGoing(list);
    }
}
