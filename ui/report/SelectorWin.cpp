/*
 * Asks which cards of a list go into a report and where the result goes, runs one report job and
 * closes. The choices live in the workspace's selector state, which the buttons set and which the
 * job and the closing step read. The constructor finds and reads the report, builds the views and
 * shows the window; the OK button then leads through ExicutivRout to a delayed quit. QuitRequested
 * and the destructor both call Finish, which closes the result stream once. ListGoing cuts the
 * window off from a list that is about to go.
 */
#include "ui/report/SelectorWin.h"
#include "ui/MessageCodes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "app/Settings.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"
#include "platform/app/MessageRunner.h"
#include "platform/app/Messenger.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/Box.h"
#include "platform/interface/Font.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/Locker.h"
#include "platform/support/StringUtil.h"
#include "report/ReportJob.h"
#include "report/ReportLookup.h"
#include "report/VyVarRam.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/Tagging.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/VyButA.h"

// The window does not belong to this pointer; it clears the pointer itself on closing, and only
// while it still points to that window.
SelectorWin* SelectorWin::sCurrent = nullptr;

namespace {

const rgb_color kPanelGrey = {217, 217, 217, 255};

VyButA* AddButton(BView* parent, BRect frame, const char* name, const char* label, uint32 command,
                  int fontSize)
{
    VyButA* button = new VyButA(frame, name, label, false, command);
    button->SetFixFont(be_bold_font, fontSize, true);
    button->SetStyle(5, false, true);
    parent->AddChild(button);
    return button;
}

// A plain view as a frame, so that the controls in it are placed from the group's own corner.
BView* AddGroup(BView* parent, BRect frame, const char* name)
{
    BView* group = new BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW);
    group->SetViewColor(kPanelGrey);
    parent->AddChild(group);
    return group;
}

} // namespace

SelectorWin::SelectorWin(BRect frame, const char* title, ListHead* list, unsigned long index,
                         int which)
    : BWindow(frame, title, B_DOCUMENT_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE,
              B_CURRENT_WORKSPACE),
      fList(list), curIndex(index), jobRan(false), labelPos(0), runLock(nullptr), woutSem(-1),
      fStore(nullptr), reportBuf(nullptr), fInfoLine(nullptr), fBack(nullptr), fPanel(nullptr),
      fAll(nullptr), fTag(nullptr), fSingle(nullptr), fEditor(nullptr), fBrowser(nullptr),
      fPrinter(nullptr), fCancel(nullptr), fOk(nullptr), fReportMenu(nullptr),
      fReportField(nullptr), fRunning(false), fFinished(false), fJobDone(false)
{
    // The minimum height of 2 is needed by ExicutivRout, which shrinks the window to a height of
    // 13 while the job runs.
    SetSizeLimits(400, 500, 2, 90);

    // The list's own report, else the default one.
    fReportPath[0] = '\0';
    const ReportFound found = FindReportOfList(list, false, fReportPath, sizeof(fReportPath));
    if (found != kReportOfList)
        DoAlert("Refort-File - Missing\n\tLoading Default!");
    if (found == kReportMissing)
        DoAlert("Default-Refort-Missing! :( \n");
    // The title is the file name alone: "/a/b" gives "b", and a path without a slash is shown
    // whole.
    const char* slash = strrchr(fReportPath, '/');
    SetTitleAsIs(slash != nullptr ? slash + 1 : fReportPath);

    // Kept for the window's whole life: labelPos is a position in this buffer, and the job reads
    // the templates from it.
    reportBuf = new FileToRam(fReportPath);
    reportBuf->pos = 0;

    // Has to come after reportBuf, from which the report menu is filled, and before SetSelDefault
    // and SetWohin, which switch the buttons.
    BuildViews();

    woutSem = create_sem(1, "woutLock");
    runLock = new BLocker("xop");
    fStore = new VyVarRam;
    InitJobStore(fStore);

    SetSelDefault(list, index, which);
    SetWohin(0);

    // Sends the list's status output to this window. Finish and ListGoing take the pointer back
    // before the info line is gone.
    if (fList != nullptr)
        fList->statusView = fInfoLine;
    TheWorkspace().AddListUser(this);
    // Show starts the window's message loop, so what the handlers use is set up before it.
    Show();
    Sync();
}

