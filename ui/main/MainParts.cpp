// The main window's own pages as parts: "Tabelle" and "Infos/Button-Style".

#include <cstdio>
#include <cstring>
#include <string>

#include "app/Workspace.h"
#include "platform/app/Message.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/Fields.h"
#include "store/ListOps.h"
#include "store/ListSave.h"
#include "store/ProgramFolder.h"
#include "store/Tagging.h"
#include "ui/MessageCodes.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/VyButA.h"
#include "ui/main/FormTView.h"
#include "ui/main/FormView.h"
#include "ui/main/MainPart.h"

namespace {

// "Tabelle": search, tag menu and card check.
class TablePart : public MainPart
{
  public:
    const char* TabLabel() const override { return "Tabelle"; }
    // The other methods use fPage without a check, so the page must have been made before any
    // message or notification arrives.
    BView* MakePage(MainHost* host, BRect pageRect) override
    {
        fPage = new FormTView(pageRect, "form_T", host->CurrentList());
        return fPage;
    }

    bool SecondTable(MainHost* host, ListHead* current, BMessage* message) override
    {
        switch (message->what) {
        case kMsgCaseSwitch:
        case kMsgSearch:
            // The page searches its own list, not current; the notifications below keep the two
            // the same through ShowList.
            fPage->MessageReceived(message);
            return true;
        case kMsgTagMenu: {
            int32 number = 0;
            if (message->FindInt32("CellNr", &number) != B_OK) {
                DiagPrintf("erwarte VyVPop-Meldung\n");
                // A message without a number is still counted as handled, so no other part is
                // offered it.
                return true;
            }
            // A list with a history is tagged through that history, one without is tagged
            // directly. Both ways also get the text of the find field.
            if (ListHistory* history = TheWorkspace().History(current))
                history->TagCommand(number, fPage->FindField()->Text());
            else
                DoWithTagger(current, number, fPage->FindField()->Text());
            // The marks of tagged cards follow at once.
            fPage->TextView()->Invalidate();
            host->ToInfoLineB(" TagMenu: ");
            return true;
        }
        case kMsgCheckCards:
            CheckCards(host, current);
            return true;
        default:
            return false;
        }
    }

    // The text shows the current list's matches only: an "Edit" on a line
    // must never open a card of another list.
    void CurrentListChanged(MainHost*, ListHead* current) override
    {
        // The button only mirrors the flag stored in the list, which is what the search goes by.
        // Without a list it keeps its last state.
        if (current != nullptr)
            fPage->CaseButton()->SetBValue(current->casesense != 0);
        fPage->CaseButton()->Invalidate();
        // Runs the search again with the pattern in the find field, or empties the page when
        // current is null.
        fPage->ShowList(current);
    }
    void ListClosed(MainHost*, ListHead* current) override
    {
        // The lines may still be those of the closed list, so they are replaced by matches from
        // the next list, or by nothing.
        fPage->ShowList(current);
        fPage->Invalidate();
    }
    // Changed cards may match differently than before, so the search is repeated rather than the
    // old lines redrawn.
    void ListChanged(MainHost*, ListHead* current) override { fPage->ShowList(current); }
    void ColorDropped(MainHost*, BMessage*) override
    {
        // The buttons take the new class-wide colour at their next drawing.
        fPage->Invalidate();
    }

  private:
    // Prints the first field of each card to the diagnostic output and moves the status bar along.
    // With 4 cards the bar gets 0, 1, 2 and 3 of 4, then is hidden. The list is not null here, as
    // second-table rows run only with a current list.
    void CheckCards(MainHost* host, ListHead* list)
    {
        InfoLine* info = host->InfoLineView();
        info->ShowStatusBar();
        for (uint32 j = 0; j < list->anzahl; j++) {
            DiagPrintf("'%d'='%s'\n", 0, GetFieldFromIndex(list, j, 0));
            info->UpdateStatusBar(float(j), float(list->anzahl));
        }
        DiagPrintf("\n[OK]\n");
        info->HideStatusBar();
        host->ToInfoLine(" Testen Durch");
    }

    FormTView* fPage = nullptr;
};

// "Infos/Button-Style": list facts, renaming, the sample controls.
class InfoPart : public MainPart
{
  public:
    const char* TabLabel() const override { return "Infos/Button-Style"; }
    BView* MakePage(MainHost*, BRect pageRect) override
    {
        // The page starts without a list and says so until the first Refresh gives it one.
        fPage = new FormView(pageRect, "form_a");
        return fPage;
    }