// Leaves the workspace's users first, then finishes while the store and the info line still exist.
// The views go later, with the base class.
SelectorWin::~SelectorWin()
{
    TheWorkspace().RemoveListUser(this);
    Finish();
    // QuitRequested has usually done this already, and a new selector may be open by now. The test
    // keeps this window from clearing the new one's pointer and open flag.
    if (sCurrent == this) {
        sCurrent = nullptr;
        TheWorkspace().selector.selOpen = false;
    }
    delete reportBuf;
    delete fStore;
    delete runLock;
    if (woutSem >= 0)
        delete_sem(woutSem);
}

void SelectorWin::BuildViews()
{
    BRect b = Bounds();
    fBack = new BView(b, "SViewA", B_FOLLOW_ALL, B_WILL_DRAW);
    fBack->SetViewColor(kPanelGrey);
    AddChild(fBack);

    // For a window 80 high the info line runs from 67 to 81 and the box below ends at 66. It is a
    // child of fBack, not of fPanel, so it stays visible when ExicutivRout hides the panel.
    fInfoLine = new InfoLine(BRect(b.left - 1, b.bottom - 13, b.right + 2, b.bottom + 1), "IL_A",
                             "Infoline");
    fInfoLine->SetOptionals(true, TheSettings().Getsetbackcolor);
    fBack->AddChild(fInfoLine);

    fPanel = new BBox(BRect(b.left, b.top, b.right, b.bottom - 14), "SelVO", 0, B_WILL_DRAW,
                      B_PLAIN_BORDER);
    fPanel->SetViewColor(kPanelGrey);
    fBack->AddChild(fPanel);
    // The picture is optional: with none set, or one that can't be read, the panel stays grey.
    if (TheSettings().Getsetbackimage[0] != '\0' &&
        access(TheSettings().Getsetbackimage, R_OK) == 0) {
        char picture[sizeof(TheSettings().Getsetbackimage)];
        BoundedCopy(picture, TheSettings().Getsetbackimage);
        if (BBitmap* bitmap = GetImage(picture)) {
            fPanel->SetViewBitmap(bitmap, B_FOLLOW_TOP | B_FOLLOW_LEFT, B_TILE_BITMAP);
            delete bitmap;
        }
    }

    BView* which = AddGroup(fPanel, BRect(4, 3, 80, 63), "welche");
    fAll = AddButton(which, BRect(0, 0, 76, 20), "swr0", "All", kMsgSelAll, 12);
    fTag = AddButton(which, BRect(0, 20, 76, 40), "swr1", "Tag", kMsgSelTag, 12);
    fSingle = AddButton(which, BRect(0, 40, 76, 60), "swr2", "Single", kMsgSelSingle, 12);

    BView* where = AddGroup(fPanel, BRect(84, 3, 168, 63), "wohin");
    fEditor = AddButton(where, BRect(0, 0, 84, 20), "swt0", "Editor", kMsgSelEditor, 12);
    fBrowser = AddButton(where, BRect(0, 20, 84, 40), "swt1", "Browser", kMsgSelBrowser, 12);
    fPrinter = AddButton(where, BRect(0, 40, 84, 60), "swt2", "Printer", kMsgSelPrinter, 12);

    BView* report = AddGroup(fPanel, BRect(172, 8, 394, 28), "rep");
    // Radio mode with the label taken from the marked item: the field shows the template that is
    // chosen.
    fReportMenu = new BPopUpMenu("", true, true);
    BFont menuFont(be_plain_font);
    menuFont.SetSize(12);
    fReportMenu->SetFont(&menuFont);
    BuildReportMenu();
    fReportField = new BMenuField(BRect(0, 0, 222, 20), "D_BUT", "Report:", fReportMenu,
                                  B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS);
    fReportField->SetFont(be_plain_font);
    fReportField->SetAlignment(B_ALIGN_LEFT);
    // Measured with "Reports:", one letter longer than the label, so the label fits with a little
    // space to spare.
    fReportField->SetDivider(be_plain_font->StringWidth("Reports:") + 3);
    report->AddChild(fReportField);
    fReportField->MakeFocus(true);

    BView* buttons = AddGroup(fPanel, BRect(172, 33, 397, 63), "sel");
    fCancel = AddButton(buttons, BRect(0, 0, 110.5, 30), "abb", "Abbruch", kMsgSelCancel, 14);
    fOk = AddButton(buttons, BRect(113.5, 0, 225, 30), "okb", " O K ", kMsgSelOk, 14);
}

void SelectorWin::BuildReportMenu()
{
    // One item per card template; it carries where the template starts.
    labelPos = 0;
    // The first template is marked and its position taken over, so pressing OK without touching
    // the menu runs what the menu shows. With no template the menu is empty and labelPos stays 0.
    bool first = true;
    for (const ReportTemplate& found : ReportTemplates(*reportBuf)) {
        BMessage* jump = new BMessage(kMsgSelTemplate);
        jump->AddInt32("JumpTo", found.pos);
        BMenuItem* item = new BMenuItem(found.name.c_str(), jump);
        fReportMenu->AddItem(item);
        if (first) {
            item->SetMarked(true);
            labelPos = found.pos;
            first = false;
        }
    }
}

void SelectorWin::AttachedToWindow() {}

// Sets the workspace's choice, the three buttons and the text in the info line together, so they
// don't drift apart. The lock nests, so the handlers may call this while they hold it; if it can't
// be had, nothing changes.
void SelectorWin::SetSelDefault(ListHead* list, unsigned long index, int which)
{
    if (!Lock())
        return;
    TheWorkspace().selector.selWhich = which;
    fAll->SetBValue(false);
    fTag->SetBValue(false);
    fSingle->SetBValue(false);
    char text[64];
    if (which == kCardsSingle) {
        fSingle->SetBValue(true);
        // The index counts from 0 but the user counts from 1: index 0 shows as "Nr:'1'".
        snprintf(text, sizeof(text), "Nr:'%lu'", index + 1);
    } else if (which == kCardsTagged) {
        fTag->SetBValue(true);
        snprintf(text, sizeof(text), "'%u' Stk.", list != nullptr ? TaggerAnzahl(list) : 0u);
    } else {
        fAll->SetBValue(true);
        // A value that is neither single nor tagged is stored as kCardsAll, so the job gets the
        // choice that the button shows.
        TheWorkspace().selector.selWhich = kCardsAll;
        snprintf(text, sizeof(text), "'%u' (All)", list != nullptr ? list->anzahl : 0u);
    }
    // Goes through the window's own message queue; MessageReceived hands it to the info line.
    MsgToWin(kMsgInfoText, text, this);
    Unlock();
}

// Does for the target what SetSelDefault does for the cards. A value that is neither browser nor
// printer is stored as the editor.
void SelectorWin::SetWohin(int where)
{
    if (!Lock())
        return;
    TheWorkspace().selector.selWhere = where;
    fEditor->SetBValue(false);
    fBrowser->SetBValue(false);
    fPrinter->SetBValue(false);
    if (where == kTargetBrowser) {
        fBrowser->SetBValue(true);
    } else if (where == kTargetPrinter) {
        fPrinter->SetBValue(true);
    } else {
        fEditor->SetBValue(true);
        TheWorkspace().selector.selWhere = kTargetEditor;
    }
    Unlock();
}

void SelectorWin::ExicutivRout(int which, int target, int)
{
    // One job per window, and none once the list has gone.
    if (fList == nullptr || fJobDone)
        return;
    // Set before the store is tested, so a run refused for lack of memory also uses up the
    // window's one job.
    fJobDone = true;
    if (!fStore->IsOk()) {
        DoAlert("No memory for the report variables:\n\tthe report does not run.");
        return;
    }
    fRunning = true;
    // Only the info line with its status bar stays visible.
    fPanel->Hide();
    SetLook(B_FLOATING_WINDOW_LOOK);
    ResizeTo(Bounds().Width() - 13, 13);
    // The window is now only as high as the info line, so the line moves from the bottom to the
    // top to stay in view.
    fInfoLine->MoveTo(0, 0);
    fInfoLine->Invalidate();

    ReportJobOptions options;
    options.lineLock = runLock;
    // Runs in the window's own thread and returns when the job is over; messages that arrive
    // meanwhile wait in the queue.
    ReportJobResult result = RunReportJob(fList, curIndex, which, target, reportBuf, labelPos,
                                          fStore, fInfoLine, options);
    // Kept for Finish, which passes it to CloseStream.
    jobRan = result.jobRan;
    fRunning = false;
}