    // These rows stand in the first table so that the sample controls also work with no list
    // loaded. A rename without a list is taken as handled and changes nothing.
    bool FirstTable(MainHost* host, BMessage* message) override
    {
        switch (message->what) {
        case kMsgSampleButton:
        case kMsgSampleByteBox:
            fPage->MessageReceived(message);
            return true;
        case kMsgRename:
            if (host->CurrentList() != nullptr)
                Rename(host, host->CurrentList());
            return true;
        default:
            return false;
        }
    }

    void CurrentListChanged(MainHost*, ListHead* current) override { Refresh(current); }
    void ListClosed(MainHost*, ListHead* current) override { Refresh(current); }
    void CountChanged(MainHost*, ListHead* current) override { Refresh(current); }
    void ListChanged(MainHost*, ListHead* current) override { Refresh(current); }
    void CaseChanged(MainHost*, ListHead* current) override { Refresh(current); }
    // The page hands the drop on to its sample button and byte box.
    void ColorDropped(MainHost*, BMessage* drop) override { fPage->MessageReceived(drop); }

  private:
    void Refresh(ListHead* current)
    {
        fPage->SetList(current);
        // Without this flag the next Draw would repaint the facts but leave the previous list's
        // name in the field.
        fPage->SetRefresh(true);
        fPage->Invalidate();
    }

    // The name becomes the data file's name, so it goes through the same
    // check as every other list name, and no two loaded lists share one.
    void Rename(MainHost* host, ListHead* list)
    {
        // Points into the field's own text. Each refusal below therefore formats its message
        // first, puts the old name back after that and returns without using name again.
        const char* name = fPage->NameField()->Text();
        char text[160];
        if (!IsPlainListName(name)) {
            snprintf(text, sizeof(text),
                     " Name refused: a list name is a plain file name of 1 to %d bytes, "
                     "without \"/\"",
                     int(kDFNameSize - 1));
            // The limit shown is one less than kDFNameSize, which leaves a byte for the closing
            // zero.
            host->ToInfoLine(text);
            fPage->NameField()->SetText(list->DFName);
            return;
        }
        // An unchanged name ends here without a message, and the list is not marked as modified.
        // This must come before the FindLoaded test, which could otherwise find this very list and
        // refuse its own name.
        if (strcmp(name, list->DFName) == 0)
            return;
        if (host->FindLoaded(name) != nullptr) {
            // At most 51 bytes of the name are shown, so a long one cannot crowd out the rest of
            // the message.
            snprintf(text, sizeof(text), " Name refused: a list '%.51s' is loaded", name);
            host->ToInfoLine(text);
            fPage->NameField()->SetText(list->DFName);
            return;
        }
        // The list is saved under its name: another list's file would be
        // replaced by it.
        const std::string path = std::string(ProgramFolder()) + "_DATA/" + name;
        if (IsOtherFile(list, path.c_str())) {
            snprintf(text, sizeof(text),
                     " Name refused: the data file '%.51s' in _DATA is another list's", name);
            host->ToInfoLine(text);
            fPage->NameField()->SetText(list->DFName);
            return;
        }
        // With a history, the rename is left to it. Without one, the name is copied here and the
        // list has to be marked as modified by hand.
        if (ListHistory* history = TheWorkspace().History(list)) {
            history->Rename(name);
        } else {
            BoundedCopy(list->DFName, name);
            list->ismodify = 1;
        }
        // Comes after the change, because the window's item is to show the new DFName.
        host->ListRenamed(list);
        // A refusal shown before must not stand for this good name.
        snprintf(text, sizeof(text), " renamed: '%.51s'", list->DFName);
        host->ToInfoLine(text);
        // Repaints the facts, where "Modified" may now read differently. No refresh is requested,
        // since the field already holds the new name.
        fPage->Invalidate();
    }

    FormView* fPage = nullptr;
};

} // namespace

std::unique_ptr<MainPart> MakeTablePart()
{
    return std::make_unique<TablePart>();
}

std::unique_ptr<MainPart> MakeInfoPart()
{
    return std::make_unique<InfoPart>();
}