void SelectorWin::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgSelSingle:
        SetSelDefault(fList, curIndex, kCardsSingle);
        break;
    case kMsgSelTag:
        SetSelDefault(fList, curIndex, kCardsTagged);
        break;
    case kMsgSelAll:
        SetSelDefault(fList, curIndex, kCardsAll);
        break;
    case kMsgSelEditor:
        SetWohin(kTargetEditor);
        break;
    case kMsgSelBrowser:
        SetWohin(kTargetBrowser);
        break;
    case kMsgSelPrinter:
        SetWohin(kTargetPrinter);
        break;
    case kMsgSelOk: {
        if (fJobDone)
            break; // a second press queued during the job
        // Takes the choices from the workspace, where SetSelDefault and SetWohin have put them,
        // not from the buttons. The window closes afterwards even when no job ran.
        ExicutivRout(TheWorkspace().selector.selWhich, TheWorkspace().selector.selWhere, 0);
        // Closes 20 ms after the job, without sleeping in the handler.
        BMessage quit(B_QUIT_REQUESTED);
        // The time is in microseconds. If the delayed message can't be started, the quit is posted
        // at once, so the shrunken window does not stay behind.
        if (BMessageRunner::StartSending(BMessenger(this), &quit, 20000, 1) != B_OK)
            PostMessage(B_QUIT_REQUESTED);
        break;
    }
    case kMsgSelCancel:
        PostMessage(B_QUIT_REQUESTED);
        break;
    case kMsgSelUpdate:
        DiagPrintf("Update empfangen\n");
        // Applies the same choice again, which counts the tagged cards or all cards anew for the
        // info line.
        SetSelDefault(fList, curIndex, TheWorkspace().selector.selWhich);
        break;
    case kMsgInfoText:
        fInfoLine->MessageReceived(message);
        break;
    case kMsgSelTemplate: {
        int32 jump = 0;
        // Without a position in the message, the template chosen before stays in force.
        if (message->FindInt32("JumpTo", &jump) == B_OK)
            labelPos = jump;
        break;
    }
    case B_KEY_UP: {
        int32 raw = 0;
        message->FindInt32("raw_char", &raw);
        DiagPrintf("Taste: '%d'\n", static_cast<int>(raw));
        break;
    }
    default:
        break;
    }
}

bool SelectorWin::QuitRequested()
{
    if (sCurrent == this)
        sCurrent = nullptr;
    // Cleared here and not just in the destructor, so a new selector can be opened as soon as this
    // one has agreed to close.
    TheWorkspace().selector.selOpen = false;
    Finish();
    return true;
}

// Runs once, whether it is reached first from QuitRequested or from the destructor; fFinished
// turns the second call away.
void SelectorWin::Finish()
{
    if (fFinished)
        return;
    fFinished = true;
    fInfoLine->ShowText("Save and Open..");
    // Only our own info line is let go: the main window may have set its own.
    if (fList != nullptr && fList->statusView == fInfoLine)
        fList->statusView = nullptr;
    // Also called after a cancel, with jobRan false. The target is read from the workspace again,
    // so it must still be the one the job ran with.
    if (fStore != nullptr && !fStore->CloseStream(TheWorkspace().selector.selWhere, jobRan)) {
        const std::string text =
            std::string("Report result failed:\n\t") + fStore->ResultErrorText();
        DoAlert(text.c_str());
    }
}

// Calls about other lists are ignored. With fList null, an OK press still waiting in the queue
// finds no list, and ExicutivRout returns without a job.
void SelectorWin::ListGoing(ListHead* list)
{
    if (list == nullptr || list != fList)
        return;
    // Let go of the list and close without running.
    if (fList->statusView == fInfoLine)
        fList->statusView = nullptr;
    fList = nullptr;
    PostMessage(B_QUIT_REQUESTED);
}

// Opens one selector at a time and returns false when one is open or there is no list.
bool SelectorWinInit(ListHead* list, unsigned long index, int which)
{
    if (TheWorkspace().selector.selOpen || list == nullptr)
        return false;
    // Set before the window is made: the constructor already shows it, and a quick close must be
    // able to clear the flag without its being set again afterwards.
    TheWorkspace().selector.selOpen = true;
    SelectorWin::sCurrent =
        new SelectorWin(BRect(100, 100, 500, 180), "SELWIN", list, index, which);
    return true;
}
